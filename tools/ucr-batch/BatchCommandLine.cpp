/*
 * Parses the tool's command line against the command table. One parser is given the global options
 * and every command's options, so any known option parses; afterwards the options actually given
 * are checked against the global ones and the chosen command's own. --help skips every check after
 * parsing. UsageText and ShortUsageText build their help from the same table, and all errors throw
 * usage errors.
 */
#include "BatchCommandLine.h"

#include <QSet>

namespace {

const QString kConfig = QStringLiteral("config");
const QString kUser = QStringLiteral("user");
const QString kHelp = QStringLiteral("help");

QList<QCommandLineOption> GlobalOptions() {
    return {
        {kConfig,
         QStringLiteral("The configuration file (default: the usual search for Quelmark.ini)."),
         QStringLiteral("FILE")},
        {kUser,
         QStringLiteral("Sign in as NAME where the account does not sign in silently; the "
                        "password is read from the terminal, or from UCR_PASSWORD without one."),
         QStringLiteral("NAME")},
        {{QStringLiteral("h"), kHelp}, QStringLiteral("Show this usage.")}};
}

[[noreturn]] void FailUsage(const QString& message) {
    throw EBatchError(EBatchExit::Usage, message);
}

// Exact, case-sensitive match on the name; the pointer refers into the static command table and so
// stays valid for the program's life.
const TBatchCommand* FindCommand(const QString& name) {
    for (const TBatchCommand& command : BatchCommands())
        if (command.Name == name) return &command;
    return nullptr;
}

QStringList OptionNames(const QList<QCommandLineOption>& options) {
    QStringList names;
    for (const QCommandLineOption& option : options) names << option.names();
    return names;
}

// "--name VALUE  description" lines, each after Indent.
QString OptionLines(const QList<QCommandLineOption>& options, const QString& indent) {
    QString text;
    for (const QCommandLineOption& option : options) {
        // The last name is the long one, so the help shows --help rather than --h.
        QString left = QStringLiteral("--") + option.names().constLast();
        if (!option.valueName().isEmpty()) left += u' ' + option.valueName();
        // The left column is padded to 18 characters and never cut: "--from YYYY-MM-DD" is 17
        // characters and gets one space before the two-space gap, while longer entries push their
        // description right.
        text += indent + QStringLiteral("%1  %2\n").arg(left, -18).arg(option.description());
    }
    return text;
}

}  // namespace

TBatchCommandLine::TBatchCommandLine(const QStringList& arguments) {
    // A single dash before a word reads as a long option, so -from equals --from.
    FParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QSet<QString> added;
    QList<QCommandLineOption> all = GlobalOptions();
    for (const TBatchCommand& command : BatchCommands()) all += command.Options;
    for (const QCommandLineOption& option : all) {
        // Several commands share the selection options; each name, keyed by its long form, is
        // added once, from its first definition in the list.
        if (added.contains(option.names().constLast())) continue;
        added.insert(option.names().constLast());
        FParser.addOption(option);
    }
    // Fails on an unknown option or an option lacking its value.
    if (!FParser.parse(arguments)) FailUsage(FParser.errorText());
    FHelp = FParser.isSet(kHelp);
    // With --help no command is required or checked, and FCommand stays null.
    if (FHelp) return;

    const QStringList positional = FParser.positionalArguments();
    if (positional.isEmpty()) FailUsage(QStringLiteral("Give a command."));
    FCommand = FindCommand(positional.first());
    if (!FCommand) FailUsage(QStringLiteral("Unknown command \"%1\".").arg(positional.first()));
    // Exactly one positional argument, the command name, is allowed.
    if (positional.size() > 1)
        FailUsage(QStringLiteral("Unexpected argument \"%1\".").arg(positional.at(1)));
    CheckOptionsBelongToCommand();
}

void TBatchCommandLine::CheckOptionsBelongToCommand() const {
    // The parser accepted options of every command, so this narrows them to the chosen one; both
    // short and long names are listed since optionNames reports them as typed.
    const QStringList allowed = OptionNames(GlobalOptions()) + OptionNames(FCommand->Options);
    for (const QString& name : FParser.optionNames()) {
        if (!allowed.contains(name))
            FailUsage(QStringLiteral("The option --%1 does not belong to the command %2.")
                          .arg(name, FCommand->Name));
        // An option with a value given twice yields two values here.
        if (FParser.values(name).size() > 1)
            FailUsage(QStringLiteral("The option --%1 is given more than once.").arg(name));
    }
}

QString TBatchCommandLine::ConfigFile() const { return FParser.value(kConfig); }

QString TBatchCommandLine::UserName() const { return FParser.value(kUser); }

QString ShortUsageText() {
    QString text =
        QStringLiteral("Usage: ucr-batch [--config FILE] [--user NAME] COMMAND [OPTIONS]\n");
    for (const TBatchCommand& command : BatchCommands())
        text += QStringLiteral("       ucr-batch ... %1\n").arg(command.Synopsis);
    return text + QStringLiteral("Run ucr-batch --help for the details.\n");
}

QString UsageText() {
    QString text = QStringLiteral(
        "Usage: ucr-batch [--config FILE] [--user NAME] COMMAND [OPTIONS]\n\n"
        "Signs in as the desktop program does and runs one command of the UCR module.\n\n"
        "Options:\n");
    text += OptionLines(GlobalOptions(), QStringLiteral("  "));
    text += QStringLiteral("\nCommands:\n");
    for (const TBatchCommand& command : BatchCommands()) {
        text += QStringLiteral("  %1\n      %2\n").arg(command.Synopsis, command.Summary);
        text += OptionLines(command.Options, QStringLiteral("      "));
    }
    text += QStringLiteral(
        "\nExit status:\n"
        "  0  done\n"
        "  1  wrong usage\n"
        "  2  login or access refused\n"
        "  3  nothing selected: no report generated, nothing stored\n"
        "  4  a data or database error, or cancelled with Ctrl-C: nothing stored; for locks:\n"
        "     no such lock, or the release declined: nothing released\n");
    return text;
}

QString TBatchCommandLine::RequiredValue(const QString& option, const QString& valueName) const {
    const QString value = Value(option).trimmed();
    // Trimmed first, so a value of only spaces counts as missing.
    if (value.isEmpty())
        throw EBatchError(EBatchExit::Usage,
                          QStringLiteral("Give --%1 %2.").arg(option, valueName));
    return value;
}
