/*
 * Gathers workstation and process facts for error reports from Linux sources: text files under
 * /proc and /etc (read by ReadTextFile and picked apart by FieldOf), C library calls such as
 * sysinfo, statvfs, getpwuid and getifaddrs, and Qt's system classes. A source that cannot be read
 * yields an empty text, an invalid date or zero instead of an error. NameServersOf and
 * DefaultGatewayOf parse text handed to them, and NetworkFacts feeds them the file contents.
 * CurrentStackTrace takes raw frames from backtrace() and passes each one through DemangledFrame.
 */
#include "shell/sysinfo_funcs.h"

#include <arpa/inet.h>
#include <cxxabi.h>
#include <execinfo.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>
#include <cstdlib>

namespace {

QString ReadTextFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives empty text, which the parsers below see as having no lines or
    // fields.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readAll());
}

// The value of the first "Key: value" or "KEY=value" line of Text.
QString FieldOf(const QString& text, const QString& key, QChar separator) {
    // Only the first separator splits a line, and the key is compared after trimming, so
    // "MemAvailable:   8123456 kB" yields "8123456 kB". at > 0 skips lines that start with the
    // separator.
    for (const QString& line : text.split(u'\n')) {
        const qsizetype at = line.indexOf(separator);
        if (at > 0 && line.left(at).trimmed() == key) return line.mid(at + 1).trimmed();
    }
    return {};
}

QString DottedAddress(const sockaddr* address) {
    // Null and non-IPv4 addresses, such as IPv6 ones, give empty text.
    if (!address || address->sa_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? QString::fromLatin1(text)
                                                                : QString();
}

}  // namespace

QDateTime ProcessStartTime() {
    // Field 22 of /proc/self/stat: clock ticks after boot; "btime" of /proc/stat: boot.
    const QString stat = ReadTextFile(QStringLiteral("/proc/self/stat"));
    // The command name in parentheses may contain spaces or ')', so splitting starts two
    // characters after the last ')'. Index 0 is then field 3 (the state), which puts field 22 at
    // index 19.
    const QStringList fields = stat.mid(stat.lastIndexOf(u')') + 2).split(u' ');
    const qint64 boot =
        FieldOf(ReadTextFile(QStringLiteral("/proc/stat")), QStringLiteral("btime"), u' ')
            .toLongLong();
    const long ticks = sysconf(_SC_CLK_TCK);
    // Missing or short files, or an unknown tick rate, give an invalid date rather than a wrong
    // one.
    if (fields.size() < 20 || boot <= 0 || ticks <= 0) return {};
    // Ticks become whole seconds after boot by integer division: 12345 ticks at 100 per second
    // give 123 seconds, added to btime.
    return QDateTime::fromSecsSinceEpoch(boot + fields.at(19).toLongLong() / ticks);
}

QDateTime ProgramBuildTime() {
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

QString ComputerName() { return QSysInfo::machineHostName(); }

QString ProcessUserName() {
    const passwd* user = getpwuid(geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

qint64 TotalMemory() {
    struct sysinfo info {};
    // totalram counts units of mem_unit bytes; the product is taken in qint64 so large memory
    // cannot overflow the narrower field type.
    return sysinfo(&info) == 0 ? qint64(info.totalram) * info.mem_unit : 0;
}

qint64 FreeMemory() {
    const QString available = FieldOf(ReadTextFile(QStringLiteral("/proc/meminfo")),
                                      QStringLiteral("MemAvailable"), u':');
    // /proc/meminfo reports kB: "8123456 kB" gives 8123456 × 1024 bytes. A missing field converts
    // to 0.
    return available.section(u' ', 0, 0).toLongLong() * 1024;
}

qint64 TotalDiskSpace(const QString& path) {
    struct statvfs fs {};
    return statvfs(QFile::encodeName(path).constData(), &fs) == 0
               ? qint64(fs.f_blocks) * fs.f_frsize
               : 0;
}

qint64 FreeDiskSpace(const QString& path) {
    struct statvfs fs {};
    return statvfs(QFile::encodeName(path).constData(), &fs) == 0
               ? qint64(fs.f_bavail) * fs.f_frsize
               : 0;
}

qint64 SystemUptimeSeconds() {
    struct sysinfo info {};
    return sysinfo(&info) == 0 ? qint64(info.uptime) : 0;
}

QString ProcessorDescription() {
    const QString model =
        FieldOf(ReadTextFile(QStringLiteral("/proc/cpuinfo")), QStringLiteral("model name"), u':');
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // For example "8 x <model>". The CPU architecture stands in when cpuinfo has no "model name"
    // line.
    return QStringLiteral("%1 x %2").arg(count).arg(
        model.isEmpty() ? QSysInfo::currentCpuArchitecture() : model);
}

QString DisplayMode() {
    // Screens exist only under a QGuiApplication, so a core-only application gets empty text.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return QStringLiteral("%1x%2, %3 bit")
        .arg(screen->size().width())
        .arg(screen->size().height())
        .arg(screen->depth());
}

QString OperatingSystemDescription() {
    QString distribution = FieldOf(ReadTextFile(QStringLiteral("/etc/os-release")),
                                   QStringLiteral("PRETTY_NAME"), u'=');
    // os-release values may be quoted, and the quotes would otherwise end up in the report.
    distribution.remove(u'"');
    return QStringLiteral("%1 %2; %3; %4")
        .arg(QSysInfo::kernelType(), QSysInfo::kernelVersion(), distribution,
             QSysInfo::currentCpuArchitecture());
}

QString SystemLanguage() { return QLocale::system().name(); }

QStringList NameServersOf(const QString& resolvConf) {
    QStringList servers;
    for (const QString& line : resolvConf.split(u'\n')) {
        // simplified() collapses tabs and runs of spaces so the words split cleanly. Comment lines
        // and other keywords do not match.
        const QStringList words = line.simplified().split(u' ');
        if (words.size() >= 2 && words.at(0) == QLatin1String("nameserver")) servers << words.at(1);
    }
    return servers;
}

QString DefaultGatewayOf(const QString& procNetRoute) {
    // Columns: Iface Destination Gateway Flags ...; hexadecimal in host order.
    for (const QString& line : procNetRoute.split(u'\n').mid(1)) {
        const QStringList columns = line.simplified().split(u' ');
        // A destination of 00000000 marks the default route.
        if (columns.size() < 3 || columns.at(1) != QLatin1String("00000000")) continue;
        bool ok = false;
        // The column holds the raw in_addr value printed as a host-order number, so it goes
        // straight into s_addr. On a little-endian machine "0100A8C0" becomes 192.168.0.1.
        const in_addr gateway{static_cast<in_addr_t>(columns.at(2).toUInt(&ok, 16))};
        if (!ok) continue;
        char text[INET_ADDRSTRLEN] = {};
        // The first default route that parses wins.
        if (inet_ntop(AF_INET, &gateway, text, sizeof text)) return QString::fromLatin1(text);
    }
    return {};
}

TQmNetworkFacts NetworkFacts() {
    TQmNetworkFacts facts;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            // Only the first interface that is up, not loopback and IPv4 is taken; the loop ends
            // there.
            if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
            facts.Address = DottedAddress(i->ifa_addr);
            facts.SubnetMask = DottedAddress(i->ifa_netmask);
            break;
        }
        // Freed only when getifaddrs succeeded, since only then was a list allocated.
        freeifaddrs(interfaces);
    }
    facts.Gateway = DefaultGatewayOf(ReadTextFile(QStringLiteral("/proc/net/route")));
    const QStringList servers = NameServersOf(ReadTextFile(QStringLiteral("/etc/resolv.conf")));
    // value() gives empty text when the file lists fewer than two servers.
    facts.NameServer1 = servers.value(0);
    facts.NameServer2 = servers.value(1);
    return facts;
}

QString DemangledFrame(QString frame) {
    // "module(mangled+0x1f) [0x...]"
    const qsizetype open = frame.indexOf(u'(');
    const qsizetype plus = frame.indexOf(u'+', open);
    // A frame with no '(' or no '+', or with an empty name such as "(+0x1f)", is returned
    // unchanged.
    if (open < 0 || plus <= open + 1) return frame;
    const QByteArray mangled = frame.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    // The name comes back allocated with malloc and must be released with free. Names that fail to
    // demangle (status not 0, e.g. plain C symbols) stay as they were.
    char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status == 0 && name) frame.replace(open + 1, plus - open - 1, QString::fromLatin1(name));
    std::free(name);
    return frame;
}

QStringList CurrentStackTrace(int skip) {
    void* frames[64];
    // Stacks deeper than 64 frames are cut to the innermost 64.
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QStringList stack;
    // skip + 1 also drops this function's own frame. A null symbol array yields an empty list.
    for (int i = skip + 1; symbols && i < count; ++i) {
        stack << DemangledFrame(QString::fromLocal8Bit(symbols[i]));
    }
    // backtrace_symbols returns one malloc block holding all the strings, so a single free
    // releases them.
    std::free(symbols);
    return stack;
}
