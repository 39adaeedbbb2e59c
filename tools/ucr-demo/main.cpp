// ucr-demo: lays out and checks demo installations of the UCR module.
//
//   ucr-demo init DIR [--schema-only] [--offenses N] [--arrests M] [--seed S]
//                     [--backend sqlite|postgresql --conninfo "host=... dbname=..."]
//   ucr-demo check DIR
#include "DemoCheck.h"
#include "DemoInstaller.h"
#include "data_access/QmDateText.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// Exit status: 1 for wrong usage and other failures, 4 for a database
// error (a damaged file, a refused connection).
constexpr int kDatabaseFailed = 4;

// Writes the message after the prefix "ucr-demo: " to standard error and returns the status, so
// each caller ends main with return Fail(...). The status is 1 unless a caller passes
// kDatabaseFailed.
int Fail(const QString& message, int exitStatus = 1) {
    QmStdErr() << "ucr-demo: " << message << Qt::endl;
    return exitStatus;
}

// When the option is absent, value is left as it was, so the option struct's own default stands,
// and true is returned. A set option must parse as an int of 0 or more: "--offenses 12x" fails
// toInt and "--offenses -5" fails the sign test. Either way error names the option and false is
// returned.
bool ReadCount(const QCommandLineParser& parser, const QString& name, int& value, QString& error) {
    if (!parser.isSet(name)) return true;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    if (!ok || v < 0) {
        error = QStringLiteral("--%1 needs a whole number of 0 or more.").arg(name);
        return false;
    }
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ucr-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lays out a demo installation of the UCR module (init) or checks one (check)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init or check"));
    parser.addPositionalArgument(QStringLiteral("dir"), QStringLiteral("installation folder"));
    parser.addOption({QStringLiteral("schema-only"),
                      QStringLiteral("Configuration, agencies and the one FA user; no records.")});
    parser.addOption({QStringLiteral("offenses"), QStringLiteral("Synthetic offenses (default 3000)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("arrests"), QStringLiteral("Synthetic arrests (default 1500)."),
                      QStringLiteral("M")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the synthetic records."),
                      QStringLiteral("S")});
    parser.addOption({QStringLiteral("from"),
                      QStringLiteral("First day the records fall on (default: 1 January of last year)."),
                      QStringLiteral("YYYY-MM-DD")});
    parser.addOption({QStringLiteral("to"),
                      QStringLiteral("Last day the records fall on (default: 31 December of last year)."),
                      QStringLiteral("YYYY-MM-DD")});
    parser.addOption({QStringLiteral("backend"), QStringLiteral("sqlite (default) or postgresql."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("conninfo"),
                      QStringLiteral("PostgreSQL: \"host=... port=... dbname=... user=...\" of an "
                                     "empty database. Passwords come from ~/.pgpass."),
                      QStringLiteral("text")});
    // process() handles --help itself and ends the program with a message on an unknown option or
    // a missing option value, so the code below sees only parsed input.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Exactly two positional arguments are wanted, command then folder; one or three fail with
    // status 1 before any command runs.
    if (args.size() != 2) {
        return Fail(QStringLiteral("give a command and a folder, e.g. \"ucr-demo init ./demo\" "
                                   "(see --help)."));
    }
    const QString command = args[0];
    const QString dir = args[1];
    try {
        // check prints each line CheckInstallation returns and exits with 0 whatever those lines
        // say; only a thrown error gives another status.
        if (command == u"check") {
            for (const QString& line :
                 CheckInstallation(QDir(dir).filePath(QStringLiteral("Quelmark.Cfg/Quelmark.ini"))))
                QmStdOut() << line << Qt::endl;
            return 0;
        }
        if (command != u"init") return Fail(QStringLiteral("unknown command \"%1\".").arg(command));

        TDemoInstallOptions options;
        options.Dir = dir;
        options.SchemaOnly = parser.isSet(QStringLiteral("schema-only"));
        QString error;
        // The || stops at the first bad count, so error holds that option's message only.
        if (!ReadCount(parser, QStringLiteral("offenses"), options.Offenses, error) ||
            !ReadCount(parser, QStringLiteral("arrests"), options.Arrests, error))
            return Fail(error);
        if (parser.isSet(QStringLiteral("seed"))) {
            bool ok = false;
            // toUInt rejects text such as "abc", and the program then stops with status 1.
            options.Seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
            if (!ok) return Fail(QStringLiteral("--seed needs a whole number."));
        }
        // A period needs both ends: --from alone or --to alone fails, while giving neither keeps
        // PeriodFrom and PeriodTo as the options struct sets them.
        if (parser.isSet(QStringLiteral("from")) != parser.isSet(QStringLiteral("to")))
            return Fail(QStringLiteral("give --from and --to together."));
        if (parser.isSet(QStringLiteral("from"))) {
            // Both dates go through ReadTypedDate with the current locale. An invalid result, or
            // To before From, fails; From equal to To is accepted as a one-day period.
            options.PeriodFrom = ReadTypedDate(parser.value(QStringLiteral("from")), QLocale());
            options.PeriodTo = ReadTypedDate(parser.value(QStringLiteral("to")), QLocale());
            if (!options.PeriodFrom.isValid() || !options.PeriodTo.isValid() || options.PeriodTo < options.PeriodFrom)
                return Fail(QStringLiteral("--from and --to need two dates (YYYY-MM-DD), the first not after the last."));
        }
        // The name is lowered first, so "PostgreSQL" also matches. An absent --backend gives an
        // empty string and leaves Backend as the options struct sets it.
        const QString backend = parser.value(QStringLiteral("backend")).toLower();
        if (backend == u"postgresql") {
            options.Backend = TQmBackend::PostgreSQL;
            options.PgConnInfo = parser.value(QStringLiteral("conninfo"));
            // --conninfo is checked only for postgresql; with sqlite nothing here reads it.
            if (options.PgConnInfo.isEmpty())
                return Fail(QStringLiteral("--backend postgresql needs --conninfo."));
        } else if (!backend.isEmpty() && backend != u"sqlite") {
            return Fail(QStringLiteral("--backend is sqlite or postgresql."));
        }

        // The installer reports progress through this callback, one line on standard output per
        // call.
        TDemoInstaller installer(options, [](const QString& line) { QmStdOut() << line << Qt::endl; });
        installer.Install();
        QmStdOut() << "Demo installation ready: " << installer.IniFile() << Qt::endl;
        return 0;
    } catch (const EQmDatabaseError& e) {
        return Fail(e.Message(), kDatabaseFailed);
    } catch (const EQmError& e) {
        return Fail(e.Message());
    } catch (const std::exception& e) {
        // The what() text of any other standard exception is read as local 8-bit and reported with
        // status 1.
        return Fail(QString::fromLocal8Bit(e.what()));
    }
}
