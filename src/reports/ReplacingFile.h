// TReplacingFile: a file written beside its target under a hidden name and
// moved over the target only once complete. Every write, the flush, the
// sync to disk and the close are checked before the move, so a full disk
// or a failed write leaves an earlier file as it was. Only a regular file
// (or a name not yet used) is replaced: a folder, device, FIFO or socket
// as target is refused before anything is written and left untouched. A
// symbolic link is followed, its target replaced.
#pragma once

#include <QFile>
#include <QString>

#include "data_access/QmErrors.h"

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
    QIODevice& Device() { return FFile; }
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
    // The reason of a failed write, naming a full disk as such.
    QString WriteFailure(const QString& systemText) const;

    QString FTarget;  // as given, for messages
    QString FFinal;   // the file replaced: Target with links followed
    QString FWhat;
    QString FTemporary;
    QFile FFile;
    bool FCommitted = false;
};
