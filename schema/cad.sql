-- CAD database: the agency's geography.

-- The agency's names for its levels of geographic area; one row.
CREATE TABLE vwqm_CfgGeoAreaNames (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    GEO_PRIMARY_NAME varchar(20),
    GEO_LAW_SUB1_NAME varchar(20),
    GEO_LAW_SUB2_NAME varchar(20),
    GEO_LAW_SUB3_NAME varchar(20),
    GEO_FIRE_SUB1_NAME varchar(20),
    GEO_FIRE_SUB2_NAME varchar(20),
    GEO_FIRE_SUB3_NAME varchar(20),
    GEO_EMS_SUB1_NAME varchar(20),
    GEO_EMS_SUB2_NAME varchar(20),
    GEO_EMS_SUB3_NAME varchar(20)
);

-- Primary areas (zones).
CREATE TABLE CFG_PGEO (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    GEO_PRIMARY_AREA varchar(4) NOT NULL,
    DESCRIPTION varchar(50)
);
CREATE UNIQUE INDEX CFG_PGEO_GEO_PRIMARY_AREA ON CFG_PGEO (GEO_PRIMARY_AREA);

-- First law-enforcement sub-areas (districts).
CREATE TABLE CFG_LGE1 (
    UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY,
    GEO_LAW_SUB1 varchar(4) NOT NULL,
    DESCRIPTION varchar(50)
);
CREATE UNIQUE INDEX CFG_LGE1_GEO_LAW_SUB1 ON CFG_LGE1 (GEO_LAW_SUB1);
