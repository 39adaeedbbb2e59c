// ucr-bench [--sizes N,N,...] [--dir FOLDER]
//
// For each size N: lays out (once, kept in FOLDER/offenses-N) a demo
// installation with N synthetic offenses, then measures in fresh child
// processes, after one reading that warms the file cache, (a) the plain
// bulk reading of every offense of the year with its charges, persons,
// property and vehicles and (b) an offense submission over the same year. Prints offenses per second, the ratio run
// time / read time, the statements each issued and each child's peak memory.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

#include "DemoInstaller.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"
#include "data_access/QuelmarkCfg.h"
#include "offense_summary/OffenseRecordReader.h"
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

// Child: one measurement; prints "seconds statements offenses peakKiB".
int Measure(const QString& ini, const QString& what) {
    TQuelmarkIni::SetProcessIniFileName(ini);
    TdtmUCR ucr;
    QElapsedTimer timer;
    qint64 statements = 0;
    qint64 offenses = 0;
    if (what == u"read") {
        TOffenseSelection selection;
        selection.DateFrom = kFrom;
        selection.DateTo = kTo;
        TOffenseRecordReader reader(ucr.QmConfigInfo());
        timer.start();
        qint64 rows = 0;
        reader.Read(selection, {}, [&](const TOffenseRecord& r) {
            ++offenses;
            rows += static_cast<qint64>(r.Charges.size() + r.Persons.size() + r.Property.size() +
                                        r.Vehicles.size());
            return true;
        });
        statements = reader.StatementsIssued();
    } else {
        TUcrHeaderChoices choices;
        choices.DateFrom = kFrom;
        choices.DateTo = kTo;
        choices.AgencyName = QStringLiteral("All Agencies");
        choices.Preparer = TUcrPreparer{QStringLiteral("BENCH"), QStringLiteral("Bench Mark"),
                                        QStringLiteral("8505550100")};
        TOffenseSubmissionRun run(ucr);
        TNoProgress progress;
        timer.start();
        const TOffenseRunResult result = run.Run(choices, progress);
        statements = run.StatementsIssued();
        offenses = result.Counters.OffenseReports;
        ucr.DeleteReport(result.ReportNo);  // keeps the installation as it was
    }
    QmStdOut() << timer.nsecsElapsed() / 1e9 << ' ' << statements << ' ' << offenses << ' ' << PeakKiB()
          << Qt::endl;
    return 0;
}

struct TMeasurement {
    double Seconds = 0;
    qint64 Statements = 0;
    qint64 Offenses = 0;
    long PeakKiB = 0;
};

TMeasurement RunChild(const QString& ini, const char* what) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), ini, QLatin1String(what)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw EQmError(QStringLiteral("The %1 measurement failed.").arg(QLatin1String(what)));
    const QStringList f = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(u' ');
    return {f.value(0).toDouble(), f.value(1).toLongLong(), f.value(2).toLongLong(), f.value(3).toLong()};
}

QString Installation(const QString& dir, int offenses) {
    const QString folder = QDir(dir).filePath(QStringLiteral("offenses-%1").arg(offenses));
    TDemoInstallOptions options;
    options.Dir = folder;
    options.Offenses = offenses;
    options.Arrests = 0;
    options.PeriodFrom = kFrom;
    options.PeriodTo = kTo;
    TDemoInstaller installer(options, [](const QString&) {});
    if (!QFileInfo::exists(installer.IniFile())) {
        QmStdOut() << "Laying out " << folder << " ..." << Qt::endl;
        installer.Install();
    }
    return installer.IniFile();
}

int Bench(const QList<int>& sizes, const QString& dir) {
    QmStdOut() << "offenses  run s   offenses/s  read s  run/read  statements(run/read)  peak MiB(run/read)"
          << Qt::endl;
    for (int n : sizes) {
        const QString ini = Installation(dir, n);
        RunChild(ini, "read");  // warms the file cache for both measurements
        const TMeasurement read = RunChild(ini, "read");
        const TMeasurement run = RunChild(ini, "run");
        QmStdOut() << QString::asprintf("%8lld  %6.2f  %10.0f  %6.2f  %8.2f  %10lld/%-10lld  %8.1f/%-8.1f",
                                   run.Offenses, run.Seconds, run.Offenses / run.Seconds, read.Seconds,
                                   run.Seconds / read.Seconds, run.Statements, read.Statements,
                                   run.PeakKiB / 1024.0, read.PeakKiB / 1024.0)
              << Qt::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == u"--measure") return Measure(args.value(1), args.value(2));
        QList<int> sizes{10000, 100000, 1000000};
        QString dir = QDir::current().filePath(QStringLiteral("bench"));
        for (int i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == u"--sizes") {
                sizes.clear();
                for (const QString& s : args[i + 1].split(u',')) sizes << s.toInt();
            } else if (args[i] == u"--dir") {
                dir = args[i + 1];
            }
        }
        QDir().mkpath(dir);
        return Bench(sizes, dir);
    } catch (const EQmError& e) {
        std::fprintf(stderr, "ucr-bench: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
