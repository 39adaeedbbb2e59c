// TdtmUCR: the UCR store, the state configuration and the source queries.
// Until its datasets are added it holds its configuration and its
// connections, which connect when the module is created.
#pragma once

#include <QObject>

class TQmConfigInfo;
class TQmSQLDatabase;

class TdtmUCR : public QObject {
    Q_OBJECT
public:
    // Reads the configuration and connects dbUCR, dbOffense, dbArrest and
    // dbCFG; throws when that fails (start-up then ends).
    explicit TdtmUCR(QObject* owner = nullptr);

    TQmConfigInfo* QmConfigInfo() const { return FQmConfigInfo; }
    TQmSQLDatabase* dbUCR() const { return FdbUCR; }
    TQmSQLDatabase* dbOffense() const { return FdbOffense; }
    TQmSQLDatabase* dbArrest() const { return FdbArrest; }
    TQmSQLDatabase* dbCFG() const { return FdbCFG; }
    TQmSQLDatabase* dbCAD() const { return FdbCAD; }

private:
    TQmConfigInfo* FQmConfigInfo = nullptr;  // owned (child)
    TQmSQLDatabase* FdbUCR = nullptr;        // owned (child), as the others
    TQmSQLDatabase* FdbOffense = nullptr;
    TQmSQLDatabase* FdbArrest = nullptr;
    TQmSQLDatabase* FdbCFG = nullptr;
    TQmSQLDatabase* FdbCAD = nullptr;
};

// The program's UCR data module; set by start-up.
extern TdtmUCR* dtmUCR;
