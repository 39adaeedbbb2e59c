// Files written so that no failure goes unseen: every write, the sync to
// disk and the close are checked, and a failure says what happened in the
// words of the person who has to act on it.
#pragma once

#include <QByteArray>
#include <QString>

#include "data_access/QmErrors.h"

// A failed file system call: the system's error number and what was being
// done ("writing Offense.txt").
class EFileSystemError : public EQmError {
public:
    EFileSystemError(int error, const QString& action);
    int Error() const noexcept { return FError; }
    const QString& Action() const noexcept { return FAction; }

private:
    int FError;
    QString FAction;
};

// What Error means for the folder Folder, in plain words, with what to do,
// then Outcome (what became of the folder), then the system's own text on a
// line of its own.
QString FileSystemErrorText(const EFileSystemError& error, const QString& folder,
                            const QString& outcome = QString());

// Creates the file Path, which must not exist yet, with Bytes, and syncs
// it to disk. On failure removes the file again and throws
// EFileSystemError.
void WriteNewFileDurably(const QString& path, const QByteArray& bytes);

// Replaces the file Path by one holding Bytes in a single step: written
// beside it under a hidden name, synced, renamed over it, the folder
// synced. On failure Path keeps its earlier content and nothing else is
// left; EFileSystemError.
void ReplaceFileDurably(const QString& path, const QByteArray& bytes);

// Syncs the file or folder Path to disk; a folder on a file system that
// cannot sync folders counts as synced. Throws EFileSystemError.
void SyncToDisk(const QString& path);
