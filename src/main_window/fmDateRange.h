// TfrmDateRange: the agency and date-range dialog of the report runs.
// Created hidden at start-up; its choices are added with the runs.
#pragma once

#include "shell/utThemeSupport.h"

#include <QDialog>

class TfrmDateRange : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    explicit TfrmDateRange(QWidget* parent = nullptr);
};

extern TfrmDateRange* frmDateRange;
