#include "arrest_summary/fmUcrArrestReport.h"

TfrmUcrArrestReport* frmUcrArrestReport = nullptr;

TfrmUcrArrestReport::TfrmUcrArrestReport(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmUcrArrestReport"));
}
