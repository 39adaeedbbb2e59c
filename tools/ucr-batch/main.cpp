// ucr-batch: signs in as the desktop program does and runs one command of
// the UCR module without windows.
//
//   ucr-batch [--config FILE] [--user NAME] COMMAND [OPTIONS]
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <memory>

#include "BatchCommandLine.h"
#include "BatchLogin.h"
#include "BatchSession.h"
#include "access/dmAccess.h"

namespace {

EBatchExit RunCommand(const TBatchCommandLine& line) {
    if (line.Command().Check) line.Command().Check(line);
    std::unique_ptr<TBatchSession> session;
    {
        const TCancellableSignIn cancellable;
        session = std::make_unique<TBatchSession>(line.ConfigFile());
        const QString userName = SignIn(*dtmAccess, line.UserName());
        RequireAccess(*dtmAccess, userName, line.Command().Access);
        session->OpenUcrModules();
    }
    return line.Command().Run(line);
}

EBatchExit Fail(const QString& message) {
    QmStdErr() << "ucr-batch: " << message << Qt::endl;
    return EBatchExit::Failed;
}

EBatchExit RunBatch(const QStringList& arguments) {
    try {
        const TBatchCommandLine line(arguments);
        if (line.HelpRequested()) {
            QmStdOut() << UsageText() << Qt::flush;
            return EBatchExit::Done;
        }
        return RunCommand(line);
    } catch (const EBatchError& e) {
        QmStdErr() << "ucr-batch: " << e.Message() << Qt::endl;
        if (e.Exit() == EBatchExit::Usage) QmStdErr() << ShortUsageText() << Qt::flush;
        return e.Exit();
    } catch (const EQmError& e) {
        return Fail(e.Message());
    } catch (const std::exception& e) {
        return Fail(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace

// Whether an argument names a command that renders pages.
bool PaintingCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const TBatchCommand& command : BatchCommands())
            if (command.Paints && command.Name == QLatin1String(argv[i])) return true;
    }
    return false;
}

int main(int argc, char** argv) {
    // Pages need fonts, hence a GUI application, but never a display.
    std::unique_ptr<QCoreApplication> app;
    if (PaintingCommand(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Outside a desktop session there is no runtime folder; Qt would
        // make the same one, with a warning on every run.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime = "/tmp/runtime-" + QByteArray::number(getuid());
            if (mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST)
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ucr-batch"));
    return static_cast<int>(RunBatch(QCoreApplication::arguments()));
}
