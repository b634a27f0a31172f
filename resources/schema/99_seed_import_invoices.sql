-- Seed data of a new database: the items the invoice import ("发票导入")
-- offers. LField names the FinInvoiceInOut column an item fills.

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('FinInvoiceInOut', 1, '发票单号', 'InvoiceCode', 'A', 1, 0, '必填；已登记的发票单号不再导入', 1),
('FinInvoiceInOut', 2, '发票日期', 'InvoiceDate', 'B', 1, 3, '如 2024-05-01；空白为当前时间', 1),
('FinInvoiceInOut', 3, '发票类型', 'InvoiceType', 'C', 1, 0, '普通发票、增值发票或其他发票；空白为普通发票', 1),
('FinInvoiceInOut', 4, '收开类型', 'InvoiceInout', 'D', 1, 0, '收到或开出；空白为开出', 1),
('FinInvoiceInOut', 5, '发票金额', 'SumMoneys', 'E', 1, 2, '', 1),
('FinInvoiceInOut', 6, '部门', 'DepartID', 'F', 1, 0, '部门名称或部门编码；必填', 1),
('FinInvoiceInOut', 7, '业务单号', 'YewuCode', 'G', 0, 0, '', 1),
('FinInvoiceInOut', 8, '客户名称', 'UserName', 'H', 0, 0, '', 1),
('FinInvoiceInOut', 9, '摘要', 'Summary', 'I', 0, 0, '', 1),
('FinInvoiceInOut', 10, '经办人', 'InputMan', 'J', 0, 4, '空白为操作员', 1),
('FinInvoiceInOut', 11, '备注', 'Notes', 'K', 0, 0, '', 1);
