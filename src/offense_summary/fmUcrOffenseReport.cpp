#include "offense_summary/fmUcrOffenseReport.h"

TfrmUcrOffenseReport* frmUcrOffenseReport = nullptr;

TfrmUcrOffenseReport::TfrmUcrOffenseReport(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmUcrOffenseReport"));
}
