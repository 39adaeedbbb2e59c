// qmsp_GetNextNumber on the embedded back end: hands out the next number of
// a number type for an agency and server key from CFG.CfgNextNumber.
//
// Inputs NumberType, Agency, ServerKey; outputs RETURN_VALUE and
// NextNumber. RETURN_VALUE 0: NextNumber is the stored number (as stored,
// blanks included) and the row now holds its successor. Otherwise
// NextNumber holds the reason: 1 no row for the three keys, 2 the stored
// number cannot be counted up, 3 the row kept changing under concurrent
// callers. PostgreSQL has the same procedure as a function (schema/pg/cfg.sql).
#pragma once

#include <QString>
#include <optional>

// Registers the procedure with TQmNativeProcedures; calling it again is harmless.
void RegisterNextNumberProcedure();

// Number (trimmed) with its trailing run of digits counted up by one, the
// run keeping its width unless it overflows ("A0099" -> "A0100", "99" ->
// "100"). Nullopt when Number has no trailing digit or the successor is
// longer than MaxLength.
std::optional<QString> NextNumberSuccessor(const QString& number, int maxLength = 15);
