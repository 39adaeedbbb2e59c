// A demo installation (configuration, agencies, one user) that the master
// configuration module finds as the process's configuration file, with
// the message boxes and error reports of the test captured.
#pragma once

#include "DemoInstaller.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TCapturedMessages : public IQmMessages {
public:
    struct TBox {
        QString Text;
        TQmMsgDlgType Type;
        TQmMsgDlgButtons Buttons;
    };

    TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType type, TQmMsgDlgButtons buttons,
                              const QString&) override {
        Boxes.push_back({text, type, buttons});
        return TQmModalResult::Ok;
    }
    void ShowTimedMessage(const QString&, const QString&, int) override {}
    void ReportError(const QString& message) override { Reports << message; }

    std::vector<TBox> Boxes;
    QStringList Reports;
};

class TMastCfgTestSite {
public:
    // Installs the demo (schema and configuration only) and points the
    // process's configuration search at it; installs Messages.
    explicit TMastCfgTestSite(TQmBackend backend);
    // Restores the search, the message sink and the module references.
    ~TMastCfgTestSite();
    TMastCfgTestSite(const TMastCfgTestSite&) = delete;
    TMastCfgTestSite& operator=(const TMastCfgTestSite&) = delete;

    QString IniFile() const { return FIniFile; }
    QString Folder() const { return FPlace.Folder(); }
    TQmBackend Backend() const { return FPlace.Backend(); }
    TQmConfigInfo& Config() { return *FConfig; }

    // A statement on a connection of its own to ProgramId.
    void Exec(const QString& programId, const QString& sql, const QVariantMap& params = {});
    QVariant Value(const QString& programId, const QString& sql, const QVariantList& params = {});

    TCapturedMessages Messages;

private:
    std::unique_ptr<TQmSQLDatabase> Connection(const QString& programId);

    TTestDatabase FPlace;
    QString FIniFile;
    std::unique_ptr<TQmConfigInfo> FConfig;
};
