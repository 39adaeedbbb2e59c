// Mounts that give a test a site's disks: a small full file system, or a
// folder nobody (root included) can write. They need root; Unavailable()
// says why a test must be skipped.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class TTestMount {
public:
    // Why this process cannot mount (not root, no mount command); empty
    // when it can.
    static QString Unavailable();
    // A tmpfs of Size ("256k") mounted on the existing folder Folder.
    static std::unique_ptr<TTestMount> Tmpfs(const QString& folder, const QString& size);
    // The existing folder Folder bound onto itself read-only.
    static std::unique_ptr<TTestMount> ReadOnly(const QString& folder);
    // Fills the file system holding Folder with a file "filler" there, then
    // frees Leaving bytes of it again.
    static void Fill(const QString& folder, qint64 leaving = 0);
    // Unmounts.
    ~TTestMount();
    TTestMount(const TTestMount&) = delete;
    TTestMount& operator=(const TTestMount&) = delete;

private:
    explicit TTestMount(QString folder) : FFolder(std::move(folder)) {}
    QString FFolder;
};
