-- Seed data of a new database: the items the blacklist import ("黑名单导入")
-- offers. Name and identity number are required.

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('CustomInfo_Hmd', 1, '姓名单位', 'CustomName', 'A', 1, 0, '必填', 0),
('CustomInfo_Hmd', 2, '证件号码', 'ZhengjianCode', 'B', 1, 0, '必填；姓名与证件号码不能与已有记录相同', 0),
('CustomInfo_Hmd', 3, '发布机构', 'FabuMan', 'C', 1, 0, '', 0),
('CustomInfo_Hmd', 4, '发布日期', 'FabuDate', 'D', 1, 3, '空白时为导入时间', 0),
('CustomInfo_Hmd', 5, '黑名事由', 'Notes', 'E', 1, 0, '', 0);
