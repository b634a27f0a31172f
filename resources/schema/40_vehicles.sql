-- Vandrel schema, area: vehicles

-- Vehicles, CarCPH (plate) is the key of a vehicle in every other table
CREATE TABLE CarListInfo (
    Recnum @ID@,
    CarCPH VARCHAR(30) NOT NULL,
    CarName VARCHAR(100),
    CarType INTEGER,
    CarYanse VARCHAR(30),
    RanyouType INTEGER,
    DepartID INTEGER,
    CarPmtype VARCHAR(100),
    ZuoweiNumber INTEGER,
    CarPailiang VARCHAR(30),
    FadongCode VARCHAR(50),
    ChejiaCode VARCHAR(50),
    BuyPrice @MONEY@,
    BuyDate DATE,
    InPutDate DATE,
    NextBaoyangDate DATE,
    CarAdder VARCHAR(100),
    GpsHttp VARCHAR(255),
    CarNotes TEXT,
    YajinMoneys @MONEY@,
    DuanzuMoneys @MONEY@,
    CarNumPrice @MONEY@,
    CarHourPrice @MONEY@,
    HourBegin INTEGER,
    HourCaoPrice @MONEY@,
    CarMinPrice @MONEY@,
    MinBegin INTEGER,
    MinCaoPrice @MONEY@,
    ZCzuMoneys @MONEY@,
    CangzuMoneys @MONEY@,
    DayMaxLichen NUMERIC(19,4),
    ChaoliPrice @MONEY@,
    InputMan VARCHAR(30),
    CarFlag @FLAG@,
    ChuliFlag INTEGER,
    ChuliDepartID INTEGER,
    ChuliMan VARCHAR(30),
    ChuliName VARCHAR(100),
    ChuliMoneys @MONEY@,
    ChuliDate DATE,
    ChuliNote TEXT,
    HFMan VARCHAR(30),
    HFDate TIMESTAMP,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    ClientID INTEGER,
    JsyMan VARCHAR(30),
    GuakaoFlag @FLAG@
);

-- A plate is one vehicle whatever its spaces at the ends or its letter case.
CREATE UNIQUE INDEX UX_CarListInfo_CarCPH ON CarListInfo (UPPER(TRIM(CarCPH)));

CREATE INDEX IX_CarListInfo_Plate ON CarListInfo (CarCPH);

CREATE INDEX IX_CarListInfo_Depart ON CarListInfo (DepartID);

CREATE INDEX IX_CarListInfo_NextBaoyang ON CarListInfo (NextBaoyangDate);

CREATE INDEX IX_CarListInfo_ChuliDate ON CarListInfo (ChuliDate);

-- Vehicle documents: DanjuType 0 internal use, 3 maintenance, 4 charging,
-- DanjuFlag bit 1 printed, bit 2 audited
CREATE TABLE CarFuzhuInfo (
    Recnum @ID@,
    DanjuType INTEGER NOT NULL,
    Danhao VARCHAR(40),
    DanDate TIMESTAMP NOT NULL,
    CarCPH VARCHAR(30) NOT NULL,
    DanLianxiName VARCHAR(100),
    DanLianxiAdder VARCHAR(200),
    DanLianxiTel VARCHAR(50),
    RanyouType INTEGER,
    InfoCode VARCHAR(50),
    DanjuName TEXT,
    DanjuName2 TEXT,
    BeginDate TIMESTAMP,
    EndDate DATE,
    NextDate DATE,
    DanPrice @MONEY@,
    DanPrice2 @MONEY@,
    DanPrice3 @MONEY@,
    DanPrice4 @MONEY@,
    DanNumber NUMERIC(19,4),
    DanMoney @MONEY@,
    DepartID INTEGER,
    JsMan VARCHAR(30),
    InputMan VARCHAR(30),
    InPutDate TIMESTAMP NOT NULL DEFAULT @NOW@,
    DanjuFlag @FLAG@,
    PrintNum INTEGER NOT NULL DEFAULT 0,
    PrintMan VARCHAR(30),
    PrintDate TIMESTAMP,
    CheckMan VARCHAR(30),
    CheckDate TIMESTAMP,
    Notes TEXT
);

CREATE UNIQUE INDEX UX_CarFuzhuInfo_Danhao ON CarFuzhuInfo (Danhao);

CREATE INDEX IX_CarFuzhuInfo_Car ON CarFuzhuInfo (CarCPH, DanjuType);

CREATE INDEX IX_CarFuzhuInfo_TypeDate ON CarFuzhuInfo (DanjuType, DanDate);

CREATE INDEX IX_CarFuzhuInfo_BeginDate ON CarFuzhuInfo (BeginDate);

CREATE INDEX IX_CarFuzhuInfo_Depart ON CarFuzhuInfo (DepartID);

-- Unfinished documents by kind and vehicle: the repairs under way and internal uses, read without the table.
CREATE INDEX IX_CarFuzhuInfo_Open ON CarFuzhuInfo (DanjuType, EndDate, CarCPH, BeginDate);

-- The decision reports read a range of each of these dates.
CREATE INDEX IX_CarFuzhuInfo_DanDate ON CarFuzhuInfo (DanDate);

CREATE INDEX IX_CarFuzhuInfo_PrintDate ON CarFuzhuInfo (PrintDate);

CREATE INDEX IX_CarFuzhuInfo_CheckDate ON CarFuzhuInfo (CheckDate);
