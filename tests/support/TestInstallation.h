// A demo installation for module and window tests: the schema,
// configuration, agencies and the one "FA" user, in a temporary folder
// (SQLite) or a temporary database (PostgreSQL). While it lives, every
// configuration component of the process reads its Quelmark.ini and the
// silent login sees the account "records.admin".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>

#include "access/QmLoginUi.h"
#include "data_access/QmConnectionString.h"
#include "data_access/QmMessages.h"

class TTestDatabase;

class TTestInstallation {
public:
    explicit TTestInstallation(TQmBackend backend = TQmBackend::SQLite);
    ~TTestInstallation();
    TTestInstallation(const TTestInstallation&) = delete;
    TTestInstallation& operator=(const TTestInstallation&) = delete;

    QString IniFile() const { return FIniFile; }
    QString Folder() const;
    // The account that signs in silently ("records.admin", user RECORDS.ADMIN).
    static QString OperatingSystemUser() { return QStringLiteral("records.admin"); }

    // Runs a statement on a logical database of the installation.
    void Exec(const QString& programId, const QString& sql, const QVariantMap& params = {});
    // Inserts a row of Table from column values; a fresh UNIQUEKEY is added
    // when Values has none.
    void Insert(const QString& programId, const QString& table, QVariantMap values);
    // The first column of the first row; parameters by position.
    QVariant Value(const QString& programId, const QString& sql, const QVariantList& values = {});
    // PostgreSQL: makes the installation's database read-only for the
    // sessions opened from now on, as its administrator does
    // (default_transaction_read_only); the test database is dropped as usual.
    void MakePostgreSqlReadOnly();
    // PostgreSQL: the installation connects from now on as a new database
    // user with only SELECT rights on its tables (and the default EXECUTE
    // on its functions), as an administrator makes a reader.
    void UsePostgreSqlReader();

private:
    std::unique_ptr<TTestDatabase> FPlace;
    QString FIniFile;
};

// Message boxes recorded with their texts and answered from a script
// (Yes / Ok when the script is empty).
class TRecordingMessages final : public IQmMessages {
public:
    TRecordingMessages();
    ~TRecordingMessages() override;

    struct TShown {
        QString Kind;  // "Information", "Warning", "Error", "Confirmation", "Timed", "Report"
        QString Title;
        QString Text;
        TQmMsgDlgButtons Buttons = TQmMsgDlgButtons::Ok;
    };
    std::deque<TQmModalResult> Answers;
    std::vector<TShown> Shown;

    TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType type, TQmMsgDlgButtons buttons,
                              const QString& caption) override;
    void ShowTimedMessage(const QString& title, const QString& message, int seconds) override;
    void ReportError(const QString& message) override;
    QStringList Texts() const;
};

// Login dialogs answered from a script.
class TScriptedLoginUi final : public IQmLoginUi {
public:
    TScriptedLoginUi();
    ~TScriptedLoginUi() override;

    // One entry per expected login dialog; none left: the dialog is cancelled.
    std::deque<TQmLoginEntry> Logins;
    // Answers of the change-password dialog; none left: cancelled. The
    // function may change the password through dtmAccess.
    std::deque<std::function<bool(const QString& user, const QString& message)>> PasswordChanges;
    int LoginDialogsShown = 0;
    QStringList PasswordDialogMessages;

    bool ShowLoginDialog(const QString& caption, bool allowChangePassword,
                         TQmLoginEntry& entry) override;
    bool ShowChangePasswordDialog(const QString& userName, bool requireOldPassword,
                                  const QString& message) override;
};
