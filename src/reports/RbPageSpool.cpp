/*
 * Keeps a layout's composed pages in one temporary file, each page serialized with QDataStream,
 * compressed and appended after the one before. Compose counts the pages, then writes them one by
 * one through Append while RbForEachPage composes them. FEnds records where each page ends, so
 * Page reads back any single page with pread, uncompresses it and rebuilds its rows into a fresh
 * TRbPage. Paint replays the pages through RbPaintPage. File-system errors reach the caller as
 * EQmError, through PreviewFailure or Fail.
 */
#include "reports/RbPageSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <cerrno>

#include "data_access/QmDurableFile.h"
#include "data_access/QmErrors.h"

namespace {

// Writer and reader both use this format version, so the doubles, rects and strings written by
// Append decode byte for byte in Page.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// An unnamed file in Folder (O_TMPFILE), or where the file system cannot
// make one, a named one removed at once. Throws EFileSystemError.
int CreateUnnamedFile(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // EOPNOTSUPP, EISDIR and EINVAL are the errors open gives when O_TMPFILE is unsupported, so
    // only those fall back to a named file. Any other error, such as no permission, is a real
    // failure.
    int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw EFileSystemError(errno, QStringLiteral("creating the preview's pages"));
    // mkostemp replaces the six X's with a unique suffix and creates the file exclusively;
    // unlinking it right away leaves only the descriptor, so the file disappears when it is
    // closed.
    QByteArray name = path + "/.ucr-preview-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw EFileSystemError(errno, QStringLiteral("creating the preview's pages"));
    ::unlink(name.constData());
    return fd;
}

// Error, in Folder, as the user reads it.
EQmError PreviewFailure(const EFileSystemError& error, const QString& folder) {
    return EQmError(
        FileSystemErrorText(error, folder, QStringLiteral("The report was not previewed.")));
}

// Per row it writes the placement, the height, the text count with each text's fields, then the
// line count with each line's fields. ReadRow must read these in exactly this order.
void WriteRow(QDataStream& out, const TRbRow& row, QPointF at) {
    out << at << row.Height() << quint32(row.Texts().size());
    for (const TRbText& text : row.Texts())
        out << text.Box << text.Text << text.Font.Points << text.Font.Bold << qint8(text.Align);
    out << quint32(row.Lines().size());
    for (const TRbLine& line : row.Lines()) out << line.From << line.To << line.Width;
}

void ReadRow(QDataStream& in, TRbPage& page) {
    QPointF at;
    double height = 0;
    quint32 texts = 0;
    in >> at >> height >> texts;
    TRbRow row(height);
    // The status test stops the loop on a truncated or corrupt stream instead of running up to a
    // garbage count; Page then reports the bad status.
    for (quint32 i = 0; i < texts && in.status() == QDataStream::Ok; ++i) {
        TRbText text;
        qint8 align = 0;
        in >> text.Box >> text.Text >> text.Font.Points >> text.Font.Bold >> align;
        text.Align = static_cast<ERbAlign>(align);
        row.Add(std::move(text));
    }
    quint32 lines = 0;
    in >> lines;
    for (quint32 i = 0; i < lines && in.status() == QDataStream::Ok; ++i) {
        TRbLine line;
        in >> line.From >> line.To >> line.Width;
        row.Add(line);
    }
    // Add grows the row to hold each text and line, so the recorded height is set again afterwards
    // to keep the row exactly as tall as it was composed.
    row.SetHeight(height);
    page.Own.push_back(std::move(row));
    // Page.Own is a std::list, so the address taken of its back element stays valid as later rows
    // are pushed.
    page.Rows.push_back({&page.Own.back(), at});
}

}  // namespace

TRbPageSpool::TRbPageSpool(int fd, QString folder) : FFd(fd), FFolder(std::move(folder)) {}

TRbPageSpool::~TRbPageSpool() { ::close(FFd); }

void TRbPageSpool::Fail(int error, const QString& action) const {
    throw PreviewFailure(EFileSystemError(error, action), FFolder);
}

std::unique_ptr<TRbPageSpool> TRbPageSpool::Compose(const TRbLayout& layout, const QString& folder,
                                                    const TProgress& progress) {
    std::unique_ptr<TRbPageSpool> spool;
    try {
        // A failed file creation becomes the user-facing preview message naming Folder; the
        // constructor takes ownership of the descriptor.
        spool.reset(new TRbPageSpool(CreateUnnamedFile(folder), folder));
    } catch (const EFileSystemError& e) {
        throw PreviewFailure(e, folder);
    }
    const int total =
        RbPageCount(layout, [&progress](int pages) { return !progress || progress(pages, -1); });
    if (total < 0) return nullptr;
    const bool complete = RbForEachPage(layout, total, [&](TRbPage& page, int index) {
        spool->Append(page);
        // Progress is reported after each page is already appended, as index+1 of total; a refusal
        // stops RbForEachPage, and the partial spool is dropped.
        return !progress || progress(index + 1, total);
    });
    if (!complete) return nullptr;
    return spool;
}

void TRbPageSpool::Append(const TRbPage& page) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << quint32(page.Rows.size());
        for (const TRbPlacedRow& placed : page.Rows) WriteRow(out, *placed.Row, placed.At);
    }
    // Level 1 compression favours speed; qCompress prefixes the uncompressed size, which
    // qUncompress uses when reading back.
    bytes = qCompress(bytes, 1);
    // Each page is written at the end of the previous one. For example, pages of 300 and 500
    // compressed bytes give FEnds {300, 800}.
    qint64 at = FEnds.empty() ? 0 : FEnds.back();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::pwrite(FFd, bytes.constData() + done, bytes.size() - done, at + done);
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write would loop forever, so it is reported as ENOSPC; Fail throws, so FEnds
        // is not extended for a page only partly written.
        if (written <= 0)
            Fail(written < 0 ? errno : ENOSPC, QStringLiteral("writing the preview's pages"));
        done += written;
    }
    FEnds.push_back(at + bytes.size());
}

TRbPage TRbPageSpool::Page(int index) const {
    if (index < 0 || index >= PageCount())
        throw EQmError(QStringLiteral("The preview has no page %1.").arg(index + 1));
    // With FEnds {300, 800}, page 1 spans bytes 300 up to 800, a 500-byte read.
    const qint64 from = index == 0 ? 0 : FEnds[index - 1];
    QByteArray bytes(FEnds[index] - from, Qt::Uninitialized);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t read = ::pread(FFd, bytes.data() + done, bytes.size() - done, from + done);
        if (read < 0 && errno == EINTR) continue;
        // A read of zero bytes means the file is shorter than FEnds says, reported as EIO.
        if (read <= 0) Fail(read < 0 ? errno : EIO, QStringLiteral("reading the preview's pages"));
        done += read;
    }
    bytes = qUncompress(bytes);
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 rows = 0;
    in >> rows;
    TRbPage page;
    for (quint32 i = 0; i < rows && in.status() == QDataStream::Ok; ++i) ReadRow(in, page);
    // qUncompress yields an empty array for damaged data, so an empty result and a bad stream
    // status both count as a read failure.
    if (bytes.isEmpty() || in.status() != QDataStream::Ok)
        Fail(EIO, QStringLiteral("reading the preview's pages"));
    return page;
}

int TRbPageSpool::Paint(QPainter& painter, const std::function<bool()>& newPage) const {
    for (int index = 0; index < PageCount(); ++index) {
        // When NewPage refuses, the return is the number of pages already painted.
        if (index > 0 && !newPage()) return index;
        RbPaintPage(painter, Page(index));
    }
    return PageCount();
}
