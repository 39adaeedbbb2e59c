-- Florida configuration: states and counties, the agencies, shared settings
-- and the default area code.

INSERT INTO CFGStates (UniqueKey, StateAbbrev, State) VALUES
    ('0SEEDSTATE000000000001', 'FL', 'Florida'),
    ('0SEEDSTATE000000000002', 'GA', 'Georgia'),
    ('0SEEDSTATE000000000003', 'AL', 'Alabama'),
    ('0SEEDSTATE000000000004', 'SC', 'South Carolina'),
    ('0SEEDSTATE000000000005', 'TN', 'Tennessee');

-- All 67 Florida counties, and some Georgia counties beside Leon.
INSERT INTO CfgStateCounty (UniqueKey, State, County) VALUES
    ('0SEEDCNTYFL00000000001', 'FL', 'Alachua'),
    ('0SEEDCNTYFL00000000002', 'FL', 'Baker'),
    ('0SEEDCNTYFL00000000003', 'FL', 'Bay'),
    ('0SEEDCNTYFL00000000004', 'FL', 'Bradford'),
    ('0SEEDCNTYFL00000000005', 'FL', 'Brevard'),
    ('0SEEDCNTYFL00000000006', 'FL', 'Broward'),
    ('0SEEDCNTYFL00000000007', 'FL', 'Calhoun'),
    ('0SEEDCNTYFL00000000008', 'FL', 'Charlotte'),
    ('0SEEDCNTYFL00000000009', 'FL', 'Citrus'),
    ('0SEEDCNTYFL00000000010', 'FL', 'Clay'),
    ('0SEEDCNTYFL00000000011', 'FL', 'Collier'),
    ('0SEEDCNTYFL00000000012', 'FL', 'Columbia'),
    ('0SEEDCNTYFL00000000013', 'FL', 'DeSoto'),
    ('0SEEDCNTYFL00000000014', 'FL', 'Dixie'),
    ('0SEEDCNTYFL00000000015', 'FL', 'Duval'),
    ('0SEEDCNTYFL00000000016', 'FL', 'Escambia'),
    ('0SEEDCNTYFL00000000017', 'FL', 'Flagler'),
    ('0SEEDCNTYFL00000000018', 'FL', 'Franklin'),
    ('0SEEDCNTYFL00000000019', 'FL', 'Gadsden'),
    ('0SEEDCNTYFL00000000020', 'FL', 'Gilchrist'),
    ('0SEEDCNTYFL00000000021', 'FL', 'Glades'),
    ('0SEEDCNTYFL00000000022', 'FL', 'Gulf'),
    ('0SEEDCNTYFL00000000023', 'FL', 'Hamilton'),
    ('0SEEDCNTYFL00000000024', 'FL', 'Hardee'),
    ('0SEEDCNTYFL00000000025', 'FL', 'Hendry'),
    ('0SEEDCNTYFL00000000026', 'FL', 'Hernando'),
    ('0SEEDCNTYFL00000000027', 'FL', 'Highlands'),
    ('0SEEDCNTYFL00000000028', 'FL', 'Hillsborough'),
    ('0SEEDCNTYFL00000000029', 'FL', 'Holmes'),
    ('0SEEDCNTYFL00000000030', 'FL', 'Indian River'),
    ('0SEEDCNTYFL00000000031', 'FL', 'Jackson'),
    ('0SEEDCNTYFL00000000032', 'FL', 'Jefferson'),
    ('0SEEDCNTYFL00000000033', 'FL', 'Lafayette'),
    ('0SEEDCNTYFL00000000034', 'FL', 'Lake'),
    ('0SEEDCNTYFL00000000035', 'FL', 'Lee'),
    ('0SEEDCNTYFL00000000036', 'FL', 'Leon'),
    ('0SEEDCNTYFL00000000037', 'FL', 'Levy'),
    ('0SEEDCNTYFL00000000038', 'FL', 'Liberty'),
    ('0SEEDCNTYFL00000000039', 'FL', 'Madison'),
    ('0SEEDCNTYFL00000000040', 'FL', 'Manatee'),
    ('0SEEDCNTYFL00000000041', 'FL', 'Marion'),
    ('0SEEDCNTYFL00000000042', 'FL', 'Martin'),
    ('0SEEDCNTYFL00000000043', 'FL', 'Miami-Dade'),
    ('0SEEDCNTYFL00000000044', 'FL', 'Monroe'),
    ('0SEEDCNTYFL00000000045', 'FL', 'Nassau'),
    ('0SEEDCNTYFL00000000046', 'FL', 'Okaloosa'),
    ('0SEEDCNTYFL00000000047', 'FL', 'Okeechobee'),
    ('0SEEDCNTYFL00000000048', 'FL', 'Orange'),
    ('0SEEDCNTYFL00000000049', 'FL', 'Osceola'),
    ('0SEEDCNTYFL00000000050', 'FL', 'Palm Beach'),
    ('0SEEDCNTYFL00000000051', 'FL', 'Pasco'),
    ('0SEEDCNTYFL00000000052', 'FL', 'Pinellas'),
    ('0SEEDCNTYFL00000000053', 'FL', 'Polk'),
    ('0SEEDCNTYFL00000000054', 'FL', 'Putnam'),
    ('0SEEDCNTYFL00000000055', 'FL', 'St. Johns'),
    ('0SEEDCNTYFL00000000056', 'FL', 'St. Lucie'),
    ('0SEEDCNTYFL00000000057', 'FL', 'Santa Rosa'),
    ('0SEEDCNTYFL00000000058', 'FL', 'Sarasota'),
    ('0SEEDCNTYFL00000000059', 'FL', 'Seminole'),
    ('0SEEDCNTYFL00000000060', 'FL', 'Sumter'),
    ('0SEEDCNTYFL00000000061', 'FL', 'Suwannee'),
    ('0SEEDCNTYFL00000000062', 'FL', 'Taylor'),
    ('0SEEDCNTYFL00000000063', 'FL', 'Union'),
    ('0SEEDCNTYFL00000000064', 'FL', 'Volusia'),
    ('0SEEDCNTYFL00000000065', 'FL', 'Wakulla'),
    ('0SEEDCNTYFL00000000066', 'FL', 'Walton'),
    ('0SEEDCNTYFL00000000067', 'FL', 'Washington'),
    ('0SEEDCNTYGA00000000001', 'GA', 'Decatur'),
    ('0SEEDCNTYGA00000000002', 'GA', 'Grady'),
    ('0SEEDCNTYGA00000000003', 'GA', 'Thomas'),
    ('0SEEDCNTYGA00000000004', 'GA', 'Brooks'),
    ('0SEEDCNTYGA00000000005', 'GA', 'Jefferson');

-- The installation's own agency (GPD) and a second agency.
INSERT INTO CFGAGNCY (UNIQUEKEY, ORG, ORG_ABBREV, ORG_COUNTY, ORG_STATE, ORG_STATEA, ORG_HEAD, ORG_TITLE, ORG_ADD, ORG_CITY, ORG_ZIP, ORG_MADD, ORG_MCITY, ORG_MSTATE, ORG_MZIP, ORG_PHONE, ORI, Pop_Served, "primary", ServerKey, StateOfCFGStatesFKey) VALUES
    ('0SEEDAGNCY000000000001', 'Greenfield Police Department', 'GPD', 'Leon', 'Florida', 'FL', 'Chief Dana R. Whitlock', 'Chief of Police', '1200 Magnolia Avenue', 'Greenfield', '32301', 'P.O. Box 1200', 'Greenfield', 'FL', '32302', '(850) 555-0142', 'FL0370100', 48250, 1, '0SEEDSRVR0000000000001', '0SEEDSTATE000000000001'),
    ('0SEEDAGNCY000000000002', 'Harbor County Sheriff''s Office', 'HCSO', 'Leon', 'Florida', 'FL', 'Sheriff Marcus T. Avery', 'Sheriff', '400 Harbor Boulevard', 'Port Harbor', '32305', 'P.O. Box 400', 'Port Harbor', 'FL', '32306', '(850) 555-0199', 'FL0370000', 112400, 0, '0SEEDSRVR0000000000002', '0SEEDSTATE000000000001');

-- Juvenile age limits.
INSERT INTO SHAREDINI (UniqueKey, VariableGroup, VariableId, VariableValue) VALUES
    ('0SEEDSHINI000000000001', 'JuvenileAges', 'S', '18'),
    ('0SEEDSHINI000000000002', 'JuvenileAges', 'V', '18'),
    ('0SEEDSHINI000000000003', 'JuvenileAges', 'General', '18');

INSERT INTO AREACODE (UNIQUEKEY, AREACODE) VALUES
    ('0SEEDAREACODE000000001', '850');
