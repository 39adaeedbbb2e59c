#include "offense_summary/fmUcrOffenseReport.h"

TfrmUcrOffenseReport* frmUcrOffenseReport = nullptr;

TfrmUcrOffenseReport::TfrmUcrOffenseReport(QWidget* parent) : TOrvThemeForm<QWidget>(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmUcrOffenseReport"));
}
