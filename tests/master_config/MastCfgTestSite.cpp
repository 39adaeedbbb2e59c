#include "MastCfgTestSite.h"

#include "access/dmAccess.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QuelmarkCfg.h"
#include "master_config/dmMastCfg.h"

#include <QDir>

TMastCfgTestSite::TMastCfgTestSite(TQmBackend backend) : FPlace(backend) {
    TDemoInstallOptions options;
    options.Dir = QDir(FPlace.Folder()).filePath(QStringLiteral("demo"));
    options.SchemaOnly = true;
    options.OperatingSystemUser = QStringLiteral("records.admin");
    options.Backend = backend;
    if (backend == TQmBackend::PostgreSQL) options.PgConnInfo = FPlace.PgConnInfo();
    TDemoInstaller installer(options, {});
    installer.Install();
    FIniFile = installer.IniFile();

    FConfig = std::make_unique<TQmConfigInfo>();
    FConfig->SetOverrideIniFileName(true);
    FConfig->SetQuelmarkIni(FIniFile);
    FConfig->Loaded();
    TQuelmarkIni::SetProcessIniFileName(FIniFile);
    SetQmMessages(&Messages);
}

TMastCfgTestSite::~TMastCfgTestSite() {
    dtmMastCfg = nullptr;
    dtmAccess = nullptr;
    SetQmMessages(nullptr);
    TQuelmarkIni::SetProcessIniFileName(QString());
}

std::unique_ptr<TQmSQLDatabase> TMastCfgTestSite::Connection(const QString& programId) {
    auto db = std::make_unique<TQmSQLDatabase>();
    db->SetQmConfigInfo(FConfig.get());
    db->SetProgramName(programId);
    return db;
}

void TMastCfgTestSite::Exec(const QString& programId, const QString& sql, const QVariantMap& params) {
    Connection(programId)->ExecSQL(sql, params);
}

QVariant TMastCfgTestSite::Value(const QString& programId, const QString& sql, const QVariantList& params) {
    return LookupSingleValue(*Connection(programId), sql, params);
}
