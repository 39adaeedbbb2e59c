#include "main_window/fmDateRange.h"

TfrmDateRange* frmDateRange = nullptr;

TfrmDateRange::TfrmDateRange(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDateRange"));
}
