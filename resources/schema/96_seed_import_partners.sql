-- Seed data of a new database: the items the partner import ("门店单位导入")
-- offers. A kind other than the five names is imported as "门店".

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('ClientInfo', 1, '单位类别', 'LeixingFlag', 'A', 1, 0, '供应商、门店、保养公司、充电站、其他；其他内容导入为门店', 0),
('ClientInfo', 2, '单位编号', 'ClientCode', 'B', 1, 0, '必填；不能与已有单位相同', 0),
('ClientInfo', 3, '单位名称', 'ClientName', 'C', 1, 0, '必填；不能与已有单位相同', 0),
('ClientInfo', 4, '联系人', 'Connector', 'D', 1, 0, '', 0),
('ClientInfo', 5, '电话', 'TelePhone', 'E', 1, 0, '', 0),
('ClientInfo', 6, '手机', 'MobilePhone', 'F', 1, 0, '', 0),
('ClientInfo', 7, '地址', 'Address', 'G', 1, 0, '', 0),
('ClientInfo', 8, '传真号码', 'Fax', 'H', 0, 0, '', 0),
('ClientInfo', 9, 'Email', 'Email', 'I', 0, 0, '', 0),
('ClientInfo', 10, '开户银行', 'KaihuBank', 'J', 0, 0, '', 0),
('ClientInfo', 11, '开户帐号', 'KaihuBankCode', 'K', 0, 0, '', 0),
('ClientInfo', 12, '备注', 'Notes', 'L', 0, 0, '', 0);
