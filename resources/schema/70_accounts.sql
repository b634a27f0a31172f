-- Vandrel schema, area: accounts, the cash and bank accounts (CanshuInit)
-- are in 10_shell.sql

-- Cash and bank journal, one row per receipt (SyInout 0) or payment (SyInout 1),
-- SyType is the business kind of
CREATE TABLE FinSyInfo (
    SyRecnum @ID@,
    SyInout INTEGER NOT NULL,
    SyType INTEGER NOT NULL,
    FixNum INTEGER,
    CarCode VARCHAR(40),
    CustomCode VARCHAR(30),
    UserName VARCHAR(100),
    DepartID INTEGER NOT NULL,
    ClientID INTEGER,
    SyMan VARCHAR(30),
    InputMan VARCHAR(30),
    InputDate TIMESTAMP NOT NULL DEFAULT @NOW@,
    SyDate TIMESTAMP NOT NULL,
    SumMoneys @MONEY@,
    CashID INTEGER,
    CashMoney @MONEY@,
    BankID INTEGER,
    BankMoney @MONEY@,
    BankID2 INTEGER,
    BankMoney2 @MONEY@,
    BankID3 INTEGER,
    BankMoney3 @MONEY@,
    HYMoney @MONEY@,
    DJQCodeList VARCHAR(500),
    DJQMoney @MONEY@,
    OnthName VARCHAR(100),
    OnthMoney @MONEY@,
    Notes TEXT,
    ComeNote VARCHAR(200),
    DanJucode VARCHAR(40),
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    DuizhangMan VARCHAR(30),
    DuizhangDate TIMESTAMP,
    msgflag @FLAG@
);

CREATE INDEX IX_FinSyInfo_SyDate ON FinSyInfo (SyDate);

CREATE INDEX IX_FinSyInfo_TypeDate ON FinSyInfo (SyType, SyDate);

CREATE INDEX IX_FinSyInfo_Depart ON FinSyInfo (DepartID, SyDate);

CREATE INDEX IX_FinSyInfo_Cash ON FinSyInfo (CashID, SyDate);

CREATE INDEX IX_FinSyInfo_Bank ON FinSyInfo (BankID, SyDate);

CREATE INDEX IX_FinSyInfo_Bank2 ON FinSyInfo (BankID2, SyDate);

CREATE INDEX IX_FinSyInfo_Bank3 ON FinSyInfo (BankID3, SyDate);

CREATE INDEX IX_FinSyInfo_Business ON FinSyInfo (FixNum, SyType);

CREATE INDEX IX_FinSyInfo_CarCode ON FinSyInfo (CarCode);

CREATE INDEX IX_FinSyInfo_DanJucode ON FinSyInfo (DanJucode);

CREATE INDEX IX_FinSyInfo_Customer ON FinSyInfo (CustomCode);

CREATE INDEX IX_FinSyInfo_Client ON FinSyInfo (ClientID);

CREATE INDEX IX_FinSyInfo_SyMan ON FinSyInfo (SyMan);

-- Other-money documents: InOutType 0 other income, 1 other expense, 2 expense application,
-- 3 reimbursement, InOutFlags 1 printed, 2 audited, 4 red-reversed.
-- A red-reversal copy carries the number + "-HC", so Skcode is unique.
CREATE TABLE qtsk (
    SkRecnum @ID@,
    Skcode VARCHAR(40),
    InOutType INTEGER NOT NULL,
    InOutDate TIMESTAMP NOT NULL,
    SKtite VARCHAR(100),
    SkNote TEXT,
    SKMoneys @MONEY@,
    DikouMoneys @MONEY@,
    SjbxMoneys @MONEY@,
    SKtype INTEGER,
    Danjutype INTEGER,
    ClientID INTEGER,
    DepartID INTEGER NOT NULL,
    SellMan VARCHAR(30),
    ZDMan VARCHAR(30),
    Note TEXT,
    InOutFlags @FLAG@,
    PrintMan VARCHAR(30),
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintDate TIMESTAMP,
    CheckMan VARCHAR(30),
    CheckDate TIMESTAMP
);

CREATE UNIQUE INDEX UX_qtsk_Skcode ON qtsk (Skcode);

CREATE INDEX IX_qtsk_TypeDate ON qtsk (InOutType, InOutDate);

CREATE INDEX IX_qtsk_SellMan ON qtsk (SellMan, InOutDate);

CREATE INDEX IX_qtsk_Depart ON qtsk (DepartID, InOutDate);

CREATE INDEX IX_qtsk_Client ON qtsk (ClientID);

-- Invoices: InvoiceType 0 ordinary, 1 VAT, 2 other, InvoiceInout 0 received, 1 issued,
-- InOutFlags bit 1 printed
CREATE TABLE FinInvoiceInOut (
    Recnum @ID@,
    InvoiceCode VARCHAR(50) NOT NULL,
    InvoiceDate TIMESTAMP NOT NULL,
    InvoiceType @FLAG@,
    InvoiceInout @FLAG@,
    Summary VARCHAR(255),
    ClientID INTEGER,
    YewuCode VARCHAR(40),
    UserName VARCHAR(100),
    SumMoneys @MONEY@,
    Notes TEXT,
    DepartID INTEGER NOT NULL,
    InputMan VARCHAR(30) NOT NULL,
    InputDate TIMESTAMP NOT NULL DEFAULT @NOW@,
    InOutFlags @FLAG@,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    DuizhangMan VARCHAR(30),
    DuizhangDate TIMESTAMP,
    ZuofeiMan VARCHAR(30),
    ZuofeiDate TIMESTAMP,
    msgflag @FLAG@
);

CREATE UNIQUE INDEX UX_FinInvoiceInOut_Code ON FinInvoiceInOut (InvoiceCode);

CREATE INDEX IX_FinInvoiceInOut_Date ON FinInvoiceInOut (InvoiceDate);

CREATE INDEX IX_FinInvoiceInOut_Depart ON FinInvoiceInOut (DepartID, InvoiceDate);

CREATE INDEX IX_FinInvoiceInOut_Client ON FinInvoiceInOut (ClientID);

CREATE INDEX IX_FinInvoiceInOut_YewuCode ON FinInvoiceInOut (YewuCode);

-- The items the invoice import ("发票导入") offers.
INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('FinInvoiceInOut', 1, '发票单号', 'InvoiceCode', 'A', 1, 0, '必填；不能与已有发票相同', 0),
('FinInvoiceInOut', 2, '发票日期', 'InvoiceDate', 'B', 1, 3, '如 2025-01-31；空白为导入时间', 0),
('FinInvoiceInOut', 3, '发票类型', 'InvoiceType', 'C', 1, 0, '普通发票、增值发票或其他发票', 0),
('FinInvoiceInOut', 4, '收开类型', 'InvoiceInout', 'D', 1, 0, '收到或开出', 0),
('FinInvoiceInOut', 5, '发票金额', 'SumMoneys', 'E', 1, 2, '', 0),
('FinInvoiceInOut', 6, '部门', 'DepartID', 'F', 1, 0, '必填；部门名称或部门编码', 0),
('FinInvoiceInOut', 7, '业务单号', 'YewuCode', 'G', 0, 0, '', 0),
('FinInvoiceInOut', 8, '客户名称', 'UserName', 'H', 0, 0, '', 0),
('FinInvoiceInOut', 9, '摘要', 'Summary', 'I', 0, 0, '', 0),
('FinInvoiceInOut', 10, '经办人', 'InputMan', 'J', 0, 4, '人员姓名或编号；空白为当前操作员', 0),
('FinInvoiceInOut', 11, '备注', 'Notes', 'K', 0, 0, '', 0);

-- The staff statistics count reconciliations by date; the business reports
-- read other receipts and payments by date of every kind.
CREATE INDEX IX_FinSyInfo_DuizhangDate ON FinSyInfo (DuizhangDate);

CREATE INDEX IX_qtsk_Date ON qtsk (InOutDate);
