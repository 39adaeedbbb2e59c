// TStagedFileSet: replaces a set of files in a folder so that the folder
// holds either every old file of the set or every new one, also across a
// crash. While it lives it holds the folder's export lock. The new files
// are written and synced in a hidden staging folder inside the destination
// (same file system); the earlier files are kept as hard links in a hidden
// backup folder; a journal in the folder, synced before the first file is
// moved, names both, so that whoever takes the lock next finishes an
// interrupted replacement (or undoes one that had failed) before anything
// else. No hidden folder or file is left once a set has lived.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "export/ExportFolderLock.h"

struct TStagedFileSetOptions {
    // How long to wait for another export into the folder.
    std::chrono::milliseconds LockWait = kExportLockWait;
    // Called once when another export holds the folder and the wait begins.
    std::function<void()> OnWait;
    // For tests: called with 1, 2, 3, ... before each step of the recovery
    // and of the replacement that changes the folder, so that a test can end
    // the process there as a crash would.
    std::function<void(int step)> StepHook;
};

class TStagedFileSet {
public:
    // Takes the export lock of Folder, finishes or undoes a replacement a
    // crash interrupted there and removes whatever crashed exports left.
    // Throws EQmError when the folder does not exist, another export keeps
    // it locked longer than LockWait, or an interrupted replacement can be
    // neither finished nor undone.
    explicit TStagedFileSet(const QString& folder, TStagedFileSetOptions options = {});
    // Removes the staging and backup folders unless a crash left them, and
    // releases the lock.
    ~TStagedFileSet();
    TStagedFileSet(const TStagedFileSet&) = delete;
    TStagedFileSet& operator=(const TStagedFileSet&) = delete;

    // Where the new file FileName (a plain name) is to be written; the name
    // joins the set. Throws EQmError when the staging folder cannot be made.
    QString StagedPath(const QString& fileName);
    // Writes the new file FileName with Bytes, every write checked and the
    // file synced. Throws EQmError saying what happened and where.
    void Write(const QString& fileName, const QByteArray& bytes);
    // Syncs the staged files, then moves every one over its namesake in the
    // folder. On failure the folder's earlier files are restored, the new
    // ones removed, and EQmError passes through. REQUIRES: every staged
    // file was written.
    void Commit();

private:
    void Step();
    void Recover();
    void MakeStagingFolder();
    // Keeps every existing namesake of the set in the backup folder; the
    // names kept.
    QStringList KeepEarlierFiles();
    void MoveIntoPlace(struct TReplacementJournal& journal);
    void RemoveHiddenFolders() const;
    // Ends a replacement that failed before any file moved: the folder as it
    // was, EQmError saying what happened.
    [[noreturn]] void Fail(const class EFileSystemError& error);

    std::unique_ptr<TExportFolderLock> FLock;
    TStagedFileSetOptions FOptions;
    int FStep = 0;
    QString FFolder;
    QString FStaging;  // name of the staging folder in FFolder; empty until made
    QString FBackup;   // name of the backup folder in FFolder; empty until made
    QStringList FNames;
    // The journal is in force: the folder's recovery falls to the next set.
    bool FJournalActive = false;
};
