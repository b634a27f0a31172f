-- Vandrel schema, area: sales and inventory

-- Goods catalogue tree, Paths = "," + ids from the root down + ","
CREATE TABLE GoodsMulu (
    MuluID @ID@,
    MuluName VARCHAR(100) NOT NULL,
    ParentID INTEGER,
    Paths VARCHAR(255)
);

CREATE INDEX IX_GoodsMulu_Parent ON GoodsMulu (ParentID);

CREATE INDEX IX_GoodsMulu_Paths ON GoodsMulu (Paths);

-- Goods: GoodsFlag bit 1 stopped, bit 2 negative stock allowed, SPType 0 auxiliary, 1 goods
CREATE TABLE GoodsInfoList (
    GoodsCode @ID@,
    MuluID INTEGER,
    InsertDate TIMESTAMP DEFAULT @NOW@,
    SPType @FLAG@,
    SelfCode VARCHAR(50) NOT NULL,
    GoodsName VARCHAR(100) NOT NULL,
    Model VARCHAR(100),
    Style VARCHAR(100),
    Unit VARCHAR(20),
    ChucangCode VARCHAR(50),
    ChucangCode2 VARCHAR(50),
    Chandi VARCHAR(100),
    Changjia VARCHAR(100),
    GoodsNameMin VARCHAR(100),
    ShihePmxh VARCHAR(255),
    Tiji NUMERIC(19,4),
    TichengFee @MONEY@,
    BuyPrice @MONEY@,
    SalePrice @MONEY@,
    SalePrice2 @MONEY@,
    GoodsJifen NUMERIC(19,4),
    Memos TEXT,
    GoodsFlag @FLAG@,
    MaxNumber INTEGER,
    MinNumber INTEGER
);

CREATE UNIQUE INDEX UX_GoodsInfoList_SelfCode ON GoodsInfoList (SelfCode);

CREATE INDEX IX_GoodsInfoList_Mulu ON GoodsInfoList (MuluID);

CREATE INDEX IX_GoodsInfoList_Name ON GoodsInfoList (GoodsName);

CREATE INDEX IX_GoodsInfoList_ChucangCode ON GoodsInfoList (ChucangCode);

-- Coded entries told apart by TypeFlags, warehouses are TypeFlags = 2, ZTFlags 0 in use,
-- 1 stopped. TypeID is read by the warehouse duplicate test of:
-- it is a plain column here (not kept equal to StoreID), so that test should compare StoreID.
CREATE TABLE YansecimaKf (
    StoreID @ID@,
    TypeCode VARCHAR(30) NOT NULL,
    TypeName VARCHAR(100) NOT NULL,
    ZTFlags @FLAG@,
    TypeFlags @FLAG@,
    Zuflag INTEGER,
    TypeID INTEGER
);

CREATE UNIQUE INDEX UX_YansecimaKf_CodeName ON YansecimaKf (TypeFlags, TypeCode, TypeName);

-- Stock documents: InOutType 0 purchase receipt, 1 purchase return, 2 sales, 3 sales return,
-- 4 transfer (two rows sharing InOutNo), 5 stocktaking, InOutFlags bit 1 outgoing,
-- 2 printed, 4 audited, 16 hidden
CREATE TABLE StoreGoodsInOut (
    InOutRecnum @ID@,
    InOutType INTEGER NOT NULL,
    InOutNo VARCHAR(40),
    InOutDate TIMESTAMP NOT NULL,
    StoreID INTEGER NOT NULL,
    ClientID INTEGER,
    DepartID INTEGER,
    SellMan VARCHAR(30),
    SellMan2 VARCHAR(30),
    ShiyongMan VARCHAR(30),
    ZDMan VARCHAR(30),
    UserName VARCHAR(100),
    UserTele VARCHAR(50),
    UserAddress VARCHAR(200),
    CustomCode VARCHAR(30),
    CustomID INTEGER,
    Note TEXT,
    Invoice VARCHAR(50),
    ReceMoneys @MONEY@,
    DJMoneys @MONEY@,
    SKMoneys @MONEY@,
    SYmoneys @MONEY@,
    SYDate TIMESTAMP,
    NextSkDate TIMESTAMP,
    YewuFlag @FLAG@,
    YewuCode VARCHAR(40),
    TuiInOutNo VARCHAR(40),
    OldInOutNo VARCHAR(40),
    SonghuoDate TIMESTAMP,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    CheckMan VARCHAR(30),
    CheckDate TIMESTAMP,
    InOutFlags @FLAG@,
    msgflag @FLAG@,
    Introducer VARCHAR(30)
);

-- A number is unique within a kind and direction (the two rows of a transfer share it)
CREATE UNIQUE INDEX UX_StoreGoodsInOut_No ON StoreGoodsInOut (InOutNo, InOutType, (InOutFlags & 1));

CREATE INDEX IX_StoreGoodsInOut_TypeDate ON StoreGoodsInOut (InOutType, InOutDate);

CREATE INDEX IX_StoreGoodsInOut_Date ON StoreGoodsInOut (InOutDate);

CREATE INDEX IX_StoreGoodsInOut_Store ON StoreGoodsInOut (StoreID, InOutDate);

CREATE INDEX IX_StoreGoodsInOut_Client ON StoreGoodsInOut (ClientID);

CREATE INDEX IX_StoreGoodsInOut_Depart ON StoreGoodsInOut (DepartID, InOutDate);

CREATE INDEX IX_StoreGoodsInOut_Customer ON StoreGoodsInOut (CustomCode);

CREATE INDEX IX_StoreGoodsInOut_NextSkDate ON StoreGoodsInOut (NextSkDate);

CREATE INDEX IX_StoreGoodsInOut_TuiInOutNo ON StoreGoodsInOut (TuiInOutNo);

-- Document lines, Amount signed as in the kinds table of
CREATE TABLE StoreGoodsInOutDetail (
    MXRecNum @ID@,
    InOutRecnum INTEGER NOT NULL,
    GoodsCode INTEGER NOT NULL,
    GoodsState VARCHAR(10) NOT NULL DEFAULT '完好',
    Amount NUMERIC(19,4) NOT NULL DEFAULT 0,
    SalePrice @MONEY@,
    OldSalePrice @MONEY@,
    Discount NUMERIC(19,4),
    CBPrice @MONEY@,
    TcMoney @MONEY@,
    TcMoney2 @MONEY@,
    Notes TEXT
);

CREATE INDEX IX_StoreGoodsInOutDetail_Doc ON StoreGoodsInOutDetail (InOutRecnum);

CREATE INDEX IX_StoreGoodsInOutDetail_Goods ON StoreGoodsInOutDetail (GoodsCode, InOutRecnum);

-- Stock balances per warehouse, goods item and condition
CREATE TABLE StoreGoodsShu (
    StoreID INTEGER NOT NULL,
    GoodsCode INTEGER NOT NULL,
    GoodsState VARCHAR(10) NOT NULL,
    CurrNumber NUMERIC(19,4) NOT NULL DEFAULT 0,
    AvePrice @MONEY@,
    SPMoney @MONEY@,
    PRIMARY KEY (StoreID, GoodsCode, GoodsState)
);

CREATE INDEX IX_StoreGoodsShu_Goods ON StoreGoodsShu (GoodsCode, StoreID);

-- Partner business rows keyed by document number, the client only deletes them.
-- Columns other than DanCode are invented (the Parts name no others).
CREATE TABLE ClientYewu (
    Recnum @ID@,
    DanCode VARCHAR(40) NOT NULL,
    DanType INTEGER,
    DanDate TIMESTAMP,
    ClientID INTEGER,
    DepartID INTEGER,
    Moneys @MONEY@,
    Notes TEXT
);

CREATE INDEX IX_ClientYewu_DanCode ON ClientYewu (DanCode);

CREATE INDEX IX_ClientYewu_Client ON ClientYewu (ClientID, DanDate);

-- Stocktakes, created by P_StoreNumber_Pandian, PDFlags 0 counted only, 1 gains and losses applied
CREATE TABLE StorePD (
    PDID @ID@,
    PDType VARCHAR(20) NOT NULL DEFAULT '盘点',
    StoreID INTEGER NOT NULL,
    PDDate TIMESTAMP NOT NULL,
    CZY VARCHAR(30),
    PDFlags @FLAG@,
    PDDay DATE NOT NULL
);

CREATE INDEX IX_StorePD_Store ON StorePD (StoreID, PDDate);

-- One count per warehouse and day (PDDay is the day of PDDate)
CREATE UNIQUE INDEX UX_StorePD_StoreDay ON StorePD (PDType, StoreID, PDDay);

-- Stocktake lines, one per goods item and condition
CREATE TABLE StorePDDetail (
    PDRecNum @ID@,
    PDID INTEGER NOT NULL,
    GoodsCode INTEGER NOT NULL,
    GoodsState VARCHAR(10) NOT NULL,
    ZMNumber NUMERIC(19,4),
    SRNumber NUMERIC(19,4),
    AvePrice @MONEY@,
    OldAvePrice @MONEY@,
    PDMXFlag @FLAG@
);

CREATE UNIQUE INDEX UX_StorePDDetail_Line ON StorePDDetail (PDID, GoodsCode, GoodsState);

CREATE INDEX IX_StorePDDetail_Goods ON StorePDDetail (GoodsCode);

-- Goods summary opened by the line-entry screens: goods columns plus the stock on hand
CREATE VIEW goodsSumAccount AS
SELECT g.GoodsCode, g.SelfCode, g.GoodsName, g.Model, g.Style, g.Unit, g.ChucangCode,
       g.BuyPrice, g.SalePrice, g.SalePrice2, g.MuluID, g.GoodsFlag,
       COALESCE((SELECT SUM(s.CurrNumber) FROM StoreGoodsShu s WHERE s.GoodsCode = g.GoodsCode), 0) AS CurrNumber
FROM GoodsInfoList g;

-- The items the goods import ("商品信息导入") offers, read as text and
-- converted by the importer (a number that is not one is stored as NULL).
INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType, LNote, ZDCodeFlag) VALUES
('GoodsInfoList', 1, '商品类别', 'SPType', 'A', 1, 0, '辅料、商品；其他内容导入为商品', 0),
('GoodsInfoList', 2, '商品编号', 'SelfCode', 'B', 1, 0, '必填；已有的编号按导入模式不导入或修改', 0),
('GoodsInfoList', 3, '商品名称', 'GoodsName', 'C', 1, 0, '必填', 0),
('GoodsInfoList', 4, '商品规格', 'Style', 'D', 1, 0, '', 0),
('GoodsInfoList', 5, '出厂编码', 'ChucangCode', 'E', 1, 0, '', 0),
('GoodsInfoList', 6, '单位', 'Unit', 'F', 1, 0, '', 0),
('GoodsInfoList', 7, '商品品牌', 'Changjia', 'G', 0, 0, '', 0),
('GoodsInfoList', 8, '备注', 'Memos', 'H', 0, 0, '', 0),
('GoodsInfoList', 9, '出厂编码2', 'ChucangCode2', 'I', 0, 0, '', 0),
('GoodsInfoList', 10, '商品型号', 'Model', 'J', 0, 0, '', 0),
('GoodsInfoList', 11, '商品系列', 'GoodsNameMin', 'K', 0, 0, '', 0),
('GoodsInfoList', 12, '体积大小', 'Tiji', 'L', 0, 0, '数字', 0),
('GoodsInfoList', 13, '采购价格', 'BuyPrice', 'M', 0, 0, '数字', 0),
('GoodsInfoList', 14, '销售价格2', 'SalePrice2', 'N', 0, 0, '数字', 0),
('GoodsInfoList', 15, '销售价格', 'SalePrice', 'O', 0, 0, '数字', 0),
('GoodsInfoList', 16, '单件提成', 'TichengFee', 'P', 0, 0, '数字', 0),
('GoodsInfoList', 17, '适用范围', 'ShihePmxh', 'Q', 0, 0, '', 0),
('GoodsInfoList', 18, '商品积分', 'GoodsJifen', 'R', 0, 0, '数字', 0);

-- The goods movement summary reads audited documents by their audit date
CREATE INDEX IX_StoreGoodsInOut_CheckDate ON StoreGoodsInOut (CheckDate);
