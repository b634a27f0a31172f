-- Seed data of a new database: the items the voucher import ("代金券导入")
-- offers. The stores ticked on the import screen apply to every voucher.

INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('CashCouponInfo', 1, '代金券号', 'DjCode', 'A', 1, 0, '必填；不能与已有代金券相同', 0),
('CashCouponInfo', 2, '发行金额', 'Moneys', 'B', 1, 2, '必填', 0),
('CashCouponInfo', 3, '开始日期', 'BeginDate', 'C', 1, 3, '必填；如 2025-01-31', 0),
('CashCouponInfo', 4, '结束日期', 'EndDate', 'D', 1, 3, '必填；如 2025-12-31', 0),
('CashCouponInfo', 5, '发布部门', 'DepartID', 'E', 0, 0, '部门名称或部门编码', 0),
('CashCouponInfo', 6, '经 手 人', 'JsrMan', 'F', 0, 4, '人员姓名或编号；空白为当前操作员', 0),
('CashCouponInfo', 7, '发布日期', 'FabuDate', 'G', 0, 3, '空白为导入时间', 0),
('CashCouponInfo', 8, '备注', 'Notes', 'H', 0, 0, '', 0);
