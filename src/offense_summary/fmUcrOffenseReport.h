// TfrmUcrOffenseReport: progress window of the offense runs. Created
// hidden at start-up.
#pragma once

#include <QWidget>

class TfrmUcrOffenseReport : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUcrOffenseReport(QWidget* parent = nullptr);
};

extern TfrmUcrOffenseReport* frmUcrOffenseReport;
