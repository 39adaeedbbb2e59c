/*
 * Parses the process's memory map into module records and supplies the version text and the
 * comparison used for module lists. ModulesOfMaps keeps the order of the mappings, and
 * LoadedModules feeds it /proc/self/maps.
 */
#include "shell/QmProcessModules.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "data_access/QmVersionInfo.h"

std::vector<TQmModuleInfo> ModulesOfMaps(const QString& mapsText) {
    // address perms offset dev inode path
    static const QRegularExpression line(
        QStringLiteral(R"(^\S+\s+(\S+)\s+\S+\s+\S+\s+(\d+)\s+(/.*)$)"));
    QStringList order;
    QSet<QString> withCode;
    for (const QString& text : mapsText.split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        // Inode 0 marks anonymous and special mappings, and the path group must start with "/", so
        // "[heap]" never matches.
        if (!match.hasMatch() || match.captured(2) == QLatin1String("0")) continue;
        const QString path = match.captured(3);
        if (path.endsWith(QLatin1String(" (deleted)"))) continue;
        // A file's place is set by its first mapping of any kind, while any one executable mapping
        // of it is enough for it to be listed.
        if (!order.contains(path)) order << path;
        if (match.captured(1).contains(u'x')) withCode.insert(path);
    }
    std::vector<TQmModuleInfo> modules;
    for (const QString& path : order) {
        if (withCode.contains(path)) {
            modules.push_back({QFileInfo(path).fileName(), ModuleFileVersion(path), path});
        }
    }
    return modules;
}

std::optional<std::vector<TQmModuleInfo>> LoadedModules() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return std::nullopt;
    return ModulesOfMaps(QString::fromLocal8Bit(maps.readAll()));
}

QString ModuleFileVersion(const QString& path) {
    const TQmVersionInfo own(path);
    if (own.HasVersionInfo()) return own.FileVersion();
    static const QRegularExpression soVersion(QStringLiteral(R"(\.so\.(\d+(?:\.\d+)*)$)"));
    // For "libfoo.so.1.2" this gives "1.2", and a name ending in ".so" gives an empty text.
    return soVersion.match(QFileInfo(path).fileName()).captured(1);
}

int CompareModuleTexts(const QString& a, const QString& b) {
    // Upper-casing first makes "abc" and "ABC" compare equal (0).
    return QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
}
