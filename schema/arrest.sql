-- Arrest records: arrests, the arrested persons and the charges.

-- The arrested person is the ARR_PER row named by ArrestReportPersonFKey.
-- KVROID to SEX repeat that person's facts on the arrest, for the arrestee
-- listing, which reads them from the arrest itself.
CREATE TABLE Arrest (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    ArrestNo varchar(15) NOT NULL,
    Arr_Date date,
    Arr_Time varchar(5),
    JailBookNo varchar(15),
    ArrestReportPersonFKey varchar(22),
    RepOffAgency varchar(4),
    ArrestType varchar(1),
    WarStatus varchar(1),
    OC_County varchar(50),
    OC_Zone varchar(4),
    OC_DistGrd varchar(4),
    KVROID varchar(15),
    LNAME varchar(30),
    FNAME varchar(30),
    MNAME varchar(30),
    DOB date,
    Race varchar(2),
    SEX varchar(1)
);
CREATE UNIQUE INDEX Arrest_ArrestNo ON Arrest (ArrestNo);
CREATE INDEX Arrest_Arr_Date ON Arrest (Arr_Date);
CREATE INDEX Arrest_ArrestReportPersonFKey ON Arrest (ArrestReportPersonFKey);

-- Persons of arrest reports. KVROID is the person number (master name index).
CREATE TABLE ARR_PER (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    ArrestNo varchar(15),
    KVROID varchar(15),
    Race varchar(2),
    SEX varchar(1),
    DOB date,
    LNAME varchar(30),
    FNAME varchar(30),
    MNAME varchar(30)
);
CREATE INDEX ARR_PER_ArrestNo ON ARR_PER (ArrestNo);
CREATE INDEX ARR_PER_KVROID ON ARR_PER (KVROID);

-- Charges. UCRType is the CodeID of a CFG.CfgUcrNibrsChoices row.
CREATE TABLE ARR_AFSS (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    ArrestNo varchar(15) NOT NULL,
    UCRType int,
    FSN varchar(20),
    GOC varchar(2)
);
CREATE INDEX ARR_AFSS_ArrestNo ON ARR_AFSS (ArrestNo);

-- Arrest types and their base paper type (A, N, W, D, T, C, ...).
CREATE TABLE CfgArrestType (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    ArrestType varchar(1) NOT NULL,
    BasePaperType varchar(1),
    Description varchar(50)
);
CREATE UNIQUE INDEX CfgArrestType_ArrestType ON CfgArrestType (ArrestType);
