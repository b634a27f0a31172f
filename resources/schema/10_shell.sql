-- Vandrel schema, area: application shell, administration and basic settings
-- Type macros (identity, money, flag, blob, now) are expanded per engine by the loader.
-- Every statement ends with a semicolon at the end of a line, comments never do.

-- Schema version (one row, inserted by the loader)
CREATE TABLE SchemaVersion (
    Version INTEGER NOT NULL PRIMARY KEY
);

-- System parameters, read by number with GetSysParam
CREATE TABLE Sysbase (
    SysID INTEGER NOT NULL PRIMARY KEY,
    Name VARCHAR(100),
    ValueInt INTEGER NOT NULL DEFAULT 0,
    Note VARCHAR(200)
);

-- Document serial numbers, advanced by NewDanCode
CREATE TABLE SetXuhaoNo (
    XuNo INTEGER NOT NULL PRIMARY KEY,
    XuName VARCHAR(18),
    Flag @FLAG@,
    Qianzui VARCHAR(10),
    CurrNo BIGINT NOT NULL DEFAULT 0,
    MinNo BIGINT,
    MaxNo BIGINT
);

-- Data dictionary categories and values
CREATE TABLE SBItem (
    ItemID INTEGER NOT NULL PRIMARY KEY,
    ItemName VARCHAR(50) NOT NULL
);

CREATE TABLE SBItemValue (
    ItemID INTEGER NOT NULL,
    ValueOrder INTEGER NOT NULL,
    SBValues VARCHAR(100) NOT NULL,
    ValueFlags @FLAG@,
    PRIMARY KEY (ItemID, ValueOrder)
);

CREATE UNIQUE INDEX UX_SBItemValue_Text ON SBItemValue (ItemID, SBValues);

-- System settings record, one row with Infocode = 1
CREATE TABLE SysSetInfo (
    Infocode INTEGER NOT NULL PRIMARY KEY,
    SoftName VARCHAR(50),
    SoftVision VARCHAR(20),
    DatabaseDate VARCHAR(30),
    UserNo VARCHAR(50),
    ZZIIRG VARCHAR(255),
    DefCode VARCHAR(255),
    Bcode VARCHAR(100),
    TonggaoInfo TEXT,
    Yjtsflag @FLAG@,
    GpsCode VARCHAR(255),
    GpsType @FLAG@,
    GpsuserName VARCHAR(50),
    GpsPwr VARCHAR(255),
    DayFlag @FLAG@,
    Day1 INTEGER,
    Day2 INTEGER,
    PenFen1 @MONEY@,
    PenFen2 @MONEY@,
    PenFen3 @MONEY@,
    PenFen4 @MONEY@,
    PenFen5 @MONEY@,
    HfFee1 @MONEY@,
    HfFee2 @MONEY@,
    HfFee3 @MONEY@,
    HfFee4 @MONEY@,
    HfFee5 @MONEY@,
    JiFen NUMERIC(19,4),
    Cliaogs NUMERIC(19,4),
    Fuweigs NUMERIC(19,4),
    XS1 NUMERIC(19,4),
    XS2 NUMERIC(19,4),
    XS3 NUMERIC(19,4),
    XS4 NUMERIC(19,4),
    DxCode VARCHAR(50),
    DxPwr VARCHAR(255),
    DxQianzui VARCHAR(50),
    DxHouzui VARCHAR(50),
    Dxqiyong @FLAG@,
    Dxshengyu INTEGER NOT NULL DEFAULT 500,
    YuyueDx TEXT,
    YuyueQxoDx TEXT,
    ZulinUserDx TEXT,
    ZulinSjDx TEXT,
    ZulinJieSDx TEXT,
    ZulinKehuDx TEXT,
    ZulinJifenDx TEXT,
    ZulinTixianDx TEXT,
    ZulinPensonDx TEXT,
    GuakaoYewuDx TEXT,
    GuakaoJiesuanDx TEXT
);

-- Company information, the row with userID = 9999
CREATE TABLE sysinfo (
    userID INTEGER NOT NULL PRIMARY KEY,
    SoftName VARCHAR(50),
    COMname VARCHAR(80),
    LXpen VARCHAR(50),
    tel VARCHAR(50),
    adder VARCHAR(80),
    CZnum VARCHAR(20),
    YBnum VARCHAR(6),
    Email VARCHAR(50),
    ZYinfo VARCHAR(50)
);

-- Region tree
CREATE TABLE Diqu (
    AddID @ID@,
    AddCode VARCHAR(30),
    AddName VARCHAR(100) NOT NULL,
    ParentID INTEGER,
    Paths VARCHAR(255)
);

CREATE INDEX IX_Diqu_ParentID ON Diqu (ParentID);

-- Operators, pwd holds an Argon2id hash string (crypto_pwhash_str)
CREATE TABLE Z_sys_user (
    C_userid VARCHAR(30) NOT NULL PRIMARY KEY,
    C_username VARCHAR(50) NOT NULL,
    pwd VARCHAR(255),
    C_deptid INTEGER
);

-- Operation log, dt_date is filled by the database
CREATE TABLE z_sys_log (
    i_id @ID@,
    dt_date TIMESTAMP NOT NULL DEFAULT @NOW@,
    c_userid VARCHAR(30),
    c_menu VARCHAR(100),
    c_remarks TEXT,
    c_yylb VARCHAR(50) DEFAULT ''
);

CREATE INDEX IX_z_sys_log_Date ON z_sys_log (dt_date);

CREATE INDEX IX_z_sys_log_User ON z_sys_log (c_userid, dt_date);

CREATE INDEX IX_z_sys_log_Yylb ON z_sys_log (c_yylb);

-- Catalogue of rights, a tree
CREATE TABLE PowerQX (
    PowerId INTEGER NOT NULL PRIMARY KEY,
    PowerName VARCHAR(100) NOT NULL,
    ParentPowerID INTEGER,
    Paths VARCHAR(255),
    PowerFlag @FLAG@
);

CREATE INDEX IX_PowerQX_Parent ON PowerQX (ParentPowerID);

-- Granted rights, one row per operator and right
CREATE TABLE UserPower (
    UserId VARCHAR(30) NOT NULL,
    PowerId INTEGER NOT NULL,
    PRIMARY KEY (UserId, PowerId)
);

CREATE INDEX IX_UserPower_PowerId ON UserPower (PowerId);

-- Data scope: Typeflag 0 = operator C_code may see DepartID,
-- Typeflag 1 = voucher C_code may be used in store DepartID
CREATE TABLE DataGuanxia (
    C_code VARCHAR(60) NOT NULL,
    DepartID INTEGER NOT NULL,
    Typeflag @FLAG@,
    PRIMARY KEY (C_code, Typeflag, DepartID)
);

CREATE INDEX IX_DataGuanxia_Depart ON DataGuanxia (DepartID);

-- Terminals allowed to run the system
CREATE TABLE UserSysOk (
    SyRecnum @ID@,
    Zhongduan VARCHAR(64) NOT NULL,
    IP VARCHAR(40),
    UserList VARCHAR(40),
    Notes VARCHAR(100)
);

CREATE UNIQUE INDEX UX_UserSysOk_Zhongduan ON UserSysOk (Zhongduan);

-- Feedback sent from the help menu
CREATE TABLE UserFeedback (
    FeedbackID @ID@,
    ClientName VARCHAR(80),
    Lianxiren VARCHAR(50),
    TelePhone VARCHAR(50),
    QQ VARCHAR(20),
    Notes TEXT,
    InputMan VARCHAR(30),
    InputDate TIMESTAMP NOT NULL DEFAULT @NOW@
);

-- Report templates
CREATE TABLE ReportSet (
    ReportName VARCHAR(100) NOT NULL PRIMARY KEY,
    ReportGao NUMERIC(9,2),
    EditDate TIMESTAMP,
    PxFlag INTEGER
);

-- Spreadsheet import mapping, LField names the target column (implementer's choice)
CREATE TABLE ExcelInsertList (
    LRecnum @ID@,
    TableName VARCHAR(50) NOT NULL,
    PX INTEGER NOT NULL DEFAULT 0,
    LCaption VARCHAR(100) NOT NULL,
    LField VARCHAR(50),
    LExcel VARCHAR(10),
    msgflag @FLAG@,
    LType @FLAG@,
    LNote VARCHAR(255),
    ZDCodeFlag @FLAG@
);

CREATE INDEX IX_ExcelInsertList_Table ON ExcelInsertList (TableName, PX);

-- Parameter-list categories, TypeFlag 2 = cash, 3 = bank categories
CREATE TABLE CanshuMulu (
    TypeID @ID@,
    TypeName VARCHAR(100) NOT NULL,
    ParentID INTEGER NOT NULL DEFAULT 0,
    Paths VARCHAR(255),
    TypeFlag @FLAG@
);

-- Parameter-list rows: KemuFlag 0 colour, 1 size, 2 cash account, 3 bank account
CREATE TABLE CanshuInit (
    KemuID @ID@,
    KemuCode VARCHAR(30) NOT NULL,
    KemuName VARCHAR(100) NOT NULL,
    KemuFlag INTEGER NOT NULL,
    TypeID INTEGER,
    Notes VARCHAR(255),
    InitMoney @MONEY@
);

CREATE UNIQUE INDEX UX_CanshuInit_Code ON CanshuInit (KemuFlag, KemuCode);

CREATE UNIQUE INDEX UX_CanshuInit_Name ON CanshuInit (KemuFlag, KemuName);

CREATE INDEX IX_CanshuInit_TypeID ON CanshuInit (TypeID);
