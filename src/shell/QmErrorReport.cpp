/*
 * Gathers the facts of an error and turns them into an ordered, sectioned report.
 * CurrentExceptionFacts recovers the class and message of the active exception by rethrowing it.
 * BuildErrorReport then appends sections in a fixed order, filling some from those facts and
 * others from queries of the program, computer, network and loaded modules. TQmErrorReport keeps
 * the sections as titled lists of name/value pairs. ToText renders them in the order they were
 * added, and Value looks up a single entry.
 */
#include "shell/QmErrorReport.h"

#include <cxxabi.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

#include "data_access/QmErrors.h"
#include "data_access/QmVersionInfo.h"
#include "shell/QmProcessModules.h"
#include "shell/QuelmarkEurekaProcs7.h"
#include "shell/sysinfo_funcs.h"

namespace {

QString DateTimeText(const QDateTime& time) {
    // An invalid time, such as one never set, becomes an empty value.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Integer division truncates: 1,610,612,736 bytes gives "1536 MB", and anything below 1 MiB gives
// "0 MB".
QString Megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024)); }

// For example, 93784 seconds gives 1 day and 7384 seconds left, which is "1 days 02:03:04"; hours,
// minutes and seconds are zero-padded to two digits.
QString Duration(qint64 seconds) {
    return QStringLiteral("%1 days %2:%3:%4")
        .arg(seconds / 86400)
        .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void AddApplication(TQmErrorReport& report) {
    const QString program = QCoreApplication::applicationFilePath();
    auto& s = report.AddSection(QStringLiteral("Application"));
    // Parameters leave out the first argument, the program itself.
    s.Lines = {{QStringLiteral("Start Date"), DateTimeText(ProcessStartTime())},
               {QStringLiteral("Name/Description"), QmProgramName()},
               {QStringLiteral("Version Number"), TQmVersionInfo().FileVersion()},
               {QStringLiteral("Parameters"), QCoreApplication::arguments().mid(1).join(u' ')},
               {QStringLiteral("Compilation Date"), DateTimeText(ProgramBuildTime())},
               {QStringLiteral("Path"), program}};
}

void AddError(TQmErrorReport& report, const TQmErrorFacts& error) {
    auto& s = report.AddSection(QStringLiteral("Exception"));
    s.Lines = {{QStringLiteral("Date"), DateTimeText(error.Time)},
               {QStringLiteral("Type"), error.ClassName},
               {QStringLiteral("Message"), error.Message}};
    // s is fully filled before this second AddSection, which may move the sections and invalidate
    // s.
    auto& stack = report.AddSection(QStringLiteral("Call Stack"));
    // Frames have an empty name, so ToText writes each one alone on its line.
    for (const QString& frame : error.StackTrace) stack.Lines.push_back({{}, frame});
}

void AddActiveControls(TQmErrorReport& report, const TQmErrorFacts& error) {
    auto& s = report.AddSection(QStringLiteral("Active Controls"));
    s.Lines = {{QStringLiteral("Form Class"), error.ActiveFormClass},
               {QStringLiteral("Form Text"), error.ActiveFormCaption},
               {QStringLiteral("Control Class"), error.ActiveControlClass},
               {QStringLiteral("Control Text"), error.ActiveControlText}};
}

void AddComputer(TQmErrorReport& report) {
    // The disk figures are for the file system that holds the program's folder.
    const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    auto& s = report.AddSection(QStringLiteral("Computer"));
    s.Lines = {{QStringLiteral("Name"), ComputerName()},
               {QStringLiteral("User"), ProcessUserName()},
               {QStringLiteral("Total Memory"), Megabytes(TotalMemory())},
               {QStringLiteral("Free Memory"), Megabytes(FreeMemory())},
               {QStringLiteral("Total Disk"), Megabytes(TotalDiskSpace(folder))},
               {QStringLiteral("Free Disk"), Megabytes(FreeDiskSpace(folder))},
               {QStringLiteral("System Up Time"), Duration(SystemUptimeSeconds())},
               {QStringLiteral("Processor"), ProcessorDescription()},
               {QStringLiteral("Display Mode"), DisplayMode()}};
}

void AddOperatingSystem(TQmErrorReport& report) {
    auto& s = report.AddSection(QStringLiteral("Operating System"));
    s.Lines = {{QStringLiteral("Type"), OperatingSystemDescription()},
               {QStringLiteral("Language"), SystemLanguage()}};
}

void AddNetwork(TQmErrorReport& report) {
    const TQmNetworkFacts net = NetworkFacts();
    auto& s = report.AddSection(QStringLiteral("Network"));
    s.Lines = {{QStringLiteral("IP Address"), net.Address},
               {QStringLiteral("Subnet Mask"), net.SubnetMask},
               {QStringLiteral("Gateway"), net.Gateway},
               {QStringLiteral("DNS 1"), net.NameServer1},
               {QStringLiteral("DNS 2"), net.NameServer2}};
}

void AddCustomData(TQmErrorReport& report, const TQmErrorFacts& error) {
    auto& s = report.AddSection(QStringLiteral("Custom Data"));
    // Facts from a crash note carry the previous run's fields; otherwise the current fields are
    // used.
    const QStringList lines =
        error.CustomData.isEmpty() ? QmErrorReportCustomData() : error.CustomData;
    for (const QString& line : lines) s.Lines.push_back({{}, line});
}

void AddModules(TQmErrorReport& report) {
    auto& s = report.AddSection(QStringLiteral("Modules"));
    // When the module list is unavailable, the section keeps its title but has no lines; trimming
    // removes the space left by an empty version or path.
    for (const TQmModuleInfo& module : LoadedModules().value_or(std::vector<TQmModuleInfo>{})) {
        s.Lines.push_back({module.Name, (module.Version + u' ' + module.Path).trimmed()});
    }
}

}  // namespace

TQmErrorFacts CurrentExceptionFacts() {
    TQmErrorFacts facts;
    facts.Time = QDateTime::currentDateTime();
    facts.StackTrace = CurrentStackTrace(1);
    const std::exception_ptr current = std::current_exception();
    // No exception is active when std::terminate was called directly or outside any handler.
    if (!current) {
        facts.ClassName = QStringLiteral("std::terminate");
        facts.Message = QStringLiteral("The program was terminated.");
        return facts;
    }
    // Rethrowing is the only way to reach the exception's dynamic type. EQmError is tried first so
    // that its Message() is used rather than what().
    try {
        std::rethrow_exception(current);
    } catch (const EQmError& e) {
        facts.ClassName = QmExceptionClassName(typeid(e));
        facts.Message = e.Message();
    } catch (const std::exception& e) {
        facts.ClassName = QmExceptionClassName(typeid(e));
        facts.Message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Covers exceptions of any other type, such as a thrown int; the ABI call reports the type
        // of the exception being handled.
        const std::type_info* type = abi::__cxa_current_exception_type();
        facts.ClassName = type ? QmExceptionClassName(*type) : QStringLiteral("unknown");
        facts.Message = QStringLiteral("An exception of class %1.").arg(facts.ClassName);
    }
    return facts;
}

TQmErrorReport::TSection& TQmErrorReport::AddSection(const QString& title) {
    // The returned reference is valid only until the next AddSection, which may reallocate the
    // vector.
    FSections.push_back({title, {}});
    return FSections.back();
}

// Sections are searched in order, so with duplicate titles the first match wins; an empty Name
// matches the first unnamed line.
QString TQmErrorReport::Value(const QString& title, const QString& name) const {
    for (const TSection& section : FSections) {
        if (section.Title != title) continue;
        for (const auto& [key, value] : section.Lines) {
            if (key == name) return value;
        }
    }
    return {};
}

QString TQmErrorReport::ToText() const {
    QString text;
    for (const TSection& section : FSections) {
        // Each section ends with a blank line, for example "[Operating System]", then "Type: ..."
        // and "Language: ...", then an empty line.
        text += u'[' + section.Title + QStringLiteral("]\n");
        for (const auto& [name, value] : section.Lines) {
            text += (name.isEmpty() ? value : name + QStringLiteral(": ") + value) + u'\n';
        }
        text += u'\n';
    }
    return text;
}

// The section order here is the order ToText writes them in.
TQmErrorReport BuildErrorReport(const TQmErrorFacts& error) {
    TQmErrorReport report;
    AddApplication(report);
    AddError(report, error);
    AddActiveControls(report, error);
    AddComputer(report);
    AddOperatingSystem(report);
    AddNetwork(report);
    AddCustomData(report, error);
    AddModules(report);
    return report;
}

void AddUserSteps(TQmErrorReport& report, const QString& userSteps) {
    // Text that is blank after trimming adds no section. Leading and trailing blank lines are
    // dropped, while inner blank lines stay as empty lines.
    if (userSteps.trimmed().isEmpty()) return;
    auto& s = report.AddSection(QStringLiteral("Steps"));
    for (const QString& line : userSteps.trimmed().split(u'\n')) s.Lines.push_back({{}, line});
}

QString ErrorReportFileName(const QString& programName, const QDateTime& time) {
    return programName + time.toString(QStringLiteral("_yyyyMMdd_HHmmss")) + QStringLiteral(".zip");
}
