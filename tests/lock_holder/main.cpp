// Test helper: takes the record lock of one row in a process of its own and
// keeps it until its standard input ends.
//
//   ucr-test-lock-holder <connection string> <table> <unique key> [<lease seconds>]
//
// Prints "LOCKED" once the row is in edit mode; exits 0 after cancelling
// the edit, 2 when the lock or the connection fails (message on stderr).
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: ucr-test-lock-holder <connection string> <table> <unique key> [<lease "
                     "seconds>]\n";
        return 2;
    }
    try {
        TQmSQLDatabase db;
        db.SetConnectString(QString::fromLocal8Bit(argv[1]));
        if (argc == 5) db.Options().RecordLockLeaseSeconds = std::atoi(argv[4]);
        TQmMSQuery row;
        row.SetConnection(&db);
        row.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE UNIQUEKEY = :Key")
                       .arg(QString::fromLocal8Bit(argv[2])));
        row.ParamByName(QStringLiteral("Key")).Value = QString::fromLocal8Bit(argv[3]);
        row.Open();
        row.Edit();
        std::cout << "LOCKED" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        row.Cancel();
    } catch (const EQmError& e) {
        std::cerr << e.Message().toStdString() << '\n';
        return 2;
    }
    return 0;
}
