-- Access levels offered by the UCR module and the juvenile-records section.

INSERT INTO UAMODULES (UNIQUEKEY, SUITE, MODULE, SECTION, LEVEL, MODULEDESC, SECTIONDESC, LEVELDESC, AVAILABLE) VALUES
    ('0SEEDUAMOD000000000001', 'RMS', 'UCR', 'UCR_AASUB', 'FA', 'Uniform Crime Reports', 'Export FDLE Submission Files', 'Full Access', 1),
    ('0SEEDUAMOD000000000002', 'RMS', 'UCR', 'UCR_AASUB', 'LA', 'Uniform Crime Reports', 'Export FDLE Submission Files', 'Limited Access', 1),
    ('0SEEDUAMOD000000000003', 'RMS', 'UCR', 'UCR_AASUB', 'XX', 'Uniform Crime Reports', 'Export FDLE Submission Files', 'No Access', 1),
    ('0SEEDUAMOD000000000004', 'RMS', 'UCR', 'UCR_AARUN', 'FA', 'Uniform Crime Reports', 'Build, Print and Delete Reports', 'Full Access', 1),
    ('0SEEDUAMOD000000000005', 'RMS', 'UCR', 'UCR_AARUN', 'LA', 'Uniform Crime Reports', 'Build, Print and Delete Reports', 'Limited Access', 1),
    ('0SEEDUAMOD000000000006', 'RMS', 'UCR', 'UCR_AARUN', 'XX', 'Uniform Crime Reports', 'Build, Print and Delete Reports', 'No Access', 1),
    ('0SEEDUAMOD000000000007', 'RMS', 'ALL_APPS', 'VIEWJUV', 'FA', 'All Applications', 'View Juvenile Information', 'Full Access', 1),
    ('0SEEDUAMOD000000000008', 'RMS', 'ALL_APPS', 'VIEWJUV', 'LA', 'All Applications', 'View Juvenile Information', 'Limited Access', 1),
    ('0SEEDUAMOD000000000009', 'RMS', 'ALL_APPS', 'VIEWJUV', 'XX', 'All Applications', 'View Juvenile Information', 'No Access', 1);
