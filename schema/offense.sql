-- Offense records: incident reports with their charges, persons, property
-- and vehicles. Detail rows carry the offense number of their report.

-- Codes the counting rules read as numbers (location, status, category,
-- lighting, clearance type) are kept as text, 10 characters.
CREATE TABLE Offense (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    OffenseNo varchar(15) NOT NULL,
    Rep_Date date,
    Rep_Time varchar(5),
    ClearDate date,
    ClearanceType varchar(10),
    LCleared bit,
    NumOfClearances int,
    Clear_AJ varchar(1),
    LocationType varchar(10),
    LocationStatus varchar(10),
    LocationCategory varchar(10),
    LightingCond varchar(10),
    EntryM_01 bit,
    EntryM_02 bit,
    EntryM_04 bit,
    OC_NoPrim int,
    OffDesc varchar(100),
    Weapon_01 bit,
    Weapon_02 bit,
    Weapon_03 bit,
    Weapon_04 bit,
    OC_County varchar(50),
    OC_Zone varchar(4),
    OC_DistGrd varchar(4)
);
CREATE UNIQUE INDEX Offense_OffenseNo ON Offense (OffenseNo);
CREATE INDEX Offense_Rep_Date ON Offense (Rep_Date);
CREATE INDEX Offense_ClearDate ON Offense (ClearDate);

-- Charges. UCRType is the CodeID of a CFG.CfgUcrNibrsChoices row. Detail
-- tables are indexed in the order the summary runs read them.
CREATE TABLE OFF_AFSS (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    OffenseNo varchar(15) NOT NULL,
    FSN varchar(20),
    GOC varchar(2),
    HC bit,
    UCRType int,
    counts int,
    DV bit
);
CREATE INDEX OFF_AFSS_OffenseNo ON OFF_AFSS (OffenseNo, UNIQUEKEY);

-- Persons: victims, witnesses, suspects.
CREATE TABLE OFF_Per (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    OffenseNo varchar(15) NOT NULL,
    code varchar(2),
    vicstat varchar(2),
    VicRelToOff varchar(4),
    LNAME varchar(30),
    FNAME varchar(30)
);
CREATE INDEX OFF_Per_OffenseNo ON OFF_Per (OffenseNo, UNIQUEKEY);

-- Property. FK_PropertyType is the UniqueKey of a CFG.CfgPropertyType row.
CREATE TABLE OFF_Prp (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    OffenseNo varchar(15) NOT NULL,
    Value money,
    Code varchar(1),
    Recovered bit,
    ValRecover money,
    FK_PropertyType varchar(22)
);
CREATE INDEX OFF_Prp_OffenseNo ON OFF_Prp (OffenseNo, UNIQUEKEY);

-- Vehicles. Value in whole dollars.
CREATE TABLE OFF_Veh (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    OffenseNo varchar(15) NOT NULL,
    Value int,
    Code2 varchar(2),
    Recvrdcode varchar(2),
    Recovered bit,
    ValRecover money,
    FK_PropertyType varchar(22)
);
CREATE INDEX OFF_Veh_OffenseNo ON OFF_Veh (OffenseNo, UNIQUEKEY);
