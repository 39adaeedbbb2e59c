/*
 * Writes and reads password-protected zip archives with libzip. WriteErrorReportArchive adds each
 * entry from its memory buffer with AES-256 encryption and closes the archive, which writes the
 * file. It then restricts the file to its owner, and any failure discards the unfinished archive
 * and throws EQmError with libzip's reason. MakePrivateReportFolder prepares the owner-only
 * folder, and the two read functions open an archive read-only and always discard it.
 */
#include "shell/QmErrorReportArchive.h"

#include <zip.h>

#include <QDir>
#include <QFile>

#include "data_access/QmErrors.h"

namespace {

// The reason text belongs to the archive, so it is read before zip_discard closes the archive
// without writing it.
[[noreturn]] void ThrowArchiveError(const QString& path, zip_t* archive) {
    const QString reason = archive ? QString::fromLocal8Bit(zip_strerror(archive)) : QString();
    if (archive) zip_discard(archive);
    throw EQmError(
        QStringLiteral("The error report archive %1 cannot be written: %2").arg(path, reason));
}

// Opens the zip at Path for reading; nullptr when it cannot be opened.
zip_t* OpenForReading(const QString& path) {
    int error = 0;
    // The libzip error code is not used; callers only see nullptr.
    return zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
}

}  // namespace

void WriteErrorReportArchive(const QString& path, const QString& password,
                             const std::vector<TQmArchiveEntry>& entries) {
    // Checked before opening, so no file is created for a missing password.
    if (password.isEmpty()) {
        throw EQmError(QStringLiteral("The error report archive needs a password."));
    }
    int error = 0;
    // ZIP_TRUNCATE empties an existing archive at Path, so it is replaced, not extended.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        // With no archive to ask, the error code is turned into text through a zip_error_t.
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw EQmError(
            QStringLiteral("The error report archive %1 cannot be written: %2").arg(path, text));
    }
    const QByteArray secret = password.toUtf8();
    for (const TQmArchiveEntry& entry : entries) {
        // The archive reads the data when it is closed; the entries outlive that.
        zip_source_t* source = zip_source_buffer(archive, entry.Data.constData(),
                                                 static_cast<zip_uint64_t>(entry.Data.size()), 0);
        if (!source) ThrowArchiveError(path, archive);
        const zip_int64_t index =
            zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // When zip_file_add fails, the source still belongs to the caller and must be freed
            // here.
            zip_source_free(source);
            ThrowArchiveError(path, archive);
        }
        // Encryption is set on each entry, all with the same password.
        if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                    secret.constData()) < 0) {
            ThrowArchiveError(path, archive);
        }
    }
    // zip_close does the actual writing: it reads the buffers and encrypts them. On failure the
    // archive stays open, so ThrowArchiveError can read its reason and discard it.
    if (zip_close(archive) < 0) ThrowArchiveError(path, archive);
    // The archive is created with the process's umask.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // The file is removed so that no archive with wider permissions is left behind.
        QFile::remove(path);
        throw EQmError(
            QStringLiteral("The error report archive %1 cannot be made private to its owner.")
                .arg(path));
    }
}

void MakePrivateReportFolder(const QString& folder) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        throw EQmError(QStringLiteral("The error report folder %1 cannot be created.").arg(folder));
    }
    if (!QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        throw EQmError(
            QStringLiteral("The error report folder %1 cannot be made private to its owner.")
                .arg(folder));
    }
}

std::vector<QString> ErrorReportArchiveNames(const QString& path) {
    std::vector<QString> names;
    zip_t* archive = OpenForReading(path);
    if (!archive) return names;
    // A negative count, meaning an error, leaves the list empty.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        names.push_back(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
    }
    // Discarded, not closed, because nothing was changed.
    zip_discard(archive);
    return names;
}

std::optional<QByteArray> ReadErrorReportArchiveEntry(const QString& path, const QString& password,
                                                      const QString& name) {
    zip_t* archive = OpenForReading(path);
    if (!archive) return std::nullopt;
    std::optional<QByteArray> data;
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    const QByteArray entryName = name.toUtf8();
    // The size is needed to allocate the buffer; a missing entry or unknown size gives nullopt.
    if (zip_stat(archive, entryName.constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        // An empty password is passed as no password; a wrong one makes the open fail.
        file = zip_fopen_encrypted(archive, entryName.constData(), 0,
                                   password.isEmpty() ? nullptr : password.toUtf8().constData());
    }
    if (file) {
        QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        // A short read gives nullopt rather than partial data.
        if (read == static_cast<zip_int64_t>(stat.size)) data = bytes;
        zip_fclose(file);
    }
    zip_discard(archive);
    return data;
}
