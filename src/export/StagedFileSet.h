// TStagedFileSet: replaces a set of files in a folder so that the folder
// holds either every old file of the set or every new one. The new files
// are written into a hidden staging folder inside the destination (same
// file system) and moved into place only when all are complete; a failure
// while moving puts the old files back.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TStagedFileSet {
public:
    // Creates the staging folder inside Folder. Throws EQmError when Folder
    // does not exist or nothing can be written in it.
    explicit TStagedFileSet(const QString& folder);
    // Removes the staging folder and whatever is left in it.
    ~TStagedFileSet();
    TStagedFileSet(const TStagedFileSet&) = delete;
    TStagedFileSet& operator=(const TStagedFileSet&) = delete;

    // Where the new file FileName (a plain name) is to be written; the name
    // joins the set.
    QString StagedPath(const QString& fileName);
    // Moves every staged file over its namesake in the folder. On failure
    // the folder's earlier files are restored, the new ones removed, and
    // EQmError passes through. REQUIRES: every staged file was written.
    void Commit();

private:
    void Restore(const QStringList& placed, const QStringList& saved);

    QString FFolder;
    std::unique_ptr<QTemporaryDir> FStaging;
    std::unique_ptr<QTemporaryDir> FSaved;  // hard links of replaced files
    QStringList FNames;
};
