// The floor a run is measured against: every source row of the offenses
// reported in a period (the offenses, their charges, persons, property and
// vehicles) read once through the back end's own C client, every column
// of every row touched, nothing kept.
#pragma once

#include <QDate>
#include <QString>

struct TNativeReadResult {
    qint64 Rows = 0;
    qint64 Offenses = 0;
    qint64 Statements = 0;
    qint64 Checksum = 0;  // keeps the column reads from being optimised away
};

// ConnectString: the OFFENSE database's connection string (Provider=SQLITE
// or Provider=PostgreSQL). Throws EQmError when the back end refuses.
TNativeReadResult NativeRead(const QString& connectString, const QDate& from, const QDate& to);
