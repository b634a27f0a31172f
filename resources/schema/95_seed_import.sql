-- Seed data of a new database: the items the spreadsheet import offers for
-- each target table. LField names the field an item fills; LType is its data
-- type (0 text, 1 number, 2 money, 3 date, 4 staff, 5 service staff, other
-- values a document number). The import screen changes only LExcel and
-- msgflag.

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('DepartPeson', 1, '人员编号', 'C_code', 'A', 1, 0, '必填；"新增"时不能与已有人员相同，"修改"时按编号找到人员', 0),
('DepartPeson', 2, '姓名', 'C_name', 'B', 1, 0, '"新增"时必填', 0),
('DepartPeson', 3, '部门', 'DepartID', 'C', 1, 0, '部门名称或部门编码；"新增"时必填', 0),
('DepartPeson', 4, '性别', 'C_sex', 'D', 1, 0, '男 或 女，空白为男', 0),
('DepartPeson', 5, '电话手机', 'C_addtel', 'E', 1, 0, '', 0),
('DepartPeson', 6, '证件号码', 'C_sfnumber', 'F', 1, 0, '身份证号', 0),
('DepartPeson', 7, '出生日期', 'DT_birthday', 'G', 1, 3, '如 1990-01-31 或 1990/1/31', 0),
('DepartPeson', 8, '职位', 'C_dutyS', 'H', 0, 0, '数据字典"工作岗位"中的名称', 0),
('DepartPeson', 9, '职称', 'C_duty', 'I', 0, 0, '数据字典"职称"中的名称', 0),
('DepartPeson', 10, '入职日期', 'OnWorkDate', 'J', 1, 3, '空白为导入当天', 0),
('DepartPeson', 11, '备注', 'C_sremark', 'K', 0, 0, '', 0);

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('CustomInfo', 1, '客户编号', 'CustomCode', 'A', 1, 0, '必填；"新增"时不能与已有客户相同，"修改"时按编号找到客户', 0),
('CustomInfo', 2, '客户名称', 'CustomName', 'B', 1, 0, '"新增"时必填', 0),
('CustomInfo', 3, '客户类型', 'CustomType', 'C', 1, 0, '客户类型中的名称；"新增"时必填', 0),
('CustomInfo', 4, '性别', 'CustomSex', 'D', 1, 0, '男 或 女', 0),
('CustomInfo', 5, '部门', 'DepartID', 'E', 1, 0, '部门名称或部门编码；"新增"时必填', 0),
('CustomInfo', 6, '电话', 'CustomTel', 'F', 1, 0, '"新增"时必填', 0),
('CustomInfo', 7, '备用电话', 'CustomByTel', 'G', 0, 0, '', 0),
('CustomInfo', 8, '证件名称', 'Zhengjian', 'H', 1, 0, '', 0),
('CustomInfo', 9, '证件号码', 'ZhengjianCode', 'I', 1, 0, '', 0),
('CustomInfo', 10, '生日', 'BirthDate', 'J', 1, 3, '如 1990-01-31 或 1990/1/31', 0),
('CustomInfo', 11, '客户地址', 'CustomAdder', 'K', 0, 0, '', 0),
('CustomInfo', 12, '折扣', 'DisCount', 'L', 0, 1, '1 为不打折，0.9 为九折', 0),
('CustomInfo', 13, '初始金额', 'InitMoneys', 'M', 0, 2, '"新增"时也是当前金额', 0),
('CustomInfo', 14, '初始积分', 'InitJifen', 'N', 0, 1, '"新增"时也是当前积分', 0),
('CustomInfo', 15, '备注', 'Notes', 'O', 0, 0, '', 0);

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('CarListInfo', 1, '车牌号', 'CarCPH', 'A', 1, 0, '必填；"新增"时不能与已有车辆相同，"修改"时按车牌号找到车辆', 0),
('CarListInfo', 2, '车辆名称', 'CarName', 'B', 1, 0, '"新增"时必填', 0),
('CarListInfo', 3, '车辆类型', 'CarType', 'C', 1, 0, '数据字典"车辆类型"中的名称；"新增"时必填', 0),
('CarListInfo', 4, '颜色', 'CarYanse', 'D', 1, 0, '"新增"时必填', 0),
('CarListInfo', 5, '部门', 'DepartID', 'E', 1, 0, '部门名称或部门编码；"新增"时必填', 0),
('CarListInfo', 6, '充电类型', 'RanyouType', 'F', 0, 0, '数据字典"充电类型"中的名称', 0),
('CarListInfo', 7, '厂家', 'CarPmtype', 'G', 0, 0, '', 0),
('CarListInfo', 8, '座位', 'ZuoweiNumber', 'H', 0, 1, '整数', 0),
('CarListInfo', 9, '购买价格', 'BuyPrice', 'I', 0, 2, '', 0),
('CarListInfo', 10, '购买日期', 'BuyDate', 'J', 0, 3, '空白为导入当天', 0),
('CarListInfo', 11, '登记日期', 'InPutDate', 'K', 0, 3, '空白为导入当天', 0),
('CarListInfo', 12, '存车位置', 'CarAdder', 'L', 0, 0, '', 0),
('CarListInfo', 13, '押金', 'YajinMoneys', 'M', 1, 2, '', 0),
('CarListInfo', 14, '短租单价', 'DuanzuMoneys', 'N', 1, 2, '元/天', 0),
('CarListInfo', 15, '按次单价', 'CarNumPrice', 'O', 0, 2, '元/次', 0),
('CarListInfo', 16, '按时基价', 'CarHourPrice', 'P', 0, 2, '', 0),
('CarListInfo', 17, '可用小时', 'HourBegin', 'Q', 0, 1, '按时基价包含的小时数', 0),
('CarListInfo', 18, '超时单价', 'HourCaoPrice', 'R', 0, 2, '元/小时', 0),
('CarListInfo', 19, '按分基价', 'CarMinPrice', 'S', 0, 2, '', 0),
('CarListInfo', 20, '可用分钟', 'MinBegin', 'T', 0, 1, '按分基价包含的分钟数', 0),
('CarListInfo', 21, '超分单价', 'MinCaoPrice', 'U', 0, 2, '元/分钟', 0),
('CarListInfo', 22, 'Gps地址', 'GpsHttp', 'V', 0, 0, '', 0),
('CarListInfo', 23, '下次保养', 'NextBaoyangDate', 'W', 0, 3, '', 0),
('CarListInfo', 24, '备注', 'CarNotes', 'X', 0, 0, '', 0);
