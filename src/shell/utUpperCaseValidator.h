// TUpperCaseValidator: turns every letter typed into a line edit into its
// capital, keeping the cursor behind the same character.
#pragma once

#include <QValidator>

class QLineEdit;

class TUpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    explicit TUpperCaseValidator(QObject* parent = nullptr);

    // Upper-cases Input in place; always Acceptable.
    State validate(QString& input, int& pos) const override;

    // Installs a validator owned by Edit.
    static void Install(QLineEdit* edit);
};
