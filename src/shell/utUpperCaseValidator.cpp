#include "shell/utUpperCaseValidator.h"

#include <QLineEdit>

TUpperCaseValidator::TUpperCaseValidator(QObject* parent) : QValidator(parent) {}

QValidator::State TUpperCaseValidator::validate(QString& input, int& pos) const {
    const QString upper = input.toUpper();
    if (upper != input) {
        // A capital may be longer than its small letter ("ß" -> "SS").
        pos = input.left(pos).toUpper().size();
        input = upper;
    }
    return Acceptable;
}

void TUpperCaseValidator::Install(QLineEdit* edit) {
    edit->setValidator(new TUpperCaseValidator(edit));
}
