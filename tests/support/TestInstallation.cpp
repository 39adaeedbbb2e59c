/*
 * Builds a schema-only demo installation in the folder or database of a TTestDatabase. It then
 * points the whole process at that installation by setting the process ini file and the
 * operating-system user name, and the destructor clears both again. Exec, Insert and Value each
 * load a fresh configuration and reach a logical database by program id, as the program does. The
 * two PostgreSQL helpers change how later sessions connect. One sets a database-wide read-only
 * default, and the other switches the ini and the ConnectLib rows to a new SELECT-only role.
 */
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "DemoInstaller.h"
#include "access/dmAccess.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmSQLDatabase.h"
#include "support/TestBackends.h"

// FPlace is built in the member initialiser, so its folder, or its database on PostgreSQL, exists
// before the installer runs.
TTestInstallation::TTestInstallation(TQmBackend backend)
    : FPlace(std::make_unique<TTestDatabase>(backend)) {
    TDemoInstallOptions options;
    options.Dir = QDir(FPlace->Folder()).filePath(QStringLiteral("install"));
    options.SchemaOnly = true;
    options.OperatingSystemUser = OperatingSystemUser();
    options.Backend = backend;
    if (backend == TQmBackend::PostgreSQL) options.PgConnInfo = FPlace->PgConnInfo();
    TDemoInstaller installer(options, {});
    installer.Install();
    FIniFile = installer.IniFile();
    // This is set only after Install, because the ini file it names is written by the installer.
    TQuelmarkIni::SetProcessIniFileName(FIniFile);
    TdtmAccess::SetOperatingSystemUserName(OperatingSystemUser());
}

TTestInstallation::~TTestInstallation() {
    // Clearing both process-wide settings keeps later tests from seeing this installation. FPlace
    // is destroyed after this body, dropping the database.
    TQuelmarkIni::SetProcessIniFileName(QString());
    TdtmAccess::SetOperatingSystemUserName(QString());
}

QString TTestInstallation::Folder() const { return FPlace->Folder(); }

namespace {
// The configuration is passed by pointer, so it must outlive the returned database. Both callers
// declare it before the database.
std::unique_ptr<TQmSQLDatabase> ConnectThroughConfig(TQmConfigInfo& config,
                                                     const QString& programId) {
    auto db = std::make_unique<TQmSQLDatabase>();
    db->SetQmConfigInfo(&config);
    db->SetProgramName(programId);
    return db;
}
}  // namespace

void TTestInstallation::Exec(const QString& programId, const QString& sql,
                             const QVariantMap& params) {
    TQmConfigInfo config;
    config.Loaded();
    ConnectThroughConfig(config, programId)->ExecSQL(sql, params);
}

void TTestInstallation::Insert(const QString& programId, const QString& table, QVariantMap values) {
    // A caller-supplied UNIQUEKEY is kept, and one is only generated when it is missing.
    if (!values.contains(QStringLiteral("UNIQUEKEY")))
        values.insert(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
    QStringList names;
    QStringList params;
    // Names and placeholders come from the same iteration, so columns and values line up.
    // QVariantMap is sorted by key, so {NAME: "x"} gives "INSERT INTO T (NAME, UNIQUEKEY) VALUES
    // (:NAME, :UNIQUEKEY)".
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        params << u':' + it.key();
    }
    Exec(programId,
         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
         values);
}

QVariant TTestInstallation::Value(const QString& programId, const QString& sql,
                                  const QVariantList& values) {
    TQmConfigInfo config;
    config.Loaded();
    auto db = ConnectThroughConfig(config, programId);
    return LookupSingleValue(*db, sql, values);
}

void TTestInstallation::MakePostgreSqlReadOnly() {
    // An empty logical database connects to the test database without a schema. The ALTER DATABASE
    // setting only affects sessions opened after it.
    FPlace->Connect({})->ExecSQL(
        QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on")
            .arg(FPlace->DatabaseName()));
}

void TTestInstallation::UsePostgreSqlReader() {
    const std::unique_ptr<TQmSQLDatabase> admin = FPlace->Connect({});
    // This matches the role name that TTestDatabase's destructor drops, so the role does not
    // outlive the test.
    const QString reader = FPlace->DatabaseName() + QStringLiteral("_reader");
    // This lists every user schema as quoted identifiers joined by ", ", leaving out pg_* and
    // information_schema. That one string then stands in the GRANTs, as in "GRANT USAGE ON SCHEMA
    // a, b TO …_reader".
    const QString schemas =
        LookupSingleValue(*admin,
                          QStringLiteral("SELECT string_agg(quote_ident(nspname), ', ') FROM "
                                         "pg_namespace WHERE nspname !~ '^pg_' AND "
                                         "nspname <> 'information_schema'"))
            .toString();
    admin->ExecSQL(QStringLiteral("CREATE ROLE %1 LOGIN").arg(reader));
    admin->ExecSQL(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schemas, reader));
    admin->ExecSQL(
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schemas, reader));
    QFile ini(FIniFile);
    if (!ini.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test installation's ini");
    const QByteArray text = ini.readAll();
    ini.close();
    // The admin's "User ID=…" text comes from the server connection string, which is what the
    // installer wrote into the ini.
    const QByteArray user = "User ID=" + TQmConnectionString(FPlace->ServerConnectionString())
                                             .Value(QStringLiteral("User ID"))
                                             .toUtf8();
    // The file is only truncated after checking that the admin user text is in it, so a failed
    // match leaves the ini untouched.
    if (!text.contains(user) || !ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot point the test installation at its reader");
    ini.write(QByteArray(text).replace(user, "User ID=" + reader.toUtf8()));
    // The stored connection strings are switched through the still-open admin connection. COLLATE
    // "C" makes replace search the text byte by byte, whatever collation the column has.
    admin->ExecSQL(QStringLiteral("UPDATE qmadmin.ConnectLib SET ConnString = "
                                  "replace(ConnString COLLATE \"C\", :Admin, :Reader)"),
                   {{QStringLiteral("Admin"), QString::fromUtf8(user)},
                    {QStringLiteral("Reader"), QStringLiteral("User ID=") + reader}});
}

// The recorder is installed as the process-wide message handler for its lifetime and removed when
// it is destroyed.
TRecordingMessages::TRecordingMessages() { SetQmMessages(this); }
TRecordingMessages::~TRecordingMessages() { SetQmMessages(nullptr); }

TQmModalResult TRecordingMessages::MessageDlg(const QString& text, TQmMsgDlgType type,
                                              TQmMsgDlgButtons buttons, const QString& caption) {
    // The array is indexed by the integer value of Type, so values 0 to 3 name these four kinds in
    // order.
    static const char* kinds[] = {"Information", "Warning", "Error", "Confirmation"};
    Shown.push_back({QString::fromLatin1(kinds[static_cast<int>(type)]), caption, text, buttons});
    // Scripted answers are used first in, first out. With none left, Yes/No boxes get Yes and all
    // others get Ok.
    if (!Answers.empty()) {
        const TQmModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    const bool yesNo =
        buttons == TQmMsgDlgButtons::YesNo || buttons == TQmMsgDlgButtons::YesNoDefaultNo;
    return yesNo ? TQmModalResult::Yes : TQmModalResult::Ok;
}

// The duration is ignored, and the message is recorded like an Ok box.
void TRecordingMessages::ShowTimedMessage(const QString& title, const QString& message, int) {
    Shown.push_back({QStringLiteral("Timed"), title, message, TQmMsgDlgButtons::Ok});
}

void TRecordingMessages::ReportError(const QString& message) {
    Shown.push_back({QStringLiteral("Report"), QString(), message, TQmMsgDlgButtons::Ok});
}

QStringList TRecordingMessages::Texts() const {
    QStringList texts;
    for (const TShown& s : Shown) texts << s.Text;
    return texts;
}

TScriptedLoginUi::TScriptedLoginUi() { SetQmLoginUi(this); }
TScriptedLoginUi::~TScriptedLoginUi() { SetQmLoginUi(nullptr); }

bool TScriptedLoginUi::ShowLoginDialog(const QString&, bool, TQmLoginEntry& entry) {
    // This counts every dialog, including one cancelled because the script is empty.
    ++LoginDialogsShown;
    if (Logins.empty()) return false;
    entry = Logins.front();
    Logins.pop_front();
    return true;
}

bool TScriptedLoginUi::ShowChangePasswordDialog(const QString& userName, bool,
                                                const QString& message) {
    PasswordDialogMessages << message;
    if (PasswordChanges.empty()) return false;
    // The answer is taken off the queue before it runs, so a dialog opened from inside it gets the
    // next answer.
    auto answer = std::move(PasswordChanges.front());
    PasswordChanges.pop_front();
    return answer(userName, message);
}
