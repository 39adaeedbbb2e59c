-- Configuration database: agencies, states and counties, shared settings,
-- lookup tables and the UCR choice and property-type tables.

-- Agencies. [PRIMARY] is 1 for the installation's own agency.
-- StateOfCFGStatesFKey is the UniqueKey of the agency's CFGStates row.
CREATE TABLE CFGAGNCY (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    ORG varchar(50),
    ORG_ABBREV varchar(4) NOT NULL,
    ORG_COUNTY varchar(50),
    ORG_STATE varchar(30),
    ORG_STATEA varchar(2),
    ORG_HEAD varchar(50),
    ORG_TITLE varchar(50),
    ORG_ADD varchar(50),
    ORG_CITY varchar(30),
    ORG_ZIP varchar(10),
    ORG_MADD varchar(50),
    ORG_MCITY varchar(30),
    ORG_MSTATE varchar(2),
    ORG_MZIP varchar(10),
    ORG_PHONE varchar(14),
    ORI varchar(9),
    Pop_Served int,
    [PRIMARY] bit,
    ServerKey varchar(22),
    StateOfCFGStatesFKey varchar(22)
);
CREATE UNIQUE INDEX CFGAGNCY_ORG_ABBREV ON CFGAGNCY (ORG_ABBREV);

CREATE TABLE CFGStates (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    StateAbbrev varchar(2) NOT NULL,
    State varchar(30)
);
CREATE UNIQUE INDEX CFGStates_StateAbbrev ON CFGStates (StateAbbrev);

-- Counties by state abbreviation.
CREATE TABLE CfgStateCounty (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    State varchar(2) NOT NULL,
    County varchar(50) NOT NULL
);
CREATE UNIQUE INDEX CfgStateCounty_State_County ON CfgStateCounty (State, County);

-- Settings shared by every workstation.
CREATE TABLE SHAREDINI (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    VariableGroup varchar(30) NOT NULL,
    VariableId varchar(30) NOT NULL,
    VariableValue varchar(255)
);
CREATE UNIQUE INDEX SHAREDINI_VariableGroup_VariableId ON SHAREDINI (VariableGroup, VariableId);

-- Agency logos. AGENCY is the UNIQUEKEY of the CFGAGNCY row. The portable
-- column types have no binary type: AgencyLogo holds the JPEG base64-encoded.
CREATE TABLE CFGLOGO (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    AGENCY varchar(22),
    Description varchar(50),
    AgencyLogo varchar(8000)
);
CREATE INDEX CFGLOGO_AGENCY ON CFGLOGO (AGENCY);

-- Default telephone area code (first row).
CREATE TABLE AREACODE (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    AREACODE varchar(3)
);

CREATE TABLE CfgCourtTypes (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    CourtDesc varchar(50),
    CourtCode varchar(10),
    Include bit
);

-- Units of an agency.
CREATE TABLE CFGUNIT (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    ORG_UNIT varchar(10),
    GEO_PRIMARY_AREA varchar(4),
    ORG_ABBREV varchar(4),
    ARCHIVE bit
);

-- Divisions; EMPMAST.DIVISION holds the UNIQUEKEY of one.
CREATE TABLE CFGDivisions (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    DIVISION varchar(50)
);

-- Local property types.
CREATE TABLE CfgPropertyType (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    Description varchar(50),
    Include bit,
    Vehicle bit,
    IncludePawnPurge bit,
    Firearm bit,
    LastModified datetime,
    ModifiedBy varchar(15)
);

-- Property types of a UCR system; ReportingCode is the property line.
CREATE TABLE CfgUCRPropertyType (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    FK_UCRSystem varchar(22),
    ReportingCode int,
    Description varchar(50)
);
CREATE INDEX CfgUCRPropertyType_FK_UCRSystem ON CfgUCRPropertyType (FK_UCRSystem);

-- Local property type to UCR property type, per UCR system.
CREATE TABLE CfgUCRPropertyTypeMap (
    UniqueKey varchar(22) NOT NULL PRIMARY KEY,
    FK_PropertyType varchar(22),
    FK_UCRSystem varchar(22),
    FK_UCRPropertyType varchar(22)
);
CREATE INDEX CfgUCRPropertyTypeMap_FK_PropertyType ON CfgUCRPropertyTypeMap (FK_PropertyType);

-- UCR types a charge can carry. CodeID is the charge's UCRType; Hiearchy is
-- the UCR offense code, lower being more serious.
CREATE TABLE CfgUcrNibrsChoices (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    CodeID int NOT NULL,
    Code varchar(4),
    Description varchar(60),
    Hiearchy int,
    State varchar(2)
);
CREATE INDEX CfgUcrNibrsChoices_CodeID ON CfgUcrNibrsChoices (CodeID);

-- Next numbers handed out by qmsp_GetNextNumber: per number type, agency
-- and server key, the number the next call returns. Its trailing digits
-- are counted up after each call.
CREATE TABLE CfgNextNumber (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    TYPE varchar(3) NOT NULL,
    Agency varchar(4) NOT NULL,
    ServerKey varchar(22),
    NextNumber varchar(15)
);
CREATE UNIQUE INDEX CfgNextNumber_TYPE_Agency_ServerKey ON CfgNextNumber (TYPE, Agency, ServerKey);
