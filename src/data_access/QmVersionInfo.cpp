/*
 * Answers version facts from the build stamp macros, but only when the file path names the running
 * program. Every getter first asks HasVersionInfo, so any other file gets empty texts or
 * kValueNotAvailable. FileVersion passes the stamped version through FourPartVersion.
 */
#include "QmVersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "QmBuildVersion.h"

TQmVersionInfo::TQmVersionInfo(const QString& filePath) : FFilePath(filePath) {}

bool TQmVersionInfo::HasVersionInfo() const {
    // An empty path means the running program, so it has the facts without any file check.
    if (FFilePath.isEmpty()) return true;
    const QString own = QCoreApplication::applicationFilePath();
    if (own.isEmpty()) return false;
    const QFileInfo file(FFilePath);
    const QFileInfo program(own);
    // Canonical paths resolve links but are empty for a missing file. When either one is empty,
    // absolute paths are compared instead, so two empty strings never count as a match.
    const QString a = file.canonicalFilePath();
    const QString b = program.canonicalFilePath();
    return a.isEmpty() || b.isEmpty() ? file.absoluteFilePath() == program.absoluteFilePath()
                                      : a == b;
}

QString TQmVersionInfo::ProductName() const {
    return HasVersionInfo() ? QStringLiteral(QM_PRODUCT_NAME) : QString();
}

QString TQmVersionInfo::FileDescription() const {
    return HasVersionInfo() ? QStringLiteral(QM_FILE_DESCRIPTION) : QString();
}

QString TQmVersionInfo::FileVersion() const {
    return HasVersionInfo() ? FourPartVersion(QStringLiteral(QM_FILE_VERSION)) : QString();
}

QString TQmVersionInfo::Value(const QString& key) const {
    if (!HasVersionInfo()) return kValueNotAvailable;
    if (key == QLatin1String("ProductName")) return ProductName();
    if (key == QLatin1String("FileDescription")) return FileDescription();
    if (key == QLatin1String("FileVersion")) return FileVersion();
    // DataAccessMethod is answered only when the build stamp sets it to a non-empty text.
    // Otherwise it falls through like an unknown key.
    if (key == QLatin1String("DataAccessMethod") &&
        !QStringLiteral(QM_DATA_ACCESS_METHOD).isEmpty())
        return QStringLiteral(QM_DATA_ACCESS_METHOD);
    return kValueNotAvailable;
}

QString TQmVersionInfo::FourPartVersion(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = i < parts.size() ? parts.at(i).trimmed().toUInt(&ok) : 0;
        numbers << QString::number(ok ? value : 0);
    }
    return numbers.join(QLatin1Char('.'));
}
