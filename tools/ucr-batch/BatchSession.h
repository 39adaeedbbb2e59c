// The program's data modules for one run of the tool, created in the
// desktop program's order and reachable through dtmAccess, dtmMastCfg and
// dtmUCR while the session lives. Destroying the session destroys them in
// reverse order; destroying dtmAccess logs the user out. While the session
// lives, an error reported again with the same text (a module that failed
// while it was created fails the same way when used) is printed once.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class IQmMessages;

class TBatchSession {
public:
    // Points every configuration component at ConfigFile (empty: the usual
    // search) and creates dtmAccess. Throws EBatchError with
    // EBatchExit::Usage when ConfigFile is given but is no file; EQmError
    // when the configuration cannot be read.
    explicit TBatchSession(const QString& configFile);
    ~TBatchSession();
    TBatchSession(const TBatchSession&) = delete;
    TBatchSession& operator=(const TBatchSession&) = delete;

    // Creates dtmMastCfg and dtmUCR, once the user is signed in. Database
    // errors pass through.
    void OpenUcrModules();

private:
    std::unique_ptr<IQmMessages> FMessages;  // installed while the session lives
    std::unique_ptr<QObject> FModules;       // owner of the data modules
};
