-- UCR store: report headers, report lines, messages, validation listings,
-- and the state configuration tables that define the lines of a report.

-- Report header.
CREATE TABLE UCR (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    UcrReportNo varchar(14) NOT NULL,
    ReportType varchar(75),
    ReportTime datetime,
    Agency varchar(4),
    AgencyORI varchar(9),
    DateFrom datetime,
    DateTo datetime,
    UserName varchar(10),
    PreparedBy varchar(25),
    Telephone varchar(10),
    ReportCompleted datetime,
    AgencyFull varchar(50)
);
CREATE UNIQUE INDEX UCR_UcrReportNo ON UCR (UcrReportNo);
CREATE INDEX UCR_ReportTime ON UCR (ReportTime);

-- Offense lines, one per URCfgOff row.
CREATE TABLE UCROff (
    UcrReportNo varchar(14) NOT NULL,
    Offense_Type int,
    Total_No_Offenses int,
    Clear_by_Arrests int,
    Clear_by_Exception int,
    Clear_for_Adult int,
    Clear_for_Juvenile int,
    Total_Prop_Value int,
    DV_Offenses int,
    DV_Arrests int,
    DV_Spouse int,
    DV_Parent int,
    DV_Child int,
    DV_Sibling int,
    DV_Other_Family int,
    DV_Cohabitant int,
    DV_Other int,
    Firearm int,
    Knife int,
    OtherWeapon int,
    Hands int,
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    Clear_By_Unfounded int
);
CREATE INDEX UCROff_UcrReportNo ON UCROff (UcrReportNo);

-- Property lines, one per URCfgPrp row. Description: 100 characters, as the
-- configuration descriptions.
CREATE TABLE UCRPrp (
    UcrReportNo varchar(14) NOT NULL,
    Property_Type int,
    Description varchar(100),
    Stolen_Value int,
    Recovered_Value int,
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY
);
CREATE INDEX UCRPrp_UcrReportNo ON UCRPrp (UcrReportNo);

-- Vehicle recoveries, one row per offense report.
CREATE TABLE UCRVeh (
    UcrReportNo varchar(14) NOT NULL,
    Stolen_Local_Recovrd_Local int,
    Stolen_Local_Recovrd_Other int,
    Stolen_Other_Recovrd_Local int,
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY
);
CREATE INDEX UCRVeh_UcrReportNo ON UCRVeh (UcrReportNo);

-- Arson lines, one per UcrCfgArson row.
CREATE TABLE UCRArson (
    UcrReportNo varchar(14) NOT NULL,
    Location_Type int,
    Total_Inhabited int,
    Total_Abandoned int,
    Attempted int,
    Total_Dollar_Loss int,
    Adult_Cleared int,
    Juvenile_Cleared int,
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    Total_Offenses int,
    Total_Unfounded int
);
CREATE INDEX UCRArson_UcrReportNo ON UCRArson (UcrReportNo);

-- Arrest lines, one per URCfgArr row.
CREATE TABLE UCRArr (
    UcrReportNo varchar(14) NOT NULL,
    Arrest_Type smallint,
    Description varchar(100),
    Total_Arrested int,
    Juvenile_Male int,
    Juvenile_Female int,
    Adult_Male int,
    Adult_Female int,
    Race_White int,
    Race_Black int,
    Race_Indian int,
    Race_Oriental int,
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY
);
CREATE INDEX UCRArr_UcrReportNo ON UCRArr (UcrReportNo);

-- Messages found while a report was built. Error: 255 characters, room for
-- the record number, ": " and the longest message with an offense description.
CREATE TABLE UCRError (
    UcrReportNo varchar(14) NOT NULL,
    Error varchar(255),
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY
);
CREATE INDEX UCRError_UcrReportNo ON UCRError (UcrReportNo);

-- Offense validation listing. Sizes chosen: OffNo as Offense.OffenseNo,
-- Description 255 (category, description and relationship list), Weapon 15,
-- AJ 1, Clearance 15. DateRep holds the offense's report date.
CREATE TABLE UCRVal (
    UcrReportNo varchar(14) NOT NULL,
    OffNo varchar(15),
    Value int,
    Description varchar(255),
    Weapon varchar(15),
    DateRep date,
    ClearDate datetime,
    AJ varchar(1),
    Clearance varchar(15),
    Count int,
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY
);
CREATE INDEX UCRVal_UcrReportNo ON UCRVal (UcrReportNo);

-- State configuration: the lines of a report. Only the rows of the running
-- state (State = 'FL') are read. Descriptions: 100 characters.
CREATE TABLE URCfgOff (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    Offense_Type int NOT NULL,
    Description varchar(100),
    State varchar(2) NOT NULL
);
CREATE UNIQUE INDEX URCfgOff_State_Offense_Type ON URCfgOff (State, Offense_Type);

CREATE TABLE URCfgPrp (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    Property_Type int NOT NULL,
    Description varchar(100),
    State varchar(2) NOT NULL
);
CREATE UNIQUE INDEX URCfgPrp_State_Property_Type ON URCfgPrp (State, Property_Type);

CREATE TABLE URCfgArr (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    Arrest_Type smallint NOT NULL,
    Description varchar(100),
    State varchar(2) NOT NULL
);
CREATE UNIQUE INDEX URCfgArr_State_Arrest_Type ON URCfgArr (State, Arrest_Type);

CREATE TABLE UcrCfgArson (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    Location_Type int NOT NULL,
    Location varchar(100),
    State varchar(2) NOT NULL
);
CREATE UNIQUE INDEX UcrCfgArson_State_Location_Type ON UcrCfgArson (State, Location_Type);
