#include "BatchSession.h"

#include "BatchConsole.h"
#include "access/dmAccess.h"
#include "data_access/QuelmarkCfg.h"
#include "master_config/dmMastCfg.h"
#include "ucr_data/DataModules.h"
#include "ucr_data/dmUCR.h"

#include <QFileInfo>

TBatchSession::TBatchSession(const QString& configFile) : FModules(std::make_unique<QObject>()) {
    if (!configFile.isEmpty()) {
        const QFileInfo file(configFile);
        if (!file.isFile())
            throw EBatchError(EBatchExit::Usage,
                              QStringLiteral("The configuration file %1 does not exist.").arg(configFile));
        TQuelmarkIni::SetProcessIniFileName(file.absoluteFilePath());
    }
    dtmAccess = new TdtmAccess(FModules.get());
}

TBatchSession::~TBatchSession() {
    DestroyDataModules();
    TQuelmarkIni::SetProcessIniFileName(QString());
}

void TBatchSession::OpenUcrModules() {
    dtmMastCfg = new TdtmMastCfg(FModules.get());
    dtmUCR = new TdtmUCR(FModules.get());
}
