#include "ucr_data/dmUCR.h"

#include "data_access/QmConfigInfo.h"
#include "data_access/QmSQLDatabase.h"

TdtmUCR* dtmUCR = nullptr;

TdtmUCR::TdtmUCR(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmUCR"));
    FQmConfigInfo = new TQmConfigInfo(this);
    FQmConfigInfo->setObjectName(QStringLiteral("QmConfigInfo"));
    FQmConfigInfo->Loaded();
    const auto makeConnection = [this](const char* name, const char* programName) {
        return CreateModuleConnection(this, FQmConfigInfo, QLatin1String(name), QLatin1String(programName));
    };
    FdbUCR = makeConnection("dbUCR", "UCR");
    FdbOffense = makeConnection("dbOffense", "OFFENSE");
    FdbArrest = makeConnection("dbArrest", "ARREST");
    FdbCFG = makeConnection("dbCFG", "CFG");
    FdbCAD = makeConnection("dbCAD", "CAD");
    // Stored as connected: a connection that cannot open ends start-up.
    for (TQmSQLDatabase* db : {FdbUCR, FdbOffense, FdbArrest, FdbCFG}) db->Connect();
}
