// The tool's command line:
//   ucr-batch [--config FILE] [--user NAME] COMMAND [OPTIONS]
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include "BatchCommand.h"

class TBatchCommandLine {
public:
    // Parses Arguments (the program name first). Throws EBatchError with
    // EBatchExit::Usage when an option is unknown, lacks its value, is
    // given twice or does not belong to the command, or when the command
    // is missing or unknown. --help alone is always accepted.
    explicit TBatchCommandLine(const QStringList& arguments);

    bool HelpRequested() const { return FHelp; }
    // The configuration file named by --config; empty: the usual search.
    QString ConfigFile() const;
    // The login-dialog user named by --user; empty when none.
    QString UserName() const;
    // REQUIRES: !HelpRequested().
    const TBatchCommand& Command() const { return *FCommand; }

    // An option of the command: whether it is given, and its value (empty
    // when not given).
    bool IsSet(const QString& option) const { return FParser.isSet(option); }
    QString Value(const QString& option) const { return FParser.value(option); }
    // The option's value, trimmed. Throws EBatchError with EBatchExit::Usage
    // ("Give --OPTION VALUENAME.") when it is missing or empty.
    QString RequiredValue(const QString& option, const QString& valueName) const;

private:
    void CheckOptionsBelongToCommand() const;

    QCommandLineParser FParser;
    bool FHelp = false;
    const TBatchCommand* FCommand = nullptr;
};

// The full usage text (--help).
QString UsageText();
// The short usage shown after a usage error.
QString ShortUsageText();
