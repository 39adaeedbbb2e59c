// Whether a folder may take a submission export: an offense and an arrest
// export may share a folder only when their Admin.txt describes the same
// agency and period, since the folder holds one Admin.txt for both.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What an Admin.txt says of the report it heads.
struct TAdminFacts {
    QString AgencyName;
    QString AgencyORI;
    QString Period;  // "S" or "A"
    int Year = 0;
};

// The facts of Bytes, an Admin.txt as the FDLE export writes it; empty
// when Bytes is not one.
std::optional<TAdminFacts> ReadAdminFacts(const QByteArray& bytes);

// One kind of submission export: its name ("offense") and its files
// besides Admin.txt.
struct TSubmissionKind {
    QString Name;
    QStringList Files;
};

// Refuses, by EQmError saying what the folder holds and what to do, an
// export of Kind with the Admin.txt bytes Admin into Folder when Folder
// holds files of the Other kind and its Admin.txt describes another agency
// (ORI) or period, or cannot be read.
void CheckFolderAcceptsExport(const QString& folder, const TSubmissionKind& kind,
                              const TSubmissionKind& other, const QByteArray& admin);
