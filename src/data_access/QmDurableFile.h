// Files written so that no failure goes unseen: every write, the sync to
// disk and the close are checked, and a failure says what happened in the
// words of the person who has to act on it. A file that replaces another
// is written beside it and moved over it only once complete.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

#include "QmErrors.h"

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

// Syncs the file or folder Path to disk; a folder on a file system that
// cannot sync folders counts as synced. Throws EFileSystemError.
void SyncToDisk(const QString& path);

// An open file descriptor written through a buffer of its own, every
// write checked: the first failure's error number is kept and every later
// write refused, so that no short or failed write goes unseen by a writer
// that ignores what write() returns.
class TCheckedFileDevice final : public QIODevice {
public:
    // Takes over Fd and opens for writing.
    explicit TCheckedFileDevice(int fd);
    ~TCheckedFileDevice() override;

    // Writes out the buffer; false on failure, Error() telling why.
    bool WriteBuffer();
    // Closes the descriptor; false on failure (the last chance of a network
    // file system to report a write), Error() telling why.
    bool CloseDescriptor();
    int Handle() const { return FFd; }
    // The system's error number of the first failure; 0 when none.
    int Error() const { return FError; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    int FFd;
    QByteArray FBuffer;
    int FError = 0;
};

// TReplacingFile: a file written beside its target under a hidden name and
// moved over the target only once complete. Every write, the flush, the
// sync to disk and the close are checked before the move, so a full disk
// or a failed write leaves an earlier file as it was. Only a regular file
// (or a name not yet used) is replaced: a folder, device, FIFO or socket
// as target is refused before anything is written and left untouched. A
// symbolic link is followed, its target replaced. The file written is
// locked (flock) until moved or removed; the files a writer that died left
// beside the same target (this user's, regular, unlocked) are removed when
// the next one starts.
class TReplacingFile {
public:
    // Checks Target and creates the file beside it. What names the file in
    // messages ("the PDF file"). Throws EQmError naming Target when it is
    // no regular file or its folder cannot be written.
    TReplacingFile(const QString& target, const QString& what);
    // Removes the file written beside the target unless committed.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Where the contents go; open for writing.
    QIODevice& Device() { return *FFile; }
    // Checks every write, flushes, syncs and closes the file and moves it
    // over the target. Throws EQmError naming the target on any failure,
    // the target then being left as it was.
    void Commit();
    // "Cannot write WHAT TARGET: Reason." as an error to throw.
    EQmError Failure(const QString& reason) const;

    // Why Target cannot be replaced by a regular file ("it is a folder",
    // ...), or empty when it can: it is a regular file or does not exist.
    static QString SpecialFileReason(const QString& target);
    // Throws the EQmError the constructor throws when Target is no regular
    // file; does nothing else.
    static void RequireRegularTarget(const QString& target, const QString& what);

private:
    // The failed Action on the file (Error: the system's error number) in
    // the words of FileSystemErrorText.
    EQmError FileSystemFailure(int error, const QString& action) const;
    void ReleaseLock();

    QString FTarget;  // as given, for messages
    QString FFinal;   // the file replaced: Target with links followed
    QString FWhat;
    QString FTemporary;
    std::unique_ptr<TCheckedFileDevice> FFile;
    int FLock = -1;  // a descriptor of the file written, holding its lock
    bool FCommitted = false;
};
