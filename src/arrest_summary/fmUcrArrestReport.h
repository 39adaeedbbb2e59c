// TfrmUcrArrestReport: progress window of the arrest runs. Created hidden
// at start-up.
#pragma once

#include "shell/utThemeSupport.h"

#include <QWidget>

class TfrmUcrArrestReport : public TOrvThemeForm<QWidget> {
    Q_OBJECT
public:
    explicit TfrmUcrArrestReport(QWidget* parent = nullptr);
};

extern TfrmUcrArrestReport* frmUcrArrestReport;
