-- Vandrel schema, area: enterprise and staff

-- Departments (stores), a tree
CREATE TABLE Department (
    DepartID @ID@,
    DepartCode VARCHAR(30),
    DepartName VARCHAR(100) NOT NULL,
    PersonFZR VARCHAR(50),
    Telephone VARCHAR(50),
    DepartFlag @FLAG@,
    ParentID INTEGER,
    Paths VARCHAR(255)
);

CREATE UNIQUE INDEX UX_Department_Code ON Department (DepartCode);

CREATE INDEX IX_Department_Parent ON Department (ParentID);

-- Staff records, C_code is also the operator id (Z_sys_user.C_userid)
CREATE TABLE DepartPeson (
    C_code VARCHAR(30) NOT NULL PRIMARY KEY,
    C_name VARCHAR(50) NOT NULL,
    DepartID INTEGER,
    C_sex VARCHAR(4),
    nl INTEGER,
    DT_birthday DATE,
    jiguan VARCHAR(100),
    C_sfnumber VARCHAR(30),
    C_addtel VARCHAR(50),
    qtdianhua VARCHAR(50),
    C_commail VARCHAR(100),
    C_comyb VARCHAR(10),
    QQ VARCHAR(30),
    weixin VARCHAR(50),
    Xueli VARCHAR(30),
    beyexuexiao VARCHAR(100),
    C_adder VARCHAR(200),
    C_duty INTEGER,
    C_dutyS INTEGER,
    OnWorkDate DATE,
    OffWorkDate DATE,
    BasicSalary @MONEY@,
    OntherM @MONEY@,
    ywtc @MONEY@,
    C_sremark TEXT,
    I_signed INTEGER NOT NULL DEFAULT 1,
    UserClass @FLAG@,
    FlagInt @FLAG@,
    TichengFlag @FLAG@,
    JszCode VARCHAR(50),
    ShijiJialin VARCHAR(20),
    linzhengrq DATE,
    daoqirq DATE,
    zhunjiachexing VARCHAR(20),
    fazhengjiguan VARCHAR(100),
    jianshiqingk VARCHAR(255),
    Jiashiticheng @MONEY@,
    DayMoney @MONEY@,
    msgflag @FLAG@
);

CREATE INDEX IX_DepartPeson_Depart ON DepartPeson (DepartID);

CREATE INDEX IX_DepartPeson_Name ON DepartPeson (C_name);

-- Pay rows, one per person and pay month, written by P_ZulinRepCalGs
CREATE TABLE FixRepGs (
    RepGsNum @ID@,
    GzYear INTEGER NOT NULL,
    GzMonth INTEGER NOT NULL,
    C_code VARCHAR(30) NOT NULL,
    YeNumber NUMERIC(19,4),
    HfOKNumber INTEGER,
    HfNoNumber INTEGER,
    TsNumber INTEGER,
    YewuTc @MONEY@,
    HfOKTc @MONEY@,
    HfNoKk @MONEY@,
    TousuKk @MONEY@,
    SumTc @MONEY@,
    InitGz @MONEY@,
    OntherGz @MONEY@,
    SumGs @MONEY@,
    InputMan VARCHAR(30),
    Inputdate TIMESTAMP NOT NULL DEFAULT @NOW@,
    Notes TEXT
);

CREATE UNIQUE INDEX UX_FixRepGs_Month ON FixRepGs (GzYear, GzMonth, C_code);

CREATE INDEX IX_FixRepGs_Code ON FixRepGs (C_code);

-- Reward and penalty lines of the commission calculation
CREATE TABLE FixRepGs_Detail (
    Recnum @ID@,
    GzYear INTEGER,
    GzMonth INTEGER,
    C_code VARCHAR(30) NOT NULL,
    FixCode VARCHAR(40),
    DanjuDate TIMESTAMP,
    JCtype INTEGER,
    JCFee @MONEY@,
    InputMan VARCHAR(30),
    Inputdate TIMESTAMP NOT NULL DEFAULT @NOW@,
    Note TEXT
);

CREATE INDEX IX_FixRepGs_Detail_Code ON FixRepGs_Detail (C_code, DanjuDate);

CREATE INDEX IX_FixRepGs_Detail_Date ON FixRepGs_Detail (DanjuDate);

CREATE INDEX IX_FixRepGs_Detail_Month ON FixRepGs_Detail (GzYear, GzMonth);

-- Work plans
CREATE TABLE Workplan (
    Recnum @ID@,
    JihuaCode VARCHAR(40),
    PlanDate TIMESTAMP NOT NULL,
    JihuaType INTEGER,
    MailTile TEXT,
    BeginDate TIMESTAMP,
    EndDate TIMESTAMP,
    DepartID INTEGER,
    ZherenMan VARCHAR(30),
    Notes TEXT,
    InputMan VARCHAR(30),
    ResultFlag INTEGER,
    ResultNote TEXT,
    SjWanchengDate DATE,
    DanjuFlag @FLAG@,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    CheckMan VARCHAR(30),
    CheckDate TIMESTAMP
);

CREATE UNIQUE INDEX UX_Workplan_Code ON Workplan (JihuaCode);

CREATE INDEX IX_Workplan_Date ON Workplan (PlanDate);

CREATE INDEX IX_Workplan_Depart ON Workplan (DepartID);

CREATE INDEX IX_Workplan_Zheren ON Workplan (ZherenMan);

-- Overtime and leave records
CREATE TABLE WorkKaohe (
    Recnum @ID@,
    Danhao VARCHAR(40),
    InoutType @FLAG@,
    DanDate TIMESTAMP NOT NULL,
    WorkDayType INTEGER,
    WorkTimeDuan INTEGER,
    DepartID INTEGER,
    C_code VARCHAR(30),
    BeginDate TIMESTAMP,
    EndDate TIMESTAMP,
    HourAmount @MONEY@,
    BuZhuMoneys @MONEY@,
    KouMoneys @MONEY@,
    Notes TEXT,
    InputMan VARCHAR(30),
    DanjuFlag @FLAG@,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    CheckMan VARCHAR(30),
    CheckDate TIMESTAMP
);

CREATE UNIQUE INDEX UX_WorkKaohe_Code ON WorkKaohe (Danhao);

CREATE INDEX IX_WorkKaohe_Date ON WorkKaohe (DanDate);

CREATE INDEX IX_WorkKaohe_Person ON WorkKaohe (C_code, DanDate);

CREATE INDEX IX_WorkKaohe_Depart ON WorkKaohe (DepartID);
