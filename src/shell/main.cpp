// The desktop program. Start-up, login and the main window are added by
// their own modules; until then it opens the configured UCR store and shows
// where it is.
#include "data_access/QmConfigInfo.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Uniform Crime Reporting Module"));
    try {
        TQmConfigInfo config;
        config.Loaded();
        TQmSQLDatabase dbUCR;
        dbUCR.SetQmConfigInfo(&config);
        dbUCR.SetProgramName(QStringLiteral("UCR"));
        dbUCR.Connect();
        QMessageBox::information(nullptr, QApplication::applicationName(),
                                 QStringLiteral("Configuration: %1\nThe UCR store is reachable.")
                                     .arg(config.QuelmarkIni()));
    } catch (const EQmError& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), e.Message());
        return 1;
    }
    return 0;
}
