-- User access database: access grants and the levels each module offers.

-- One grant per row: the level of a person (EMPMAST.PERNO) for a suite,
-- module and section.
CREATE TABLE ACCESSv4 (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    SUITE varchar(10) NOT NULL,
    MODULE varchar(20) NOT NULL,
    SECTION varchar(20) NOT NULL,
    LEVEL varchar(4),
    PERNO varchar(15) NOT NULL
);
CREATE INDEX ACCESSv4_PERNO ON ACCESSv4 (PERNO, SUITE, MODULE, SECTION);

-- Catalogue of the levels a module offers per section.
CREATE TABLE UAMODULES (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    SUITE varchar(10) NOT NULL,
    MODULE varchar(20) NOT NULL,
    SECTION varchar(20) NOT NULL,
    LEVEL varchar(4) NOT NULL,
    MODULEDESC varchar(50),
    SECTIONDESC varchar(50),
    LEVELDESC varchar(50),
    AVAILABLE bit
);
CREATE UNIQUE INDEX UAMODULES_SUITE_MODULE_SECTION_LEVEL ON UAMODULES (SUITE, MODULE, SECTION, LEVEL);
