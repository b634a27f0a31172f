-- Vandrel schema, area: customers and membership, partners, SMS

-- Customer types (TypeFlag 0) and gifts (TypeFlag 1) in one table
CREATE TABLE CustomInfo_Type (
    CustomType @ID@,
    TypeName VARCHAR(50) NOT NULL,
    TypeDis NUMERIC(19,4),
    TypeJifen NUMERIC(19,4),
    TypeNote VARCHAR(255),
    TypeFlag @FLAG@
);

CREATE UNIQUE INDEX UX_CustomInfo_Type_Name ON CustomInfo_Type (TypeFlag, TypeName);

-- Customers
CREATE TABLE CustomInfo (
    CustomID @ID@,
    CustomCode VARCHAR(30) NOT NULL,
    CustomName VARCHAR(100) NOT NULL,
    CustomType INTEGER,
    CustomSex VARCHAR(4),
    DepartID INTEGER,
    CustomTel VARCHAR(50),
    CustomByTel VARCHAR(50),
    CustomAdder VARCHAR(200),
    QQ VARCHAR(30),
    Weixin VARCHAR(50),
    Email VARCHAR(100),
    Zhengjian VARCHAR(50),
    ZhengjianCode VARCHAR(50),
    BirthDate DATE,
    CustomGs VARCHAR(100),
    Faren VARCHAR(50),
    GSRegCode VARCHAR(50),
    Zhucezhijin VARCHAR(50),
    GSChuZhenCode VARCHAR(50),
    GSBankInfo VARCHAR(100),
    GSAdder VARCHAR(200),
    JszCode VARCHAR(50),
    DanbaoRen VARCHAR(50),
    DanbaoSex VARCHAR(4),
    DanbaoTel VARCHAR(50),
    DanbaoAdder VARCHAR(200),
    DanbaoGs VARCHAR(100),
    DanbaoZJ VARCHAR(50),
    DanbaoZJCode VARCHAR(50),
    DisCount NUMERIC(19,4),
    InitJifen NUMERIC(19,4),
    DanJifen NUMERIC(19,4) DEFAULT 0,
    InitMoneys @MONEY@,
    DanMoneys @MONEY@ DEFAULT 0,
    CustomFlag @FLAG@,
    Notes TEXT,
    msgflag @FLAG@,
    InputMan VARCHAR(30),
    InPutDate TIMESTAMP NOT NULL DEFAULT @NOW@
);

CREATE UNIQUE INDEX UX_CustomInfo_Code ON CustomInfo (CustomCode);

CREATE INDEX IX_CustomInfo_Name ON CustomInfo (CustomName);

CREATE INDEX IX_CustomInfo_Tel ON CustomInfo (CustomTel);

CREATE INDEX IX_CustomInfo_Depart ON CustomInfo (DepartID);

CREATE INDEX IX_CustomInfo_Type ON CustomInfo (CustomType);

CREATE INDEX IX_CustomInfo_ZhengjianCode ON CustomInfo (ZhengjianCode);

CREATE INDEX IX_CustomInfo_InPutDate ON CustomInfo (InPutDate);

-- Blacklist, CustomID is the row key, not a CustomInfo id
CREATE TABLE CustomInfo_Hmd (
    CustomID @ID@,
    CustomName VARCHAR(100) NOT NULL,
    ZhengjianCode VARCHAR(50) NOT NULL,
    FabuMan VARCHAR(100),
    Notes TEXT,
    FabuDate TIMESTAMP,
    InputMan VARCHAR(30),
    InputDate TIMESTAMP NOT NULL DEFAULT @NOW@
);

CREATE UNIQUE INDEX UX_CustomInfo_Hmd_NameCode ON CustomInfo_Hmd (CustomName, ZhengjianCode);

CREATE INDEX IX_CustomInfo_Hmd_ZhengjianCode ON CustomInfo_Hmd (ZhengjianCode);

-- Customer account journal: XFtype 0 rental consumption, 1 top-up/withdrawal/deduction,
-- 2 points exchange, 3 points clearing
CREATE TABLE CustomInfo_Xf (
    XFRecnum @ID@,
    XFtype INTEGER NOT NULL,
    XFCode VARCHAR(40),
    XFDate TIMESTAMP NOT NULL,
    CustomID INTEGER NOT NULL,
    DepartID INTEGER,
    OldJifen NUMERIC(19,4),
    Jifen NUMERIC(19,4),
    OldCzMoneys @MONEY@,
    CzMoneys @MONEY@,
    DhGoodsName VARCHAR(50),
    DhNumber INTEGER,
    JsrMan VARCHAR(30),
    InputMan VARCHAR(30),
    Inputdate TIMESTAMP NOT NULL DEFAULT @NOW@,
    Notes TEXT,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    Flags @FLAG@
);

CREATE INDEX IX_CustomInfo_Xf_Customer ON CustomInfo_Xf (CustomID, XFDate);

CREATE INDEX IX_CustomInfo_Xf_Date ON CustomInfo_Xf (XFDate);

CREATE INDEX IX_CustomInfo_Xf_Code ON CustomInfo_Xf (XFCode);

-- Follow-up visits: HuifangFlag 0 rental follow-up (ZhuRecNum = order id), 1 customer follow-up
--, HfRecnum is an invented row key
CREATE TABLE CustomInfo_Hf (
    HfRecnum @ID@,
    ZhuRecNum INTEGER,
    CustomID INTEGER,
    HuifangFlag @FLAG@,
    HuifangDate TIMESTAMP NOT NULL,
    HuifangMan VARCHAR(30),
    HuifangEnd VARCHAR(20),
    YewuHuifangResult VARCHAR(20),
    HuifangNote1 TEXT,
    HuifangNote2 TEXT,
    HuifangNote3 TEXT,
    Notes TEXT,
    Dancode VARCHAR(40)
);

CREATE INDEX IX_CustomInfo_Hf_Order ON CustomInfo_Hf (ZhuRecNum);

CREATE INDEX IX_CustomInfo_Hf_Customer ON CustomInfo_Hf (CustomID, HuifangDate);

CREATE INDEX IX_CustomInfo_Hf_Date ON CustomInfo_Hf (HuifangDate);

-- Cash vouchers: DjFlag bit 1 used, bit 2 void
CREATE TABLE CashCouponInfo (
    DjRecnum @ID@,
    DjCode VARCHAR(60) NOT NULL,
    FabuDate TIMESTAMP,
    Moneys @MONEY@,
    DepartID INTEGER,
    JsrMan VARCHAR(30),
    Notes TEXT,
    BeginDate TIMESTAMP,
    EndDate TIMESTAMP,
    InputMan VARCHAR(30),
    DjFlag @FLAG@,
    SyDate TIMESTAMP,
    SyDanCode VARCHAR(40),
    SyDepartID INTEGER,
    SyJsrMan VARCHAR(30),
    SyMoneys @MONEY@,
    SyNotes TEXT
);

CREATE UNIQUE INDEX UX_CashCouponInfo_Code ON CashCouponInfo (DjCode);

CREATE INDEX IX_CashCouponInfo_FabuDate ON CashCouponInfo (FabuDate);

CREATE INDEX IX_CashCouponInfo_SyDanCode ON CashCouponInfo (SyDanCode);

-- SMS queue read by the gateway service. bh is the message number as text,
-- given only to messages typed on the records screen (senders insert without it), so the
-- invented identity DxRecnum is the key and bh is not unique
CREATE TABLE dx (
    DxRecnum @ID@,
    bh VARCHAR(20),
    czy VARCHAR(30),
    tjrq TIMESTAMP NOT NULL DEFAULT @NOW@,
    haoma VARCHAR(50),
    nr TEXT,
    dxlx @FLAG@,
    YewuCode VARCHAR(40),
    fsrq TIMESTAMP,
    FsFlag @FLAG@,
    -- delivery bookkeeping of the sending worker: failed attempts, when to try
    -- again, the gateway's last answer, and who holds the row while sending it
    SendTries INTEGER NOT NULL DEFAULT 0,
    NextTry TIMESTAMP,
    SendError VARCHAR(255),
    ClaimBy VARCHAR(64),
    ClaimAt TIMESTAMP
);

CREATE INDEX IX_dx_bh ON dx (bh);

CREATE INDEX IX_dx_tjrq ON dx (tjrq);

CREATE INDEX IX_dx_fsrq ON dx (fsrq);

CREATE INDEX IX_dx_Unsent ON dx (FsFlag, tjrq);

-- Directory tree of business partners
CREATE TABLE TYClient (
    TypeID @ID@,
    TypeName VARCHAR(100) NOT NULL,
    ParentID INTEGER NOT NULL DEFAULT 0,
    Paths VARCHAR(255)
);

CREATE INDEX IX_TYClient_Parent ON TYClient (ParentID);

-- Business partners: LeixingFlag 0 supplier, 1 store, 2 maintenance company,
-- 3 charging station, 4 other
CREATE TABLE ClientInfo (
    ClientID @ID@,
    TypeID INTEGER,
    ClientCode VARCHAR(30) NOT NULL,
    ClientName VARCHAR(100) NOT NULL,
    LeixingFlag @FLAG@,
    Connector VARCHAR(50),
    TelePhone VARCHAR(50),
    MobilePhone VARCHAR(50),
    Address VARCHAR(200),
    Fax VARCHAR(50),
    Email VARCHAR(100),
    KaihuBank VARCHAR(100),
    KaihuBankCode VARCHAR(50),
    XyMoneys @MONEY@,
    Chaoqi NUMERIC(19,4),
    Notes TEXT
);

CREATE UNIQUE INDEX UX_ClientInfo_Code ON ClientInfo (ClientCode);

CREATE UNIQUE INDEX UX_ClientInfo_Name ON ClientInfo (ClientName);

CREATE INDEX IX_ClientInfo_TypeID ON ClientInfo (TypeID);

CREATE INDEX IX_ClientInfo_Leixing ON ClientInfo (LeixingFlag);

-- Complaints
CREATE TABLE Tscl (
    TsRecnum @ID@,
    Tscode VARCHAR(40),
    FixCode VARCHAR(40),
    TsDate TIMESTAMP NOT NULL,
    TsMan VARCHAR(50),
    TsTel VARCHAR(50),
    TsNote TEXT,
    BToushuMan VARCHAR(30),
    ZDMan VARCHAR(30),
    DepartID INTEGER,
    ChuliMan VARCHAR(30),
    ChuliDate TIMESTAMP,
    ChuliFangan INTEGER,
    ChuliMoney @MONEY@,
    ChuliNote TEXT,
    PrintMan VARCHAR(30),
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintDate TIMESTAMP
);

CREATE UNIQUE INDEX UX_Tscl_Code ON Tscl (Tscode);

CREATE INDEX IX_Tscl_TsDate ON Tscl (TsDate);

CREATE INDEX IX_Tscl_BToushuMan ON Tscl (BToushuMan);

CREATE INDEX IX_Tscl_Depart ON Tscl (DepartID);
