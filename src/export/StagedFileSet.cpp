#include "export/StagedFileSet.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "data_access/QmErrors.h"

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const QString& folder, const QString& name) {
    return fs::path(QDir(folder).filePath(name).toStdString());
}

// Keeps the file From reachable as To: a hard link, or a copy where the
// file system has none.
void Preserve(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::unique_ptr<QTemporaryDir> NewHiddenFolder(const QString& folder, const char* name) {
    auto dir = std::make_unique<QTemporaryDir>(QDir(folder).filePath(QLatin1String(name)));
    if (!dir->isValid()) {
        throw EQmError(QStringLiteral("Cannot write in the folder %1: %2. Choose a folder you may write in.")
                           .arg(QDir::toNativeSeparators(folder), dir->errorString()));
    }
    return dir;
}

}  // namespace

TStagedFileSet::TStagedFileSet(const QString& folder) : FFolder(folder) {
    if (!QFileInfo(folder).isDir()) {
        throw EQmError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    }
    FStaging = NewHiddenFolder(folder, ".export-new-XXXXXX");
}

TStagedFileSet::~TStagedFileSet() = default;

QString TStagedFileSet::StagedPath(const QString& fileName) {
    if (!FNames.contains(fileName)) FNames << fileName;
    return FStaging->filePath(fileName);
}

void TStagedFileSet::Commit() {
    FSaved = NewHiddenFolder(FFolder, ".export-old-XXXXXX");
    QStringList placed;
    QStringList saved;
    try {
        for (const QString& name : FNames) {
            const fs::path target = PathOf(FFolder, name);
            if (fs::is_regular_file(target)) {
                Preserve(target, PathOf(FSaved->path(), name));
                saved << name;
            }
            fs::rename(PathOf(FStaging->path(), name), target);
            placed << name;
        }
    } catch (const fs::filesystem_error& e) {
        Restore(placed, saved);
        throw EQmError(QStringLiteral("Cannot replace the files in %1: %2. The folder keeps its earlier files.")
                           .arg(QDir::toNativeSeparators(FFolder), QString::fromLocal8Bit(e.what())));
    }
}

void TStagedFileSet::Restore(const QStringList& placed, const QStringList& saved) {
    std::error_code ignored;
    for (const QString& name : placed) {
        if (saved.contains(name)) {
            fs::rename(PathOf(FSaved->path(), name), PathOf(FFolder, name), ignored);
        } else {
            fs::remove(PathOf(FFolder, name), ignored);
        }
    }
}
