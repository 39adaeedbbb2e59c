/*
 * Defines the validate command. It runs an offense validation listing for one crime category over
 * the command line's selection and prints the new report number, the counters and the message
 * count.
 */
#include "ValidateCommand.h"

#include "BatchChoices.h"
#include "BatchCommandLine.h"
#include "ConsoleProgress.h"
#include "offense_summary/OffenseValidation.h"
#include "offense_summary/OffenseValidationRun.h"

namespace {

const QString kCategory = QStringLiteral("category");

// The category of Line. Throws EBatchError with EBatchExit::Usage, listing
// the valid ones, when it is missing or not one of them.
QString SelectedCategory(const TBatchCommandLine& line) {
    // The value is trimmed, so " Murder " matches the category Murder.
    const QString category = line.Value(kCategory).trimmed();
    if (OffenseValidation::IsCategory(category)) return category;
    // IsSet tells an absent option from an unknown value. Either message is followed by the valid
    // categories, one per indented line.
    QString text = line.IsSet(kCategory) ? QStringLiteral("Unknown category \"%1\".").arg(category)
                                         : QStringLiteral("Give --category TEXT.");
    text += QStringLiteral(" The categories are:");
    for (const QString& valid : OffenseValidation::Categories()) text += QStringLiteral("\n  ") + valid;
    throw EBatchError(EBatchExit::Usage, text);
}

QString MessageCountText(int count) {
    return count == 1 ? QStringLiteral("1 message stored with the report.")
                      : QStringLiteral("%1 messages stored with the report.").arg(count);
}

EBatchExit RunValidate(const TBatchCommandLine& line) {
    const QString category = SelectedCategory(line);
    TUcrHeaderChoices choices = SelectionChoices(line);
    SetAgencyName(choices);
    TValidationRunResult result;
    bool lateCancel = false;
    {
        TConsoleProgress progress;
        // The progress is destroyed at the end of this block, which clears the bar and restores
        // default Ctrl-C handling before anything is printed. The late-cancel flag is read first.
        result = TOffenseValidationRun(*dtmUCR).Run(choices, category, progress);
        lateCancel = progress.CancelRequested();
    }
    // Every outcome other than Completed is reported as a cancel, with exit status Failed.
    if (result.Outcome != EOffenseRunOutcome::Completed) {
        QmStdErr() << "Cancelled; nothing was stored." << Qt::endl;
        return EBatchExit::Failed;
    }
    QmStdOut() << result.ReportNo << Qt::endl;
    QmStdErr() << result.Text() << MessageCountText(result.MessageCount) << Qt::endl;
    // A Ctrl-C the run did not act on leaves the stored report in place; only a notice is added.
    if (lateCancel) {
        QmStdErr() << "Ctrl-C came after the report was stored; report " << result.ReportNo
                   << " was stored and kept." << Qt::endl;
    }
    return EBatchExit::Done;
}

}  // namespace

TBatchCommand ValidateCommand() {
    return {QStringLiteral("validate"),
            QStringLiteral("validate --category TEXT (--from YYYY-MM-DD --to YYYY-MM-DD | --period PERIOD) [--agency ABBR] "
                           "[--county NAME] [--zone CODE] [--district CODE]"),
            QStringLiteral("Runs an offense validation listing of a category and prints the new report number."),
            QList<QCommandLineOption>{{kCategory, QStringLiteral("Crime category (\"Murder\", \"Larceny - Bicycles\", ...)."),
                                       QStringLiteral("TEXT")}} +
                SelectionOptions(),
            EBatchAccess::Full,
            [](const TBatchCommandLine& line) {
                // The category is checked first, so a bad category is reported before any
                // selection error, and both come before sign-in.
                SelectedCategory(line);
                SelectionChoices(line);
            },
            RunValidate};
}
