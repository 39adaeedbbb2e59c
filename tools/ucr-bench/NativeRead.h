// The floor a run is measured against: every source row of the offenses
// reported in a period (the offenses, their charges, persons, property and
// vehicles), or of the arrests made in it (the arrests, their persons and
// charges), read once through the back end's own C client, every column of
// every row touched, nothing kept.
#pragma once

#include <QDate>
#include <QString>

struct TNativeReadResult {
    qint64 Rows = 0;
    qint64 Offenses = 0;
    qint64 Statements = 0;
    qint64 Checksum = 0;  // keeps the column reads from being optimised away
};

enum class ENativeRead { Offenses, Arrests };

// ConnectString: the OFFENSE or ARREST database's connection string
// (Provider=SQLITE or Provider=PostgreSQL); Offenses counts the rows of the
// first table. Throws EQmError when the back end refuses.
TNativeReadResult NativeRead(const QString& connectString, const QDate& from, const QDate& to,
                             ENativeRead what = ENativeRead::Offenses);
