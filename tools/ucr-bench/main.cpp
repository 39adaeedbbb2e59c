// ucr-bench [--sizes N,N,...] [--arrests N,N,...] [--dir FOLDER] [--pg CONNINFO]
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
// --arrests does the same for arrest submissions (both variants) over N
// synthetic arrests, against the native read of the arrests' rows
// (FOLDER/arrests-N, database "ucrbench_arrests_N"); 0 skips them.
// Beside them it times the printouts to PDF, each in a fresh process, with
// its pages and peak memory: the offense validation listing of all
// categories and the offense submission form of the year (both stored
// once and kept in the installation), and the arrestee listing of the
// year; and the desktop preview of the validation listing (its pages
// prepared, then each read back and painted once).
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "DemoInstaller.h"
#include "NativeRead.h"
#include "arrest_summary/ArrestSubmissionRun.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QuelmarkCfg.h"
#include "offense_summary/OffenseSubmissionRun.h"
#include "offense_summary/OffenseValidation.h"
#include "offense_summary/OffenseValidationRun.h"
#include "reports/ArresteeLayout.h"
#include "reports/PrintTexts.h"
#include "reports/PrintedReport.h"
#include "reports/RbPageSpool.h"
#include "reports/ReportLayouts.h"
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
    void BeginPass(const QString&, int, bool, TRunPass) override {}
    void Step(const QString&, int) override {}
    void SetPanelText(const QString&) override {}
    bool CancelRequested() override { return false; }
};

TUcrHeaderChoices BenchChoices(bool emptyPeriod) {
    TUcrHeaderChoices choices;
    choices.DateFrom = emptyPeriod ? QDate(2030, 1, 1) : kFrom;
    choices.DateTo = emptyPeriod ? QDate(2030, 12, 31) : kTo;
    choices.AgencyName = QStringLiteral("All Agencies");
    choices.Facts.Preparer = TUcrPreparer{QStringLiteral("BENCH"), QStringLiteral("Bench Mark"),
                                          QStringLiteral("8505550100")};
    return choices;
}

// Runs the submission What names; returns the records its first pass
// selected and the stored report's number.
std::pair<qint64, QString> RunSubmission(TdtmUCR& ucr, const QString& what) {
    TNoProgress progress;
    const bool empty = what.endsWith(u"empty");
    if (what.startsWith(u"arrest")) {
        const EArrestReportKind kind =
            what == u"arrest-jail" ? EArrestReportKind::JailBook : EArrestReportKind::Regular;
        const TArrestRunResult result =
            TArrestSubmissionRun(ucr).Run(BenchChoices(empty), kind, progress);
        return {result.Counters.Reported, result.ReportNo};
    }
    const TOffenseRunResult result = TOffenseSubmissionRun(ucr).Run(BenchChoices(empty), progress);
    return {result.Counters.OffenseReports, result.ReportNo};
}

// The report the printouts of What ("validation" or "submission") print:
// the one stored by an earlier bench, or one run now and kept.
QString KeptReport(TdtmUCR& ucr, const QString& what) {
    const bool validation = what == u"validation";
    const QString type =
        validation ? QStringLiteral("Offense Validation - ") + OffenseValidation::kAllCategories
                   : QStringLiteral("Offense Submission Report");
    const QString kept =
        LookupSingleValue(
            *ucr.dbUCR(),
            QStringLiteral("SELECT MAX(UcrReportNo) FROM UCR WHERE ReportType = :ReportType"),
            {type})
            .toString();
    if (!kept.isEmpty()) return kept;
    TNoProgress progress;
    if (validation) {
        return TOffenseValidationRun(ucr)
            .Run(BenchChoices(false), OffenseValidation::kAllCategories, progress)
            .ReportNo;
    }
    return TOffenseSubmissionRun(ucr).Run(BenchChoices(false), progress).ReportNo;
}

// The layout of Printout ("validation", "submission", "arrestees").
TRbLayout PrintedLayout(TdtmUCR& ucr, const QString& printout, const QString& reportNo) {
    if (printout == u"arrestees") {
        return ArresteeLayout(ReadArrestees(ucr, kFrom, kTo),
                              PrintedDate(kFrom) + QStringLiteral(" to ") + PrintedDate(kTo),
                              QDateTime::currentDateTime());
    }
    const std::optional<TPrintedReport> report = ReadPrintedReport(ucr, reportNo);
    if (!report) throw EQmError(QStringLiteral("Report %1 not found.").arg(reportNo));
    const TPrintTitle title{QStringLiteral("Bench County Sheriff's Office"),
                            QStringLiteral("Sheriff Bench Mark")};
    std::optional<TRbLayout> layout = StoredReportLayout(*report, title);
    if (!layout) throw EQmError(QStringLiteral("Report %1 has no layout.").arg(reportNo));
    return std::move(*layout);
}

// What ("print-..." or "preview-...") with a printout: printed into a PDF
// file beside Ini, or prepared as the desktop's preview prepares it (every
// page spooled beside Ini) and every page then read back and painted once
// at screen resolution, as when paging through. Returns the pages.
int PrintOut(TdtmUCR& ucr, const QString& ini, const QString& what, const QString& reportNo) {
    const QString printout = what.section(u'-', 1);
    const TRbLayout layout = PrintedLayout(ucr, printout, reportNo);
    if (what.startsWith(u"preview-")) {
        const auto spool = TRbPageSpool::Compose(layout, QFileInfo(ini).absolutePath());
        const QSizeF paper = layout.PageLayout().fullRect(QPageLayout::Millimeter).size();
        QImage screen(int(paper.width() * 4), int(paper.height() * 4), QImage::Format_RGB32);
        screen.setDotsPerMeterX(4000);
        screen.setDotsPerMeterY(4000);
        for (int i = 0; i < spool->PageCount(); ++i) {
            screen.fill(Qt::white);
            QPainter painter(&screen);
            RbPaintPage(painter, spool->Page(i));
        }
        return spool->PageCount();
    }
    const QString pdf = QFileInfo(ini).dir().filePath(what + QStringLiteral(".pdf"));
    const int pages = RbWritePdf(layout, pdf, layout.Name);
    QFile::remove(pdf);
    return pages;
}

// Child: one measurement ("floor", "run", "empty", "arrest-floor",
// "arrest-run", "arrest-jail", "arrest-empty", "keep-validation",
// "keep-submission", "print-validation", "print-submission",
// "print-arrestees", "preview-validation"); prints "seconds statements records peakKiB
// connections pages".
int Measure(const QString& ini, const QString& what) {
    TQuelmarkIni::SetProcessIniFileName(ini);
    // Nothing measured reads the module's detail datasets: they stay
    // unscoped, so that the reports kept for the printouts are not read.
    TdtmUCR ucr(nullptr, false);
    QElapsedTimer timer;
    qint64 statements = 0;
    qint64 records = 0;
    qint64 connections = 0;
    qint64 elapsed = 0;
    qint64 pages = 0;
    if (what.startsWith(u"keep-")) {
        KeptReport(ucr, what.mid(5));
    } else if (what.startsWith(u"print-") || what.startsWith(u"preview-")) {
        // The stored report is found before the clock starts.
        const QString printout = what.section(u'-', 1);
        const QString reportNo = printout == u"arrestees" ? QString() : KeptReport(ucr, printout);
        timer.start();
        pages = PrintOut(ucr, ini, what, reportNo);
        elapsed = timer.nsecsElapsed();
    } else if (what.endsWith(u"floor")) {
        const bool arrests = what.startsWith(u"arrest");
        const QString connectString = ucr.QmConfigInfo()->GetConnectString(
            arrests ? QStringLiteral("ARREST") : QStringLiteral("OFFENSE"));
        timer.start();
        const TNativeReadResult read = NativeRead(
            connectString, kFrom, kTo, arrests ? ENativeRead::Arrests : ENativeRead::Offenses);
        elapsed = timer.nsecsElapsed();
        statements = read.Statements;
        records = read.Offenses;
        connections = 1;
    } else {
        const qint64 statementsBefore = TQmSQLDatabase::StatementsExecutedInProcess();
        const qint64 connectionsBefore = TQmSQLDatabase::ConnectionsOpenedInProcess();
        timer.start();
        const auto [selected, reportNo] = RunSubmission(ucr, what);
        elapsed = timer.nsecsElapsed();
        statements = TQmSQLDatabase::StatementsExecutedInProcess() - statementsBefore;
        connections = TQmSQLDatabase::ConnectionsOpenedInProcess() - connectionsBefore;
        records = selected;
        if (!reportNo.isEmpty()) ucr.DeleteReport(reportNo);  // keeps the installation as it was
    }
    QmStdOut() << elapsed / 1e9 << ' ' << statements << ' ' << records << ' ' << PeakKiB() << ' '
               << connections << ' ' << pages << Qt::endl;
    return 0;
}

struct TMeasurement {
    double Seconds = 0;
    qint64 Statements = 0;
    qint64 Offenses = 0;
    long PeakKiB = 0;
    qint64 Connections = 0;
    qint64 Pages = 0;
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
            f.value(3).toLong(),   f.value(4).toLongLong(), f.value(5).toLongLong()};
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

// The installation of N offenses (Arrests: N arrests); PgConnInfo empty: on SQLite.
QString Installation(const QString& dir, int size, const QString& pgConnInfo,
                     bool arrests = false) {
    const bool pg = !pgConnInfo.isEmpty();
    const QString kind = arrests ? QStringLiteral("arrests") : QStringLiteral("offenses");
    const QString folder = QDir(dir).filePath(
        QStringLiteral("%1%2-%3").arg(pg ? QStringLiteral("pg-") : QString(), kind).arg(size));
    TDemoInstallOptions options;
    options.Dir = folder;
    options.Offenses = arrests ? 0 : size;
    options.Arrests = arrests ? size : 0;
    options.PeriodFrom = kFrom;
    options.PeriodTo = kTo;
    if (pg) {
        const QString database =
            (arrests ? QStringLiteral("ucrbench_arrests_%1") : QStringLiteral("ucrbench_%1"))
                .arg(size);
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
                  "connections  statements(run/floor)  peak MiB(run/floor)  "
                  "validation print s/pages/MiB  submission print s/pages/MiB  "
                  "validation preview s/pages/MiB"
               << Qt::endl;
    for (int n : sizes) {
        const QString ini = Installation(dir, n, pgConnInfo);
        RunChild(ini, "floor");  // warms the file cache for the measurements
        const TMeasurement floor = RunChild(ini, "floor");
        const TMeasurement run = RunChild(ini, "run");
        const TMeasurement empty = RunChild(ini, "empty");
        RunChild(ini, "keep-validation");
        RunChild(ini, "keep-submission");
        const TMeasurement validation = RunChild(ini, "print-validation");
        const TMeasurement submission = RunChild(ini, "print-submission");
        const TMeasurement preview = RunChild(ini, "preview-validation");
        QmStdOut() << QString::asprintf(
                          "%8lld  %5.2f  %10.1f  %7.2f  %9.2f  %18.3f  %11lld  %10lld/%-10lld  "
                          "%8.1f/%-8.1f  %7.2f/%6lld/%6.1f  %7.2f/%6lld/%6.1f  %7.2f/%6lld/%6.1f",
                          run.Offenses, run.Seconds,
                          run.Seconds * 1e6 / std::max<qint64>(run.Offenses, 1), floor.Seconds,
                          run.Seconds / floor.Seconds, empty.Seconds, run.Connections,
                          run.Statements, floor.Statements, run.PeakKiB / 1024.0,
                          floor.PeakKiB / 1024.0, validation.Seconds, validation.Pages,
                          validation.PeakKiB / 1024.0, submission.Seconds, submission.Pages,
                          submission.PeakKiB / 1024.0, preview.Seconds, preview.Pages,
                          preview.PeakKiB / 1024.0)
                   << Qt::endl;
    }
}

void BenchArrests(const QList<int>& sizes, const QString& dir, const QString& pgConnInfo) {
    QmStdOut()
        << (pgConnInfo.isEmpty() ? "SQLite" : "PostgreSQL") << ", arrest submissions" << Qt::endl
        << "arrests  floor s  run s  us/arrest  run/floor  jail-book s  us/arrest  jail/floor  "
           "empty-period s  connections  statements(run/floor)  peak MiB(run/floor)  "
           "arrestee print s/pages/MiB"
        << Qt::endl;
    for (int n : sizes) {
        const QString ini = Installation(dir, n, pgConnInfo, true);
        RunChild(ini, "arrest-floor");  // warms the file cache for the measurements
        const TMeasurement floor = RunChild(ini, "arrest-floor");
        const TMeasurement run = RunChild(ini, "arrest-run");
        const TMeasurement jail = RunChild(ini, "arrest-jail");
        const TMeasurement empty = RunChild(ini, "arrest-empty");
        const TMeasurement arrestees = RunChild(ini, "print-arrestees");
        const double perArrest = 1e6 / std::max<qint64>(run.Offenses, 1);
        QmStdOut()
            << QString::asprintf(
                   "%7lld  %7.2f  %5.2f  %9.1f  %9.2f  %11.2f  %9.1f  %10.2f  %13.3f  %11lld  "
                   "%10lld/%-10lld  %8.1f/%-8.1f  %7.2f/%6lld/%6.1f",
                   run.Offenses, floor.Seconds, run.Seconds, run.Seconds * perArrest,
                   run.Seconds / floor.Seconds, jail.Seconds, jail.Seconds * perArrest,
                   jail.Seconds / floor.Seconds, empty.Seconds, run.Connections, run.Statements,
                   floor.Statements, run.PeakKiB / 1024.0, floor.PeakKiB / 1024.0,
                   arrestees.Seconds, arrestees.Pages, arrestees.PeakKiB / 1024.0)
            << Qt::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Printouts need fonts, hence a GUI application, but never a display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 3 &&
        (QByteArray(argv[3]).startsWith("print-") || QByteArray(argv[3]).startsWith("preview-"))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.value(0) == u"--measure") return Measure(args.value(1), args.value(2));
        QList<int> sizes{10000, 100000, 1000000};
        QList<int> arrestSizes{100000, 1000000};
        QString dir = QDir::current().filePath(QStringLiteral("bench"));
        QString pgConnInfo;
        for (int i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == u"--sizes") {
                sizes.clear();
                for (const QString& s : args[i + 1].split(u',')) sizes << s.toInt();
            } else if (args[i] == u"--arrests") {
                arrestSizes.clear();
                for (const QString& s : args[i + 1].split(u',')) {
                    if (s.toInt() > 0) arrestSizes << s.toInt();
                }
            } else if (args[i] == u"--dir") {
                dir = args[i + 1];
            } else if (args[i] == u"--pg") {
                pgConnInfo = args[i + 1];
            }
        }
        QDir().mkpath(dir);
        if (!sizes.isEmpty() && sizes.front() > 0) Bench(sizes, dir, {});
        if (!arrestSizes.isEmpty()) BenchArrests(arrestSizes, dir, {});
        if (!pgConnInfo.isEmpty()) {
            if (!sizes.isEmpty() && sizes.front() > 0) Bench(sizes, dir, pgConnInfo);
            if (!arrestSizes.isEmpty()) BenchArrests(arrestSizes, dir, pgConnInfo);
        }
        return 0;
    } catch (const EQmError& e) {
        std::fprintf(stderr, "ucr-bench: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
