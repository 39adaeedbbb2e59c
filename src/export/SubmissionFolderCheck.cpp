/*
 * Decides whether an export may go into a folder that already holds files of the other submission
 * kind. CheckFolderAcceptsExport first looks for those files. Only when some exist does it parse
 * the folder's Admin.txt and the new one with ReadAdminFacts. It returns when both name the same
 * ORI, period and year; otherwise it throws EQmError naming the folder, what it holds and what to
 * do.
 */
#include "export/SubmissionFolderCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data_access/QmErrors.h"

namespace {

const QString kAdminFile = QStringLiteral("Admin.txt");
// An Admin.txt is one line of a few bytes; more is no Admin.txt.
constexpr qint64 kAdminLimit = 4096;

QString Describe(const QString& kind, const TAdminFacts& facts) {
    return QStringLiteral("the %1 export of %2 (ORI %3) for reporting period %4 %5")
        .arg(kind, facts.AgencyName, facts.AgencyORI, facts.Period)
        .arg(facts.Year);
}

}  // namespace

std::optional<TAdminFacts> ReadAdminFacts(const QByteArray& bytes) {
    // Matches one whole line ending in CRLF. Captures 1 to 4 are the name, ORI, period S or A, and
    // the four-digit year; the last three quoted fields must be present but are not kept. Latin-1
    // maps every byte to one character.
    static const QRegularExpression line(
        QStringLiteral("^\"([^\"]*)\", \"([^\"]*)\", \"([SA])\", (\\d{4}), \"[^\"]*\", \"[^\"]*\", "
                       "\"\\d{8}\"\r\n$"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(bytes));
    if (!match.hasMatch()) return std::nullopt;
    return TAdminFacts{match.captured(1), match.captured(2), match.captured(3),
                       match.captured(4).toInt()};
}

void CheckFolderAcceptsExport(const QString& folder, const TSubmissionKind& kind,
                              const TSubmissionKind& other, const QByteArray& admin) {
    const QDir dir(folder);
    QStringList found;
    for (const QString& name : other.Files)
        if (QFileInfo(dir.filePath(name)).isFile()) found << name;
    // With none of the other kind's files present there is nothing to clash with, so the folder's
    // Admin.txt is not even read.
    if (found.isEmpty()) return;
    const std::optional<TAdminFacts> ours = ReadAdminFacts(admin);
    QFile file(dir.filePath(kAdminFile));
    const std::optional<TAdminFacts> theirs =
        file.open(QIODevice::ReadOnly) ? ReadAdminFacts(file.read(kAdminLimit)) : std::nullopt;
    const QString where = QDir::toNativeSeparators(folder);
    const QString advice = QStringLiteral(
        "Choose another folder, or move those files away first; nothing was written.");
    if (!theirs) {
        throw EQmError(
            QStringLiteral("The folder %1 holds %2 export files without a readable Admin.txt (%3), "
                           "so it cannot be told which report they belong to. %4")
                .arg(where, other.Name, found.join(QStringLiteral(", ")), advice));
    }
    // The agency name is not compared, only ORI, period and year. If our own Admin.txt bytes do
    // not parse, the export is refused even when the folder's file is fine.
    if (ours && ours->AgencyORI == theirs->AgencyORI && ours->Period == theirs->Period &&
        ours->Year == theirs->Year) {
        return;
    }
    const QString exporting =
        ours ? Describe(kind.Name, *ours) : QStringLiteral("the %1 export").arg(kind.Name);
    throw EQmError(
        QStringLiteral("The folder %1 holds %2, as its Admin.txt says. This is %3; its Admin.txt "
                       "would no longer describe those files. %4")
            .arg(where, Describe(other.Name, *theirs), exporting, advice));
}
