// ucr-bench [--sizes N,N,...] [--dir FOLDER] [--pg CONNINFO]
//
// For each size N: lays out (once, kept in FOLDER/offenses-N) a demo
// installation with N synthetic offenses, then measures in fresh child
// processes, after one reading that warms the file cache, (a) the floor:
// every source row of the offenses reported in the year read once through
// the back end's C client (sqlite3 or libpq), every column touched, and (b)
// an offense submission over the same year, and (c) one over an empty
// period (the run's fixed cost). Prints the run's time per offense, the
// ratio run / floor, the connections and statements of the run and each
// child's peak memory. With --pg the same follows on PostgreSQL, each size
// in its own database "ucrbench_N" on that server (created when missing).
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "DemoInstaller.h"
#include "NativeRead.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QuelmarkCfg.h"
#include "offense_summary/OffenseSubmissionRun.h"
#include "ucr_data/dmUCR.h"

namespace {

const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);

// Peak resident memory of this process image (getrusage would count the
// parent's memory at the fork as well).
long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class TNoProgress : public IOffenseRunProgress {
public:
    void BeginPass(const QString&, int, bool) override {}
    void Step(const QString&, int) override {}
    void SetPanelText(const QString&) override {}
    bool CancelRequested() override { return false; }
};

// Child: one measurement; prints "seconds statements offenses peakKiB connections".
int Measure(const QString& ini, const QString& what) {
    TQuelmarkIni::SetProcessIniFileName(ini);
    TdtmUCR ucr;
    QElapsedTimer timer;
    qint64 statements = 0;
    qint64 offenses = 0;
    qint64 connections = 0;
    if (what == u"floor") {
        const QString connectString =
            ucr.QmConfigInfo()->GetConnectString(QStringLiteral("OFFENSE"));
        timer.start();
        const TNativeReadResult read = NativeRead(connectString, kFrom, kTo);
        statements = read.Statements;
        offenses = read.Offenses;
        connections = 1;
    } else {
        TUcrHeaderChoices choices;
        choices.DateFrom = what == u"empty" ? QDate(2030, 1, 1) : kFrom;
        choices.DateTo = what == u"empty" ? QDate(2030, 12, 31) : kTo;
        choices.AgencyName = QStringLiteral("All Agencies");
        choices.Preparer = TUcrPreparer{QStringLiteral("BENCH"), QStringLiteral("Bench Mark"),
                                        QStringLiteral("8505550100")};
        TOffenseSubmissionRun run(ucr);
        TNoProgress progress;
        const qint64 statementsBefore = TQmSQLDatabase::StatementsExecutedInProcess();
        const qint64 connectionsBefore = TQmSQLDatabase::ConnectionsOpenedInProcess();
        timer.start();
        const TOffenseRunResult result = run.Run(choices, progress);
        const qint64 elapsed = timer.nsecsElapsed();
        statements = TQmSQLDatabase::StatementsExecutedInProcess() - statementsBefore;
        connections = TQmSQLDatabase::ConnectionsOpenedInProcess() - connectionsBefore;
        offenses = result.Counters.OffenseReports;
        if (!result.ReportNo.isEmpty())
            ucr.DeleteReport(result.ReportNo);  // keeps the installation as it was
        QmStdOut() << elapsed / 1e9 << ' ' << statements << ' ' << offenses << ' ' << PeakKiB()
                   << ' ' << connections << Qt::endl;
        return 0;
    }
    QmStdOut() << timer.nsecsElapsed() / 1e9 << ' ' << statements << ' ' << offenses << ' '
               << PeakKiB() << ' ' << connections << Qt::endl;
    return 0;
}

struct TMeasurement {
    double Seconds = 0;
    qint64 Statements = 0;
    qint64 Offenses = 0;
    long PeakKiB = 0;
    qint64 Connections = 0;
};

TMeasurement RunChild(const QString& ini, const char* what) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), ini, QLatin1String(what)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw EQmError(QStringLiteral("The %1 measurement failed.").arg(QLatin1String(what)));
    const QStringList f =
        QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(u' ');
    return {f.value(0).toDouble(), f.value(1).toLongLong(), f.value(2).toLongLong(),
            f.value(3).toLong(), f.value(4).toLongLong()};
}

// Creates database Name on the server of ConnInfo unless it exists.
void EnsurePgDatabase(const QString& connInfo, const QString& name) {
    PGconn* conn = PQconnectdb(connInfo.toUtf8().constData());
    const std::unique_ptr<PGconn, void (*)(PGconn*)> guard(conn, PQfinish);
    if (PQstatus(conn) != CONNECTION_OK)
        throw EQmError(
            QStringLiteral("Cannot connect: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
    const QByteArray n = name.toUtf8();
    const char* values[] = {n.constData()};
    PGresult* found = PQexecParams(conn, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                                   values, nullptr, nullptr, 0);
    const bool exists = PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) > 0;
    PQclear(found);
    if (exists) return;
    // Name is "ucrbench_" and digits: a plain identifier.
    PGresult* created = PQexec(conn, QByteArray("CREATE DATABASE " + n).constData());
    const bool ok = PQresultStatus(created) == PGRES_COMMAND_OK;
    const QString error = QString::fromUtf8(PQresultErrorMessage(created));
    PQclear(created);
    if (!ok) throw EQmError(QStringLiteral("Cannot create database %1: %2").arg(name, error));
}

// The installation of N offenses; PgConnInfo empty: on SQLite.
QString Installation(const QString& dir, int offenses, const QString& pgConnInfo) {
    const bool pg = !pgConnInfo.isEmpty();
    const QString folder = QDir(dir).filePath(
        QStringLiteral("%1offenses-%2").arg(pg ? QStringLiteral("pg-") : QString()).arg(offenses));
    TDemoInstallOptions options;
    options.Dir = folder;
    options.Offenses = offenses;
    options.Arrests = 0;
    options.PeriodFrom = kFrom;
    options.PeriodTo = kTo;
    if (pg) {
        const QString database = QStringLiteral("ucrbench_%1").arg(offenses);
        options.Backend = TQmBackend::PostgreSQL;
        options.PgConnInfo = pgConnInfo + QStringLiteral(" dbname=") + database;
        if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Quelmark.ini"))))
            EnsurePgDatabase(pgConnInfo, database);
    }
    TDemoInstaller installer(options, [](const QString&) {});
    if (!QFileInfo::exists(installer.IniFile())) {
        QmStdOut() << "Laying out " << folder << " ..." << Qt::endl;
        installer.Install();
    }
    return installer.IniFile();
}

void Bench(const QList<int>& sizes, const QString& dir, const QString& pgConnInfo) {
    QmStdOut() << (pgConnInfo.isEmpty() ? "SQLite" : "PostgreSQL") << Qt::endl
               << "offenses  run s  us/offense  floor s  run/floor  empty-period run s  "
                  "connections  statements(run/floor)  peak MiB(run/floor)"
               << Qt::endl;
    for (int n : sizes) {
        const QString ini = Installation(dir, n, pgConnInfo);
        RunChild(ini, "floor");  // warms the file cache for the measurements
        const TMeasurement floor = RunChild(ini, "floor");
        const TMeasurement run = RunChild(ini, "run");
        const TMeasurement empty = RunChild(ini, "empty");
        QmStdOut() << QString::asprintf(
                          "%8lld  %5.2f  %10.1f  %7.2f  %9.2f  %18.3f  %11lld  %10lld/%-10lld  "
                          "%8.1f/%-8.1f",
                          run.Offenses, run.Seconds,
                          run.Seconds * 1e6 / std::max<qint64>(run.Offenses, 1), floor.Seconds,
                          run.Seconds / floor.Seconds, empty.Seconds, run.Connections,
                          run.Statements, floor.Statements, run.PeakKiB / 1024.0,
                          floor.PeakKiB / 1024.0)
                   << Qt::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == u"--measure") return Measure(args.value(1), args.value(2));
        QList<int> sizes{10000, 100000, 1000000};
        QString dir = QDir::current().filePath(QStringLiteral("bench"));
        QString pgConnInfo;
        for (int i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == u"--sizes") {
                sizes.clear();
                for (const QString& s : args[i + 1].split(u',')) sizes << s.toInt();
            } else if (args[i] == u"--dir") {
                dir = args[i + 1];
            } else if (args[i] == u"--pg") {
                pgConnInfo = args[i + 1];
            }
        }
        QDir().mkpath(dir);
        Bench(sizes, dir, {});
        if (!pgConnInfo.isEmpty()) Bench(sizes, dir, pgConnInfo);
        return 0;
    } catch (const EQmError& e) {
        std::fprintf(stderr, "ucr-bench: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
