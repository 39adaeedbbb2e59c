#include "main_window/fmDateRange.h"

TfrmDateRange* frmDateRange = nullptr;

TfrmDateRange::TfrmDateRange(QWidget* parent) : TOrvThemeForm<QDialog>(parent) {
    setObjectName(QStringLiteral("frmDateRange"));
}
