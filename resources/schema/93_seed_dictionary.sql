-- Seed data of a new database: data dictionary categories and starter values.
-- Documents store a value's ValueOrder (or its text), the shop adds and renames
-- values on the data dictionary screen.

INSERT INTO SBItem (ItemID, ItemName) VALUES
(0, '部门属性'),
(1, '证件类型'),
(2, '工作岗位'),
(3, '职称'),
(4, '车辆类型'),
(5, '车辆颜色'),
(6, '充电类型'),
(8, '收入项目'),
(9, '费用项目'),
(10, '单据类型'),
(11, '收付款方式'),
(12, '库房属性'),
(13, '信息来源'),
(14, '维保类型'),
(16, '回访好评选项'),
(17, '回访差评选项'),
(18, '回访服务建议'),
(19, '清理方式'),
(20, '费用申请项目'),
(21, '费用报销项目'),
(22, '计划类型'),
(23, '处理结果'),
(24, '工作时段'),
(25, '工作日类型'),
(27, '跟踪类型'),
(30, '存车位置');

-- Department attribute: departments whose DepartFlag is 0 are the stores listed in every
-- store drop-down, so the store value keeps ValueOrder 0.
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(0, 0, '门店', 0),
(0, 1, '职能部门', 0),
(0, 2, '其他部门', 0);

-- Identity documents
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(1, 1, '身份证', 0),
(1, 2, '护照', 0),
(1, 3, '驾驶证', 0),
(1, 4, '港澳台通行证', 0),
(1, 5, '军官证', 0);

-- Staff posts and titles
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(2, 1, '店长', 0),
(2, 2, '业务员', 0),
(2, 3, '收银员', 0),
(2, 4, '维修员', 0),
(2, 5, '财务', 0),
(3, 1, '初级', 0),
(3, 2, '中级', 0),
(3, 3, '高级', 0);

-- Vehicles: types, colours, charging types
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(4, 1, '电动自行车', 0),
(4, 2, '平衡车', 0),
(4, 3, '电动滑板车', 0),
(5, 1, '黑色', 0),
(5, 2, '白色', 0),
(5, 3, '红色', 0),
(5, 4, '蓝色', 0),
(5, 5, '灰色', 0),
(5, 6, '黄色', 0),
(5, 7, '绿色', 0),
(6, 1, '锂电池', 0),
(6, 2, '铅酸电池', 0);

-- Other income and expense items, document types, means of payment
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(8, 1, '赔偿收入', 0),
(8, 2, '维修收入', 0),
(8, 3, '广告收入', 0),
(8, 4, '其他收入', 0),
(9, 1, '房租', 0),
(9, 2, '水电费', 0),
(9, 3, '工资', 0),
(9, 4, '办公费', 0),
(9, 5, '车辆维修费', 0),
(9, 6, '其他费用', 0),
(10, 1, '无票据', 0),
(10, 2, '收据', 0),
(10, 3, '普通发票', 0),
(10, 4, '增值税专用发票', 0),
(11, 1, '现金', 0),
(11, 2, '微信', 0),
(11, 3, '支付宝', 0),
(11, 4, '银行卡', 0),
(11, 5, '银行转账', 0);

-- Warehouse attributes
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(12, 1, '总仓', 0),
(12, 2, '门店仓', 0),
(12, 3, '维修仓', 0);

-- Where a rental customer heard of the shop
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(13, 1, '老客户', 0),
(13, 2, '朋友介绍', 0),
(13, 3, '网络', 0),
(13, 4, '路过门店', 0),
(13, 5, '电话咨询', 0);

-- Maintenance types
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(14, 1, '日常保养', 0),
(14, 2, '故障维修', 0),
(14, 3, '电池更换', 0),
(14, 4, '轮胎更换', 0);

-- Follow-up options: good points, complaints, suggestions
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(16, 1, '车况良好', 0),
(16, 2, '电量充足', 0),
(16, 3, '服务热情', 0),
(16, 4, '手续便捷', 0),
(16, 5, '价格合理', 0),
(17, 1, '车况较差', 0),
(17, 2, '电量不足', 0),
(17, 3, '服务态度差', 0),
(17, 4, '等待时间长', 0),
(17, 5, '收费不清', 0),
(18, 1, '增加车辆', 0),
(18, 2, '延长营业时间', 0),
(18, 3, '增加门店网点', 0),
(18, 4, '优惠活动', 0);

-- Vehicle disposal methods
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(19, 1, '出售', 0),
(19, 2, '报废', 0),
(19, 3, '退还车主', 0),
(19, 4, '丢失', 0);

-- Expense application and reimbursement items
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(20, 1, '采购申请', 0),
(20, 2, '差旅费', 0),
(20, 3, '办公用品', 0),
(20, 4, '车辆维修', 0),
(20, 5, '其他费用', 0),
(21, 1, '差旅费', 0),
(21, 2, '交通费', 0),
(21, 3, '招待费', 0),
(21, 4, '办公用品', 0),
(21, 5, '车辆维修', 0),
(21, 6, '其他费用', 0);

-- Work plans: types and results
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(22, 1, '日计划', 0),
(22, 2, '周计划', 0),
(22, 3, '月计划', 0),
(22, 4, '临时任务', 0),
(23, 1, '已完成', 0),
(23, 2, '部分完成', 0),
(23, 3, '未完成', 0),
(23, 4, '已取消', 0);

-- Attendance: working periods and day types
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(24, 1, '上午', 0),
(24, 2, '下午', 0),
(24, 3, '晚上', 0),
(24, 4, '全天', 0),
(25, 1, '工作日', 0),
(25, 2, '休息日', 0),
(25, 3, '法定节假日', 0);

-- Rental order tracking note types
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(27, 1, '电话联系', 0),
(27, 2, '上门拜访', 0),
(27, 3, '短信通知', 0),
(27, 4, '催收租金', 0),
(27, 5, '续租洽谈', 0);

-- Vehicle parking places
INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) VALUES
(30, 1, '门店停车区', 0),
(30, 2, '充电区', 0),
(30, 3, '维修区', 0);
