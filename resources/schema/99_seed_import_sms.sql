-- Seed data of a new database: the items the SMS import ("短信导入") offers.
-- Both are required: each row becomes one queued message.

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('dx', 1, '手机号码', 'haoma', 'A', 1, 0, '必填；数字，可带空格、横线或开头的+', 0),
('dx', 2, '短信内容', 'nr', 'B', 1, 0, '必填', 0);
