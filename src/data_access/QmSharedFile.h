// Files that every operating-system account of an installation writes,
// such as the record-lock store beside the database files: created with
// the permissions and group of a reference file of the installation, so
// that the other accounts that may write the installation may write them
// too, and checked before use so that a missing right is reported as one.
#pragma once

#include <sys/types.h>

#include <QString>

// The read and write permission bits and the group that a shared file
// takes.
struct TQmSharedFileAccess {
    mode_t Mode = 0644;
    gid_t Group = 0;
};

// The access of Reference (a database file of the installation); of its
// folder, without the search bits, when Reference does not exist.
TQmSharedFileAccess QmSharedFileAccessOf(const QString& reference);

// Makes sure that Path exists with at least the permission bits of Access
// and, where this account may set it, its group: creates it empty when
// missing (it appears whole, with its permissions, also to a process that
// creates it at the same moment), and widens the permissions and sets the
// group of a file this account owns. Returns an empty text when this
// account can then read and write Path; otherwise what is wrong and what
// to do, naming the file or its folder, the system's reason on a line of
// its own.
QString QmPrepareSharedFile(const QString& path, const TQmSharedFileAccess& access);

// What keeps this account from reading and writing Path (or, when it is
// missing, from creating it in its folder), as QmPrepareSharedFile says
// it; empty when nothing does.
QString QmSharedFileProblem(const QString& path);
