/*
 * Replaces a set of files in a folder as a whole. Write puts each file into a hidden staging
 * folder. Commit syncs them, keeps the current files of those names in a hidden backup folder,
 * records both folders and the names in a journal, renames each staged file over its target, and
 * then removes the journal and the hidden folders. The constructor takes the folder's export lock
 * and, when a journal is left from an interrupted commit, finishes or undoes that commit before
 * anything new is staged. Each numbered point calls StepHook with a running count.
 */
#include "export/StagedFileSet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "data_access/QmDurableFile.h"
#include "data_access/QmErrors.h"

// What the journal of a replacement in progress says: which way it goes,
// where the new and the earlier files wait, and which names had an earlier
// file (Saved) or none (Added).
struct TReplacementJournal {
    // True while the staged files are being moved in; set false, and the journal rewritten, once
    // the replacement is being undone.
    bool Forward = true;
    QString Staging;
    QString Backup;
    QStringList Saved;
    QStringList Added;
};

namespace {

const QString kJournal = QStringLiteral(".export-journal");
const QString kJournalDraft = QStringLiteral(".export-journal.new");
const QString kStagingPrefix = QStringLiteral(".export-new-");
const QString kBackupPrefix = QStringLiteral(".export-old-");
const QByteArray kJournalHeading = "UCR export journal 1";
// A longer journal is cut when read, loses its final line feed, and is then refused as unreadable.
constexpr qint64 kJournalLimit = 64 * 1024;

using TStep = std::function<void()>;

QString In(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Whether something has the name Path (a dangling link included).
bool Exists(const QString& path) {
    struct stat entry = {};
    return lstat(Native(path).constData(), &entry) == 0;
}

bool IsFolder(const QString& path) {
    struct stat entry = {};
    return lstat(Native(path).constData(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

void Rename(const QString& from, const QString& to, const QString& action) {
    if (rename(Native(from).constData(), Native(to).constData()) != 0)
        throw EFileSystemError(errno, action);
}

void RemoveFile(const QString& path, const QString& action) {
    if (unlink(Native(path).constData()) != 0 && errno != ENOENT)
        throw EFileSystemError(errno, action);
}

// A plain name in the folder: no path, nothing that leads out of it.
bool IsPlainName(const QString& name) {
    // Names read from a journal must pass this before they are renamed or removed, so every path
    // stays inside the folder; a line feed is refused because it would split a journal line.
    return !name.isEmpty() && name != u'.' && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(QChar(0)) && !name.contains(u'\n');
}

QByteArray JournalBytes(const TReplacementJournal& journal) {
    QByteArray text = kJournalHeading + '\n' + (journal.Forward ? "forward\n" : "back\n");
    text += "staging " + QFile::encodeName(journal.Staging) + '\n';
    text += "backup " + QFile::encodeName(journal.Backup) + '\n';
    for (const QString& name : journal.Saved) text += "saved " + QFile::encodeName(name) + '\n';
    for (const QString& name : journal.Added) text += "added " + QFile::encodeName(name) + '\n';
    return text;
}

// The journal Bytes holds; empty when it is not one this program wrote.
std::optional<TReplacementJournal> ParseJournal(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // The text must end with a line feed, so the split yields an empty last piece, and a journal
    // cut off mid-line fails. Five pieces is the least: heading, direction, staging, backup and
    // that empty piece.
    if (lines.size() < 5 || lines[0] != kJournalHeading || !lines.last().isEmpty())
        return std::nullopt;
    TReplacementJournal journal;
    if (lines[1] != "forward" && lines[1] != "back") return std::nullopt;
    journal.Forward = lines[1] == "forward";
    // The loop stops before the empty last piece. Each line splits at its first space, so a name
    // may itself hold spaces. A staging or backup name without its prefix falls through to the
    // refusal.
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const qsizetype space = lines[i].indexOf(' ');
        if (space < 0) return std::nullopt;
        const QByteArray key = lines[i].left(space);
        const QString name = QFile::decodeName(lines[i].mid(space + 1));
        if (!IsPlainName(name)) return std::nullopt;
        if (key == "staging" && name.startsWith(kStagingPrefix)) {
            journal.Staging = name;
        } else if (key == "backup" && name.startsWith(kBackupPrefix)) {
            journal.Backup = name;
        } else if (key == "saved") {
            journal.Saved << name;
        } else if (key == "added") {
            journal.Added << name;
        } else {
            return std::nullopt;
        }
    }
    if (journal.Staging.isEmpty() || journal.Backup.isEmpty()) return std::nullopt;
    return journal;
}

// Puts Journal in force in Folder in one step: written and synced under
// another name, renamed, the folder synced.
void WriteJournal(const QString& folder, const TReplacementJournal& journal) {
    // A draft left by an earlier failure is removed first, because WriteNewFileDurably only
    // creates new files. The rename replaces any journal in force at once, so a crash leaves
    // either the old journal or the new one, never a partial one.
    RemoveFile(In(folder, kJournalDraft), QStringLiteral("writing the export journal"));
    WriteNewFileDurably(In(folder, kJournalDraft), JournalBytes(journal));
    Rename(In(folder, kJournalDraft), In(folder, kJournal),
           QStringLiteral("writing the export journal"));
    SyncToDisk(folder);
}

void EndJournal(const QString& folder) {
    RemoveFile(In(folder, kJournal), QStringLiteral("removing the export journal"));
    // Once this removal is synced, a later Recover finds no journal and leaves these files alone.
    SyncToDisk(folder);
}

// Moves the new files still waiting in the staging folder into place. A
// staging folder that is gone, or no real folder (a link planted in a
// shared folder), holds nothing to move.
void RollForward(const QString& folder, const TReplacementJournal& journal, const TStep& step) {
    // lstat does not follow links, so a link named like the staging folder counts as no folder.
    if (!IsFolder(In(folder, journal.Staging))) {
        SyncToDisk(folder);
        return;
    }
    for (const QString& name : journal.Saved + journal.Added) {
        const QString staged = In(In(folder, journal.Staging), name);
        // Names moved by an earlier, interrupted run are no longer in staging and are skipped, so
        // rolling forward can be repeated.
        if (!Exists(staged)) continue;
        step();
        Rename(staged, In(folder, name), QStringLiteral("moving %1 into place").arg(name));
    }
    SyncToDisk(folder);
}

// Puts the earlier files back and removes new files that had no earlier
// namesake.
void RollBack(const QString& folder, const TReplacementJournal& journal, const TStep& step) {
    // Without a backup folder no earlier file can be put back, but new files that had no earlier
    // file are still removed.
    const QStringList saved = IsFolder(In(folder, journal.Backup)) ? journal.Saved : QStringList();
    for (const QString& name : saved) {
        const QString kept = In(In(folder, journal.Backup), name);
        // A file already put back is gone from the backup and is skipped, so rolling back can be
        // repeated.
        if (!Exists(kept)) continue;
        step();
        Rename(kept, In(folder, name), QStringLiteral("putting the earlier %1 back").arg(name));
    }
    for (const QString& name : journal.Added) {
        const QString placed = In(folder, name);
        if (!Exists(placed) || IsFolder(placed)) continue;
        step();
        RemoveFile(placed, QStringLiteral("removing the new %1").arg(name));
    }
    SyncToDisk(folder);
}

void RemoveTree(const QString& path) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Native(path).toStdString()), ignored);
}

// A new hidden folder Prefix plus a random tail in Folder; its name.
QString MakeHiddenFolder(const QString& folder, const QString& prefix) {
    for (int attempt = 0;; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 8; ++i) {
            static const char kLetters[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
        }
        if (mkdir(Native(In(folder, name)).constData(), 0777) == 0) return name;
        // Only a name clash is retried, at most ten more times; any other error throws at once.
        if (errno != EEXIST || attempt == 10) {
            throw EFileSystemError(errno, QStringLiteral("creating a work folder"));
        }
    }
}

// Keeps the file Path reachable as Kept: a hard link, or a synced copy
// where the file system has none.
void Keep(const QString& path, const QString& kept, const QString& name) {
    // The hard link keeps the earlier content under the backup name even after a staged file is
    // renamed over the target. Where links are refused, a copy is made and synced instead; other
    // link errors throw.
    if (link(Native(path).constData(), Native(kept).constData()) == 0) return;
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP &&
        errno != ENOSYS) {
        throw EFileSystemError(errno, QStringLiteral("keeping the earlier %1").arg(name));
    }
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(Native(path).toStdString()),
                               std::filesystem::path(Native(kept).toStdString()), error);
    if (error)
        throw EFileSystemError(error.value(), QStringLiteral("keeping the earlier %1").arg(name));
    SyncToDisk(kept);
}

QString KeepsEarlierFiles() { return QStringLiteral("The folder keeps its earlier files."); }

}  // namespace

TStagedFileSet::TStagedFileSet(const QString& folder, TStagedFileSetOptions options)
    : FOptions(std::move(options)), FFolder(folder) {
    // The lock is held for the whole life of the set. Only file system errors get the
    // interrupted-export text; the unreadable-journal refusal passes through as it is.
    FLock = std::make_unique<TExportFolderLock>(folder, FOptions.LockWait, FOptions.OnWait);
    try {
        Recover();
    } catch (const EFileSystemError& e) {
        throw EQmError(
            FileSystemErrorText(e, FFolder,
                                QStringLiteral("An earlier export into this folder was interrupted "
                                               "and could not be finished or undone; nothing was "
                                               "written.")));
    }
}

TStagedFileSet::~TStagedFileSet() {
    // While a journal is in force the hidden folders stay, because the next export's Recover needs
    // them to finish or undo the replacement.
    if (!FJournalActive) RemoveHiddenFolders();
}

void TStagedFileSet::Step() {
    ++FStep;
    if (FOptions.StepHook) FOptions.StepHook(FStep);
}

void TStagedFileSet::Recover() {
    const QString journalPath = In(FFolder, kJournal);
    if (Exists(journalPath)) {
        QFile file(journalPath);
        std::optional<TReplacementJournal> journal;
        if (file.open(QIODevice::ReadOnly)) journal = ParseJournal(file.read(kJournalLimit));
        if (!journal) {
            throw EQmError(
                QStringLiteral("The folder %1 holds the record of an interrupted export (%2) that "
                               "cannot be read, so it cannot be told which of its files are "
                               "complete. Check the export files in it, remove %2, and export "
                               "again; nothing was written.")
                    .arg(QDir::toNativeSeparators(FFolder), kJournal));
        }
        const TStep step = [this] { Step(); };
        if (journal->Forward) {
            try {
                RollForward(FFolder, *journal, step);
            } catch (const EFileSystemError&) {
                // What stopped the replacement stops it again: undo it.
                journal->Forward = false;
                Step();
                WriteJournal(FFolder, *journal);
            }
        }
        if (!journal->Forward) RollBack(FFolder, *journal, step);
        Step();
        EndJournal(FFolder);
    }
    // This runs only after any journal was dealt with, since until then its staging and backup
    // folders may hold the only copies. Leftovers without a journal come from an export that
    // stopped before its journal was written.
    const QStringList leftovers =
        QDir(FFolder).entryList({kStagingPrefix + u'*', kBackupPrefix + u'*', kJournalDraft},
                                QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers) {
        Step();
        RemoveTree(In(FFolder, name));
    }
}

void TStagedFileSet::MakeStagingFolder() {
    try {
        Step();
        FStaging = MakeHiddenFolder(FFolder, kStagingPrefix);
    } catch (const EFileSystemError& e) {
        Fail(e);
    }
}

QString TStagedFileSet::StagedPath(const QString& fileName) {
    // The staging folder is made on the first Write; FNames keeps each name once, in the order
    // first written, and writing a name again replaces its staged bytes.
    if (FStaging.isEmpty()) MakeStagingFolder();
    if (!FNames.contains(fileName)) FNames << fileName;
    return In(In(FFolder, FStaging), fileName);
}

void TStagedFileSet::Write(const QString& fileName, const QByteArray& bytes) {
    const QString path = StagedPath(fileName);
    try {
        RemoveFile(path, QStringLiteral("writing %1").arg(fileName));
        WriteNewFileDurably(path, bytes);
    } catch (const EFileSystemError& e) {
        Fail(e);
    }
}

QStringList TStagedFileSet::KeepEarlierFiles() {
    Step();
    FBackup = MakeHiddenFolder(FFolder, kBackupPrefix);
    QStringList saved;
    for (const QString& name : FNames) {
        const QString target = In(FFolder, name);
        if (!Exists(target) || IsFolder(target)) continue;
        Keep(target, In(In(FFolder, FBackup), name), name);
        saved << name;
    }
    SyncToDisk(In(FFolder, FBackup));
    return saved;
}

void TStagedFileSet::Commit() {
    // A commit without writes still runs through with an empty name list and changes no visible
    // file.
    if (FStaging.isEmpty()) MakeStagingFolder();
    TReplacementJournal journal;
    try {
        Step();
        // Synced before the journal exists, so that after a crash rolling forward only ever moves
        // complete files.
        for (const QString& name : FNames) SyncToDisk(In(In(FFolder, FStaging), name));
        SyncToDisk(In(FFolder, FStaging));
        journal.Staging = FStaging;
        // Saved lists only names that already held a file, not a folder; the rest become Added and
        // are removed on an undo.
        journal.Saved = KeepEarlierFiles();
        journal.Backup = FBackup;
        for (const QString& name : FNames)
            if (!journal.Saved.contains(name)) journal.Added << name;
        Step();
        WriteJournal(FFolder, journal);
    } catch (const EFileSystemError& e) {
        Fail(e);
    }
    // From here the journal is in force. Any failure before this point went through Fail, which
    // leaves the earlier files untouched because nothing had been moved.
    FJournalActive = true;
    MoveIntoPlace(journal);
    try {
        Step();
        // If only this removal fails, the commit still succeeds, and FJournalActive stays true, so
        // the destructor leaves the hidden folders for the next Recover.
        EndJournal(FFolder);
    } catch (const EFileSystemError&) {
        // Every file is in place; the next export only clears the journal.
        return;
    }
    FJournalActive = false;
    Step();
    RemoveHiddenFolders();
}

void TStagedFileSet::MoveIntoPlace(TReplacementJournal& journal) {
    const TStep step = [this] { Step(); };
    try {
        RollForward(FFolder, journal, step);
        return;
    } catch (const EFileSystemError& failure) {
        try {
            journal.Forward = false;
            Step();
            WriteJournal(FFolder, journal);
            RollBack(FFolder, journal, step);
            Step();
            EndJournal(FFolder);
        } catch (const EFileSystemError& undo) {
            // When the undo fails too, FJournalActive stays true, so the journal and hidden
            // folders remain for the next export to finish putting the earlier files back.
            throw EQmError(FileSystemErrorText(
                failure, FFolder,
                QStringLiteral(
                    "Not every earlier file could be put back (%1); the next export into this "
                    "folder puts them back.")
                    .arg(undo.Message())));
        }
        FJournalActive = false;
        RemoveHiddenFolders();
        throw EQmError(FileSystemErrorText(failure, FFolder, KeepsEarlierFiles()));
    }
}

void TStagedFileSet::RemoveHiddenFolders() const {
    if (!FStaging.isEmpty()) RemoveTree(In(FFolder, FStaging));
    if (!FBackup.isEmpty()) RemoveTree(In(FFolder, FBackup));
}

void TStagedFileSet::Fail(const EFileSystemError& error) {
    // Reached only before any file was moved, so removing the journal and its draft, ignoring
    // their errors, leaves the folder with its earlier files.
    unlink(Native(In(FFolder, kJournalDraft)).constData());
    unlink(Native(In(FFolder, kJournal)).constData());
    RemoveHiddenFolders();
    throw EQmError(FileSystemErrorText(error, FFolder, KeepsEarlierFiles()));
}
