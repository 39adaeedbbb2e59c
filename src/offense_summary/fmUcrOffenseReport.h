// TfrmUcrOffenseReport: progress window of the offense runs. Created
// hidden at start-up.
#pragma once

#include "shell/utThemeSupport.h"

#include <QWidget>

class TfrmUcrOffenseReport : public TOrvThemeForm<QWidget> {
    Q_OBJECT
public:
    explicit TfrmUcrOffenseReport(QWidget* parent = nullptr);
};

extern TfrmUcrOffenseReport* frmUcrOffenseReport;
