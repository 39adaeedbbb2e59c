// Facts about the workstation and the running process for error reports,
// read from Linux (/proc, /etc, the C library). A fact that cannot be read
// is an empty text; nothing here throws.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TQmNetworkFacts {
    QString Address;  // IPv4 address of the first interface that is up, not loopback
    QString SubnetMask;
    QString Gateway;      // of the default route
    QString NameServer1;  // from /etc/resolv.conf
    QString NameServer2;
};

// When the process started.
QDateTime ProcessStartTime();
// When the running program's file was written (its build).
QDateTime ProgramBuildTime();
QString ComputerName();
// The login name of the process's user.
QString ProcessUserName();
// Bytes of memory in all and available.
qint64 TotalMemory();
qint64 FreeMemory();
// Bytes on the file system holding Path, in all and free to the user.
qint64 TotalDiskSpace(const QString& path);
qint64 FreeDiskSpace(const QString& path);
// Seconds since the system started.
qint64 SystemUptimeSeconds();
// "model name" of /proc/cpuinfo and the number of processors.
QString ProcessorDescription();
// "1920x1080, 24 bit" of the primary screen; empty without a screen.
QString DisplayMode();
// Kernel name and release, the distribution's name, the machine type.
QString OperatingSystemDescription();
QString SystemLanguage();
TQmNetworkFacts NetworkFacts();

// The name servers of resolv.conf text (lines "nameserver X"), in order.
QStringList NameServersOf(const QString& resolvConf);
// The gateway of the default route in /proc/net/route text, dotted; empty
// when there is none.
QString DefaultGatewayOf(const QString& procNetRoute);

// Frame, a line of backtrace_symbols(), with its C++ function name demangled.
QString DemangledFrame(QString frame);
// The calling thread's stack, innermost frame first, without the first
// Skip frames (this function's own is always left out): "module(function+offset) [address]"
// with C++ names demangled.
QStringList CurrentStackTrace(int skip = 0);
