// The suite's login procedures and password functions on the embedded back
// end (SQLite), with the parameters and results of the on-site ones:
//   qmsp_Login, qmsp_Logout, qmsp_WriteLoginHistory and
//   qmsp_CheckPasswordStrength as native procedures (TQmNativeProcedures);
//   fnqm_CheckPassword(UserName, Password) and fnqm_EncryptPassword(Password)
//   as SQL functions of every SQLite connection opened afterwards.
// Flags and RETURN_VALUE come back as 0/1. On PostgreSQL the server has the
// same procedures and functions (schema/pg/empmast.sql).
#pragma once

// Registers the procedures and functions; later calls do nothing. Call it
// before the SQLite connections that use them open.
void RegisterQmLoginProcedures();
