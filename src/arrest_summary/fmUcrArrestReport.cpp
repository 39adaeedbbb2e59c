#include "arrest_summary/fmUcrArrestReport.h"

TfrmUcrArrestReport* frmUcrArrestReport = nullptr;

TfrmUcrArrestReport::TfrmUcrArrestReport(QWidget* parent) : TOrvThemeForm<QWidget>(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmUcrArrestReport"));
}
