-- Administration database: connection strings of the suite's logical databases.

-- ProgramID is the key the programs look rows up by; UNIQUEKEY is the suite's
-- row key like in every other table, filled by whoever inserts the row.
CREATE TABLE ConnectLib (
    ProgramID varchar(30) NOT NULL PRIMARY KEY,
    ConnString varchar(500),
    UseInitial bit,
    HelpFile varchar(255),
    LogFile varchar(255),
    UNIQUEKEY varchar(22)
);
