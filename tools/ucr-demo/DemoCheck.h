// Opens an installation the way the program does (configuration file,
// ConnectLib, one connection per logical database) and reports what it
// holds.
#pragma once

#include <QString>
#include <QStringList>

// One line per check: the databases reached and their row counts. Throws
// EQmError when the configuration or a connection fails.
QStringList CheckInstallation(const QString& iniFile);
