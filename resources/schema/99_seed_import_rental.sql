-- Seed data of a new database: the items the rental order import
-- ("租赁数据导入") offers. LField names the CarRepInfo column an item fills;
-- the importer refuses any column outside its own list.

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('CarRepInfo', 1, '单号', 'CarCode', 'A', 1, 6, '空白时按租赁单编号规则生成；"修改"时按单号找到租赁单', 1),
('CarRepInfo', 2, '租赁日期', 'CarDate', 'B', 1, 3, '如 2024-05-01 10:30、2024/5/1 或 2024年5月1日；空白为开始时间', 1),
('CarRepInfo', 3, '门店', 'DepartID', 'C', 1, 0, '门店名称或门店编码；必填', 1),
('CarRepInfo', 4, '客户编号', 'CustomCode', 'D', 1, 0, '', 1),
('CarRepInfo', 5, '客户名称', 'UserName', 'E', 1, 0, '必填', 1),
('CarRepInfo', 6, '手机号码', 'MobilePhone', 'F', 1, 0, '', 1),
('CarRepInfo', 7, '备用电话', 'UserTele', 'G', 0, 0, '', 1),
('CarRepInfo', 8, '证件类型', 'ZhengjianType', 'H', 0, 0, '', 1),
('CarRepInfo', 9, '证件号码', 'ZhengjianCode', 'I', 0, 0, '', 1),
('CarRepInfo', 10, '客户地址', 'UserAddress', 'J', 0, 0, '', 1),
('CarRepInfo', 11, '车牌号', 'CarCPH', 'K', 1, 0, '必填', 1),
('CarRepInfo', 12, '车辆名称', 'CarName', 'L', 1, 0, '', 1),
('CarRepInfo', 13, '租赁方式', 'QixianType', 'M', 1, 0, '按天、按时、按分 或 按次；空白为按天', 1),
('CarRepInfo', 14, '开始时间', 'CarBeginDate', 'N', 1, 3, '必填', 1),
('CarRepInfo', 15, '结束时间', 'CarEndDate', 'O', 1, 3, '必填，不能早于开始时间', 1),
('CarRepInfo', 16, '租赁单价', 'CarDayPrice', 'P', 1, 2, '如 50 或 1,200.00', 1),
('CarRepInfo', 17, '租金', 'ZujinMoneys', 'Q', 1, 2, '', 1),
('CarRepInfo', 18, '押金', 'YajinMoneys', 'R', 1, 2, '', 1),
('CarRepInfo', 19, '业务员', 'YewuMan', 'S', 1, 4, '人员编号或姓名', 1),
('CarRepInfo', 20, '经手人', 'JSMan', 'T', 0, 5, '人员编号或姓名', 1),
('CarRepInfo', 21, '还车日期', 'HuanCarDate', 'U', 0, 3, '', 1),
('CarRepInfo', 22, '结算日期', 'JiesuanDate', 'V', 0, 3, '', 1),
('CarRepInfo', 23, '实际租金', 'ZujinSJMoneys', 'W', 0, 2, '', 1),
('CarRepInfo', 24, '总应收', 'SumMoneys', 'X', 0, 2, '空白为租金', 1),
('CarRepInfo', 25, '已收金额', 'SumShoukMoney', 'Y', 0, 2, '', 1),
('CarRepInfo', 26, '已退押金', 'YTYajinMoney', 'Z', 0, 2, '不能大于押金', 1),
('CarRepInfo', 27, '信息来源', 'InfoCome', 'AA', 0, 0, '', 1),
('CarRepInfo', 28, '备注', 'Notes', 'AB', 0, 0, '', 1);
