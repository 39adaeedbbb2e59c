// The error-report archive: one zip file whose entries are encrypted with
// AES-256 under a password.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct TQmArchiveEntry {
    QString Name;
    QByteArray Data;
};

// Writes Entries to a new zip at Path (an existing file is replaced), each
// encrypted with Password, readable and writable by its owner only (0600).
// Password must not be empty. Throws EQmError when the archive cannot be
// written; the message never holds the password.
void WriteErrorReportArchive(const QString& path, const QString& password,
                             const std::vector<TQmArchiveEntry>& entries);

// Creates Folder (and its parents) when missing and makes it open to its
// owner only (0700), also when it existed with wider permissions. Throws
// EQmError when it cannot be created or restricted.
void MakePrivateReportFolder(const QString& folder);

// The names of the entries of the zip at Path; empty when it cannot be opened.
std::vector<QString> ErrorReportArchiveNames(const QString& path);
// The contents of entry Name, decrypted with Password; nullopt when the
// archive, the entry or the password does not fit.
std::optional<QByteArray> ReadErrorReportArchiveEntry(const QString& path, const QString& password,
                                                      const QString& name);
