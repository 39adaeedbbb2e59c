-- Employee master database: users, employees, the logins and sessions the
-- suite's login procedures record, and their password rules. On PostgreSQL
-- the procedures and password functions come from pg/empmast.sql; on SQLite
-- the program provides them.

-- Users. EncryptedPassword holds a password hash.
CREATE TABLE USERS (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    UserName varchar(15) NOT NULL,
    PerNo varchar(15),
    WindowsUserName varchar(30),
    UseWindowsAuthentication bit,
    EncryptedPassword varchar(255),
    PwdLastChanged datetime,
    PwdChangeNow bit
);
CREATE UNIQUE INDEX USERS_UserName ON USERS (UserName);
CREATE INDEX USERS_PerNo ON USERS (PerNo);
CREATE INDEX USERS_WindowsUserName ON USERS (WindowsUserName);

-- Employees. PrimaryAgency and AGENCY hold a CFGAGNCY.ORG_ABBREV;
-- DIVISION holds the UNIQUEKEY of a CFG.CFGDivisions row.
CREATE TABLE EMPMAST (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    PERNO varchar(15) NOT NULL,
    SSN varchar(11),
    FNAME varchar(30),
    MNAME varchar(30),
    LNAME varchar(30),
    NAME varchar(50),
    UNIT varchar(10),
    RANK varchar(20),
    EMPID varchar(10),
    BADGE_NUMBER varchar(10),
    PrimaryAgency varchar(4),
    Office_No varchar(14),
    CALLNO varchar(10),
    HIDE bit,
    AGENCY varchar(4),
    TITLE varchar(30),
    ISAPPARATUS bit,
    DIVISION varchar(22)
);
CREATE UNIQUE INDEX EMPMAST_PERNO ON EMPMAST (PERNO);

-- Every login attempt.
CREATE TABLE LoginHistory (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    UserName varchar(15),
    LoginTime datetime,
    Success bit,
    PrimaryLogin bit,
    ModuleName varchar(128),
    ModuleVersion varchar(128),
    LoginSessionKey varchar(22)
);
CREATE INDEX LoginHistory_UserName ON LoginHistory (UserName);
CREATE INDEX LoginHistory_LoginTime ON LoginHistory (LoginTime);

-- Sessions of primary logins; LogoutTime is empty while a session is open.
-- The session key is the row key.
CREATE TABLE LoginSessions (
    LoginSessionKey varchar(22) NOT NULL PRIMARY KEY,
    UserName varchar(15),
    ModuleName varchar(128),
    ModuleVersion varchar(128),
    LoginTime datetime,
    LogoutTime datetime
);
CREATE INDEX LoginSessions_UserName ON LoginSessions (UserName);

-- Password rules of the login procedures; one row. MaxAgeDays: days a
-- password stays valid (0: no limit); lengths count characters.
CREATE TABLE PasswordPolicy (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    MaxAgeDays int,
    MinLength int,
    MaxLength int,
    RequireDigit bit,
    RequireLetter bit
);
