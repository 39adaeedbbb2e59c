/*
 * Serves qmsp_GetNextNumber natively: it finds the CfgNextNumber row for a number type, agency and
 * server key, returns the number stored there and stores that number's successor. The update
 * matches only while NextNumber still holds the value read, so two callers cannot both claim one
 * value, and a lost race rereads and tries again. RETURN_VALUE reports 0 taken, 1 no row, 2 not
 * countable or 3 still busy.
 */
#include "QmNextNumberProcedure.h"

#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// Attempts before giving up when other callers keep taking the number.
constexpr int kMaxAttempts = 50;

// Both outputs are added on every outcome; for codes 1 to 3, NextNumber carries the message
// instead of a number.
void Answer(TQmParams& params, int code, const QVariant& nextNumber) {
    params.Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result).Value = code;
    params.Add(QStringLiteral("NextNumber"), TQmParamDirection::InputOutput).Value = nextNumber;
}

// An absent parameter reads as empty text, so a call without ServerKey matches rows whose
// ServerKey is null through the COALESCE.
QString Input(const TQmParams& params, const QString& name) {
    const TQmParam* p = params.FindParam(name);
    return p ? p->Value.toString() : QString();
}

void GetNextNumber(TQmSQLDatabase& db, TQmParams& params) {
    const QString numberType = Input(params, QStringLiteral("NumberType"));
    const QString agency = Input(params, QStringLiteral("Agency"));
    const QString serverKey = Input(params, QStringLiteral("ServerKey"));

    TQmMSQuery row;
    row.SetConnection(&db);
    row.Options().TrimVarChar = false;  // the number is handed out as stored
    row.SetSQL(QStringLiteral(
        "SELECT UNIQUEKEY, NextNumber FROM CfgNextNumber WHERE TYPE = :NumberType AND "
        "Agency = :Agency AND COALESCE(ServerKey, '') = :ServerKey ORDER BY UNIQUEKEY"));
    row.ParamByName(QStringLiteral("NumberType")).Value = numberType;
    row.ParamByName(QStringLiteral("Agency")).Value = agency;
    row.ParamByName(QStringLiteral("ServerKey")).Value = serverKey;

    // Each pass rereads the row, because a failed update means another caller already moved the
    // number on.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        row.Close();
        row.Open();
        if (row.IsEmpty()) {
            Answer(
                params, 1,
                QStringLiteral("No next number is set up for type %1, agency %2 and server key %3.")
                    .arg(numberType, agency, serverKey));
            return;
        }
        const QString key = row.FieldByName(QStringLiteral("UNIQUEKEY")).AsString();
        const QString current = row.FieldByName(QStringLiteral("NextNumber")).AsString();
        row.Close();
        const std::optional<QString> successor = NextNumberSuccessor(current);
        if (!successor) {
            Answer(params, 2,
                   QStringLiteral("The next number '%1' cannot be counted up.").arg(current));
            return;
        }
        // Taken only when nobody changed the row since it was read.
        const int taken = db.ExecSQL(
            QStringLiteral(
                "UPDATE CfgNextNumber SET NextNumber = :Successor WHERE UNIQUEKEY = :Key "
                "AND NextNumber = :Current"),
            {{QStringLiteral("Successor"), *successor},
             {QStringLiteral("Key"), key},
             {QStringLiteral("Current"), current}});
        // One changed row means this call won; the value read is handed out, and the stored
        // successor waits for the next caller.
        if (taken == 1) {
            Answer(params, 0, current);
            return;
        }
    }
    // Reached only after kMaxAttempts lost races.
    Answer(params, 3,
           QStringLiteral("The next number of type %1 for agency %2 is busy; try again.")
               .arg(numberType, agency));
}

}  // namespace

void RegisterNextNumberProcedure() {
    TQmNativeProcedures::Register(QStringLiteral("qmsp_GetNextNumber"), GetNextNumber);
}

// Counts up the digit run at the end: AB099 gives AB100 and A99 gives A100. Text with no trailing
// digit, or a result longer than maxLength, gives nullopt.
std::optional<QString> NextNumberSuccessor(const QString& number, int maxLength) {
    QString text = number.trimmed();
    qsizetype i = text.size();
    while (i > 0 && text.at(i - 1) >= u'0' && text.at(i - 1) <= u'9') --i;
    if (i == text.size()) return std::nullopt;
    // Add one to the digit run from the right, carrying.
    qsizetype d = text.size() - 1;
    for (; d >= i; --d) {
        if (text.at(d) != u'9') {
            text[d] = QChar(text.at(d).unicode() + 1);
            break;
        }
        text[d] = u'0';
    }
    // Every digit of the run was 9 and is now 0, so the carry becomes a new leading 1.
    if (d < i) text.insert(i, u'1');
    if (text.size() > maxLength) return std::nullopt;
    return text;
}
