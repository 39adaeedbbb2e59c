// TQmApplicationInfo: the names under which a host program presents this
// module. Nothing in this program fills it, so its readers (the splash and
// the About box) fall back to the version stamp; a host that embeds the
// module may fill it before start-up.
//
// One process-wide instance, QmApplicationInfo(). User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>

class TQmApplicationInfo {
public:
    TQmApplicationInfo() = default;
    TQmApplicationInfo(const TQmApplicationInfo&) = delete;
    TQmApplicationInfo& operator=(const TQmApplicationInfo&) = delete;

    QString ReportTypeName() const { return FReportTypeName; }
    void SetReportTypeName(const QString& value) { FReportTypeName = value; }
    QString LongName() const { return FLongName; }
    void SetLongName(const QString& value) { FLongName = value; }
    QString ShortName() const { return FShortName; }
    void SetShortName(const QString& value) { FShortName = value; }
    QString LongGroupName() const { return FLongGroupName; }
    void SetLongGroupName(const QString& value) { FLongGroupName = value; }
    QString ReportNumberPrefix() const { return FReportNumberPrefix; }
    void SetReportNumberPrefix(const QString& value) { FReportNumberPrefix = value; }
    QString ShortGroupName() const { return FShortGroupName; }
    void SetShortGroupName(const QString& value) { FShortGroupName = value; }
    QString HelpFileName() const { return FHelpFileName; }
    void SetHelpFileName(const QString& value) { FHelpFileName = value; }
    int Variation() const { return FVariation; }
    void SetVariation(int value) { FVariation = value; }

    // The list is owned by the record and changed in place.
    QStringList& ConfigStrings() { return FConfigStrings; }
    const QStringList& ConfigStrings() const { return FConfigStrings; }

    // Empties every field again.
    void Clear();

private:
    QString FReportTypeName;
    QString FLongName;
    QString FShortName;
    QString FLongGroupName;
    QString FReportNumberPrefix;
    QString FShortGroupName;
    QString FHelpFileName;
    int FVariation = 0;
    QStringList FConfigStrings;
};

// The process's record, created empty on first use and freed at exit.
TQmApplicationInfo& QmApplicationInfo();
