/*
 * Defines the locks command. Without --release it prints each held record lock of the UCR database
 * as a line of eight tab-separated fields. With --release it finds the named lock in the held
 * list, may ask for confirmation, and force-releases it for that holder. Both paths reach the
 * locks through dtmUCR, so they need the session's UCR modules opened.
 */
#include "LocksCommand.h"

#include <unistd.h>

#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <string>

#include "BatchCommandLine.h"
#include "data_access/QmRecordLock.h"
#include "data_access/QmSQLDatabase.h"
#include "ucr_data/dmUCR.h"

namespace {

const QString kRelease = QStringLiteral("release");
const QString kYes = QStringLiteral("yes");

// An invalid time gives an empty field instead of text, so each line keeps its eight fields.
QString TimeText(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Text written by another program, on one line and free of tabs.
QString FieldText(const QString& text) {
    // Tabs, line breaks and other control characters become spaces, so a field can never split a
    // line or add a column.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return QString(text).replace(control, QStringLiteral(" "));
}

// Lock key, table, row key, user, computer, program, since and lease end
// (empty where the lock lasts as long as its holder's session),
// tab-separated.
QString LockLine(const TQmHeldLock& lock) {
    const TQmLockHolder& h = lock.Holder;
    QStringList fields{lock.LockName,
                       h.TableName,
                       h.UniqueKey,
                       h.UserName,
                       h.ComputerName,
                       h.ProgramName,
                       TimeText(h.TimeLocked),
                       TimeText(lock.LeaseExpires)};
    for (QString& field : fields) field = FieldText(field);
    return fields.join(u'\t');
}

IQmRecordLocks& InstallationLocks() { return dtmUCR->dbUCR()->RecordLocks(); }

// Checked before sign-in. --yes alone is refused, and releasing without --yes needs standard input
// to be a terminal so the question can be asked.
void CheckLocks(const TBatchCommandLine& line) {
    if (!line.IsSet(kRelease)) {
        if (line.IsSet(kYes))
            throw EBatchError(EBatchExit::Usage, QStringLiteral("--yes goes with --release KEY."));
        return;
    }
    line.RequiredValue(kRelease, QStringLiteral("KEY"));
    if (!line.IsSet(kYes) && !isatty(STDIN_FILENO)) {
        throw EBatchError(
            EBatchExit::Usage,
            QStringLiteral("Without a terminal to confirm on, give --yes to release the lock."));
    }
}

// Asks Question on the terminal; true when the answer is y or yes.
bool ConfirmOnTerminal(const QString& question) {
    QmStdErr() << question << ' ' << Qt::flush;
    std::string answer;
    // At end of input no newline was typed, so one is written to keep later messages on their own
    // line. The empty answer then counts as no.
    if (!std::getline(std::cin, answer)) QmStdErr() << Qt::endl;
    const QString text = QString::fromLocal8Bit(answer).trimmed().toLower();
    return text == u"y" || text == u"yes";
}

EBatchExit ReleaseLock(const TBatchCommandLine& line) {
    // Keys are compared upper-cased, so ab12 given on the command line finds the listed AB12.
    const QString key = line.RequiredValue(kRelease, QStringLiteral("KEY")).toUpper();
    const std::vector<TQmHeldLock> held = InstallationLocks().HeldLocks();
    const auto lock = std::find_if(held.begin(), held.end(), [&](const TQmHeldLock& l) {
        return l.LockName.toUpper() == key;
    });
    if (lock == held.end())
        throw EBatchError(EBatchExit::Failed, QStringLiteral("No lock %1 is held.").arg(key));
    const TQmLockHolder& h = lock->Holder;
    if (!line.IsSet(kYes)) {
        // Counts the holder's other locks; for example, a holder with three locks gives two. The
        // warning below appears only for a lock with no lease end.
        const auto others = std::count_if(held.begin(), held.end(), [&](const TQmHeldLock& l) {
            return l.HolderId == lock->HolderId && l.LockName != lock->LockName;
        });
        if (others > 0 && !lock->LeaseExpires.isValid()) {
            QmStdErr() << "Releasing it ends the holder's lock session, which frees its " << others
                       << (others == 1 ? " other lock" : " other locks") << " too." << Qt::endl;
        }
        const QString question =
            QStringLiteral("Release the lock %1 held by %2 on %3 since %4? [y/N]")
                .arg(lock->LockName, FieldText(h.UserName), FieldText(h.ComputerName),
                     TimeText(h.TimeLocked));
        // Any answer but y or yes, including an empty one, leaves the lock in place and exits with
        // Failed.
        if (!ConfirmOnTerminal(question)) {
            QmStdErr() << "Nothing released." << Qt::endl;
            return EBatchExit::Failed;
        }
    }
    // HolderId ties the release to the holder seen in the listing. A lock taken over since then is
    // not freed, and the call returns false.
    if (!InstallationLocks().ForceRelease(lock->LockName, lock->HolderId)) {
        throw EBatchError(EBatchExit::Failed,
                          QStringLiteral("The lock %1 is no longer held by %2; nothing released.")
                              .arg(lock->LockName, FieldText(h.UserName)));
    }
    QmStdErr() << "Lock " << lock->LockName << " released." << Qt::endl;
    return EBatchExit::Done;
}

EBatchExit RunLocks(const TBatchCommandLine& line) {
    if (line.IsSet(kRelease)) return ReleaseLock(line);
    for (const TQmHeldLock& lock : InstallationLocks().HeldLocks())
        QmStdOut() << LockLine(lock) << '\n';
    QmStdOut() << Qt::flush;
    return EBatchExit::Done;
}

}  // namespace

TBatchCommand LocksCommand() {
    return {
        QStringLiteral("locks"),
        QStringLiteral("locks [--release KEY [--yes]]"),
        QStringLiteral(
            "Lists the held record locks, one a line: lock key, table, row key, user, computer, "
            "program, since, lease expires (tab-separated); with --release frees the lock KEY "
            "after confirmation on the terminal."),
        {{kRelease, QStringLiteral("The lock key to free, as listed."), QStringLiteral("KEY")},
         {kYes, QStringLiteral("Release without asking (required without a terminal).")}},
        EBatchAccess::Full,
        CheckLocks,
        RunLocks};
}
