// A demo installation (configuration, agencies, one user) that the master
// configuration module finds as the process's configuration file, with
// the message boxes and error reports of the test captured.
#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "data_access/QmMessages.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"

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
    // Installs the demo and installs Messages as the message sink.
    explicit TMastCfgTestSite(TQmBackend backend);
    // Restores the message sink and clears the module references.
    ~TMastCfgTestSite();
    TMastCfgTestSite(const TMastCfgTestSite&) = delete;
    TMastCfgTestSite& operator=(const TMastCfgTestSite&) = delete;

    QString IniFile() const { return FInstallation.IniFile(); }
    QString Folder() const { return FInstallation.Folder(); }

    // A statement on a connection of its own to ProgramId.
    void Exec(const QString& programId, const QString& sql, const QVariantMap& params = {}) {
        FInstallation.Exec(programId, sql, params);
    }
    QVariant Value(const QString& programId, const QString& sql, const QVariantList& params = {}) {
        return FInstallation.Value(programId, sql, params);
    }

    TCapturedMessages Messages;

private:
    TTestInstallation FInstallation;
};
