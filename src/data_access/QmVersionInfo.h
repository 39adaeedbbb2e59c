// TQmVersionInfo: the version facts of an executable file. This program
// carries its facts as a build stamp (QmBuildVersion.h) instead of a
// version resource, so only the running program's own file has them; any
// other file answers empty texts, as a file without version information.
#pragma once

#include <QString>

class TQmVersionInfo {
public:
    // Points the reader at FilePath; empty means the running program.
    explicit TQmVersionInfo(const QString& filePath = {});

    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString& filePath) { FFilePath = filePath; }

    // True when FilePath has version facts (it is the running program).
    bool HasVersionInfo() const;
    QString ProductName() const;
    QString FileDescription() const;
    // Four dot-separated numbers, "1.0.0.0".
    QString FileVersion() const;
    // The value of a key of the version facts ("ProductName",
    // "FileDescription", "FileVersion", "DataAccessMethod" when the build
    // sets it); kValueNotAvailable for a key the file does not have.
    QString Value(const QString& key) const;

    static inline const QString kValueNotAvailable = QStringLiteral("Value Not Available");

    // Version padded or cut to four dot-separated numbers; parts that are no
    // number become 0.
    static QString FourPartVersion(const QString& version);

private:
    QString FFilePath;
};
