-- Vandrel schema, area: rental operations

-- Rental orders: FixType 0 order, 1 reservation row, 2 order with agreed collections,
-- DanjuFlags bits 1 printed, 2 audited, 4 void, 8 deposit collected, 32 followed up, 64 sealed
--. Type, document and mode columns hold display text, staff columns staff codes.
CREATE TABLE CarRepInfo (
    FixNum @ID@,
    CarCode VARCHAR(40),
    FixType @FLAG@,
    CarDate TIMESTAMP NOT NULL DEFAULT @NOW@,
    DepartID INTEGER,
    InputMan VARCHAR(30),
    InfoCome VARCHAR(50),
    DanjuFlags @FLAG@,
    msgflag @FLAG@,
    UserType VARCHAR(50),
    CustomCode VARCHAR(30),
    UserName VARCHAR(100),
    MobilePhone VARCHAR(50),
    UserTele VARCHAR(50),
    UserAddress VARCHAR(200),
    ZhengjianType VARCHAR(50),
    ZhengjianCode VARCHAR(50),
    Email VARCHAR(100),
    QQCode VARCHAR(50),
    WeixinCode VARCHAR(50),
    BankInfo VARCHAR(100),
    Zhifubao VARCHAR(100),
    DanbaoRen VARCHAR(50),
    DanbaoTel VARCHAR(50),
    DanbaoAdder VARCHAR(200),
    DanbaoZJ VARCHAR(50),
    DanbaoZJCode VARCHAR(50),
    DanbaoGs VARCHAR(100),
    CarCPH VARCHAR(30),
    CarPmtype VARCHAR(50),
    CarName VARCHAR(100),
    RanyouType VARCHAR(50),
    QixianType VARCHAR(10),
    CarBeginDate TIMESTAMP,
    CarEndDate TIMESTAMP,
    CarDayPrice @MONEY@,
    UsHourBegin INTEGER,
    UsHourCaoPrice @MONEY@,
    UsMinBegin INTEGER,
    UsMinCaoPrice @MONEY@,
    UsCarNumber INTEGER,
    YajinMoneys @MONEY@,
    ZujinMoneys @MONEY@,
    KDSumMoney @MONEY@,
    YewuMan VARCHAR(30),
    YewuMan2 VARCHAR(30),
    JSMan VARCHAR(30),
    TeshuNote TEXT,
    Notes TEXT,
    PcName VARCHAR(64),
    QucheDate TIMESTAMP,
    XuzuDate TIMESTAMP,
    XuzuEndDate TIMESTAMP,
    XuzuMan VARCHAR(30),
    BaotingDate TIMESTAMP,
    BaotingMan VARCHAR(30),
    JiuyuanDate TIMESTAMP,
    JiuyuanMan VARCHAR(30),
    YancheMan VARCHAR(30),
    DaijiaMan VARCHAR(30),
    DaijiaMan2 VARCHAR(30),
    YdCarCode VARCHAR(40),
    YjYajinMoneys @MONEY@,
    NextSKDate TIMESTAMP,
    FacheLichen NUMERIC(19,4),
    HuanCarLichen NUMERIC(19,4),
    DqYouliang NUMERIC(19,4),
    HuanCarYoubiao NUMERIC(19,4),
    HuanCarDate TIMESTAMP,
    HuanCarMan VARCHAR(30),
    HuanCarNote TEXT,
    CheshunInfo TEXT,
    UsCarDay INTEGER,
    UsCarHour INTEGER,
    UsCarMinute INTEGER,
    ChaoqiMoney @MONEY@,
    ZujinSJMoneys @MONEY@,
    CheshunMoney @MONEY@,
    QingjieMoney @MONEY@,
    YoufeeMoney @MONEY@,
    ZhushuMoney @MONEY@,
    OnterMoney @MONEY@,
    ZhekouMoney @MONEY@,
    SumMoneys @MONEY@,
    SumShoukMoney @MONEY@,
    SumQKMoney @MONEY@,
    LastShouMoney @MONEY@,
    CBSumMoney @MONEY@,
    JiesuanDate TIMESTAMP,
    JiesuanMan VARCHAR(30),
    JiesuanNote TEXT,
    YTYajinMoney @MONEY@,
    SyYajinMoney @MONEY@,
    LastYajinMoney @MONEY@,
    YYTuiyajinDate DATE,
    TuiyaDate TIMESTAMP,
    TuiyaMan VARCHAR(30),
    TuiyaNote TEXT,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    CheckMan VARCHAR(30),
    CheckDate TIMESTAMP,
    EndHuifangDate TIMESTAMP,
    EndHuifangMan VARCHAR(30),
    HuifangEnd VARCHAR(20),
    YewuHuifangResult VARCHAR(20),
    -- Row version: every change of the order adds 1, so a window that saves
    -- what it loaded earlier is refused instead of overwriting.
    RowVer INTEGER NOT NULL DEFAULT 0
);

CREATE UNIQUE INDEX UX_CarRepInfo_CarCode ON CarRepInfo (CarCode);

CREATE INDEX IX_CarRepInfo_CarDate ON CarRepInfo (CarDate);

CREATE INDEX IX_CarRepInfo_Customer ON CarRepInfo (CustomCode, CarDate);

CREATE INDEX IX_CarRepInfo_Plate ON CarRepInfo (CarCPH, CarDate);

CREATE INDEX IX_CarRepInfo_Depart ON CarRepInfo (DepartID, CarDate);

CREATE INDEX IX_CarRepInfo_Open ON CarRepInfo (FixType, HuanCarDate);

CREATE INDEX IX_CarRepInfo_CarEndDate ON CarRepInfo (CarEndDate);

CREATE INDEX IX_CarRepInfo_JiesuanDate ON CarRepInfo (JiesuanDate);

CREATE INDEX IX_CarRepInfo_HuanCarDate ON CarRepInfo (HuanCarDate);

CREATE INDEX IX_CarRepInfo_EndHuifangDate ON CarRepInfo (EndHuifangDate);

CREATE INDEX IX_CarRepInfo_YdCarCode ON CarRepInfo (YdCarCode);

CREATE INDEX IX_CarRepInfo_InputMan ON CarRepInfo (InputMan);

CREATE INDEX IX_CarRepInfo_YewuMan ON CarRepInfo (YewuMan);

CREATE INDEX IX_CarRepInfo_YewuMan2 ON CarRepInfo (YewuMan2);

CREATE INDEX IX_CarRepInfo_NextSKDate ON CarRepInfo (NextSKDate);

-- Change log (SFlag 0, written by the system) and tracking notes (SFlag 1) of rental orders
--. Also receives the notes of the rental query's batch actions, which
-- addresses to FixRepInfo_Change (one table chosen, see the schema notes).
CREATE TABLE CarRepInfo_Change (
    CjRecnum @ID@,
    FixNum INTEGER NOT NULL,
    SFlag @FLAG@,
    ZDman VARCHAR(30),
    ZDdate TIMESTAMP DEFAULT @NOW@,
    GenTite VARCHAR(50),
    Notes TEXT,
    PcName VARCHAR(64),
    EndEditDate TIMESTAMP
);

CREATE INDEX IX_CarRepInfo_Change_Order ON CarRepInfo_Change (FixNum, SFlag);

-- Pictures of rental orders (Flag 0), vehicles (Flag 1) and customers (Flag 2), FixNum is the
-- owner's key: FixNum of the order, Recnum of the vehicle, CustomID of the customer.
-- The rental query's batch picture deletion works on this table too.
CREATE TABLE ImgDataInfo (
    ImgRecNum @ID@,
    FixNum INTEGER NOT NULL,
    Flag @FLAG@,
    PrcImge @BLOB@
);

CREATE INDEX IX_ImgDataInfo_Owner ON ImgDataInfo (FixNum, Flag);

CREATE INDEX IX_CarRepInfo_MobilePhone ON CarRepInfo (MobilePhone);

CREATE INDEX IX_CarRepInfo_PlateOpen ON CarRepInfo (CarCPH, FixType, HuanCarDate);

-- Orders still out by their end in force: the status board finds the few that reach into its days.
CREATE INDEX IX_CarRepInfo_OpenEnd ON CarRepInfo (HuanCarDate, (CASE WHEN XuzuDate IS NOT NULL THEN XuzuEndDate ELSE CarEndDate END))
    WHERE HuanCarDate IS NULL;

-- The staff and store statistics read a range of each of these dates.
CREATE INDEX IX_CarRepInfo_PrintDate ON CarRepInfo (PrintDate);

CREATE INDEX IX_CarRepInfo_CheckDate ON CarRepInfo (CheckDate);

CREATE INDEX IX_CarRepInfo_TuiyaDate ON CarRepInfo (TuiyaDate);
-- Quick-locate of an order by its number, which ignores case
CREATE INDEX IX_CarRepInfo_CarCode_Lower ON CarRepInfo (LOWER(CarCode));
