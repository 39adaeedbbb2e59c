// The commands of the tool: each is one entry of name, options, the access
// it needs and the function that runs it.
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "BatchConsole.h"

class TBatchCommandLine;

// The access a command needs, as the matching commands of the main window
// need it.
enum class EBatchAccess {
    Reports,     // any level but "XX" on the runs section: the report list
    Full,        // "FA" on the runs section: runs and deletion
    Submission,  // "FA" on the submission section: export
};

struct TBatchCommand {
    QString Name;
    QString Synopsis;  // the command with its options, as the usage shows it
    QString Summary;   // one line on what it does
    QList<QCommandLineOption> Options;
    EBatchAccess Access = EBatchAccess::Full;
    // Checks the option values before sign-in, so that wrong usage never
    // asks for a password; throws EBatchError. Empty: nothing to check.
    std::function<void(const TBatchCommandLine& line)> Check;
    // Runs the command once the user is signed in and the UCR modules are
    // open. Throws EBatchError or EQmError on failure.
    std::function<EBatchExit(const TBatchCommandLine& line)> Run;
    // Renders pages, which needs fonts and so a GUI application.
    bool Paints = false;
};

// Every command, in the order the usage lists them.
const std::vector<TBatchCommand>& BatchCommands();
