-- EmpMast on PostgreSQL: the suite's login procedures and password
-- functions. Run as one script after the tables of empmast.sql exist, with
-- the search path starting at the empmast schema; every function keeps that
-- search path. Password hashes come from the extension qm_password
-- (pg_extension/qm_password): Argon2id in libsodium's crypto_pwhash_str
-- format, the same the program makes on SQLite.
--
-- Procedures are called as "SELECT * FROM name(inputs...)": IN and INOUT
-- parameters in the order of the on-site procedure, RETURN_VALUE an OUT
-- parameter. Flags are integers 0/1.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'qm_password') THEN
        RAISE EXCEPTION 'The PostgreSQL server lacks the extension qm_password, which hashes the passwords of the suite''s users. Install it on the database server: as root, run scripts/install-pg-extension.sh in the project folder (it needs the packages postgresql-server-dev-<version> and libsodium-dev), then create the databases again.';
    END IF;
END $$;

CREATE EXTENSION IF NOT EXISTS qm_password SCHEMA public;

-- A new 22-character row key from a random GUID, in the form the program's
-- NewUniqueKey gives: from the right, ten groups of three hexadecimal digits
-- and one of two, each written as two digits of the alphabet below.
CREATE OR REPLACE FUNCTION qm_NewUniqueKey() RETURNS varchar
LANGUAGE plpgsql VOLATILE SET search_path FROM CURRENT AS $$
DECLARE
    v_Alphabet constant text := '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|';
    v_Hex constant text := replace(gen_random_uuid()::text, '-', '');
    v_Key text := '';
    v_End integer := 32;
    v_Start integer;
    v_Value integer;
BEGIN
    WHILE v_End > 0 LOOP
        v_Start := greatest(1, v_End - 2);
        v_Value := ('x' || lpad(substr(v_Hex, v_Start, v_End - v_Start + 1), 8, '0'))::bit(32)::integer;
        v_Key := substr(v_Alphabet, v_Value / 64 + 1, 1) || substr(v_Alphabet, v_Value % 64 + 1, 1) || v_Key;
        v_End := v_Start - 1;
    END LOOP;
    RETURN v_Key;
END $$;

-- The password rules: the first PasswordPolicy row, a missing row or value
-- taking the suite's defaults.
CREATE OR REPLACE FUNCTION qm_PasswordPolicy(OUT MaxAgeDays integer, OUT MinLength integer,
    OUT MaxLength integer, OUT RequireDigit integer, OUT RequireLetter integer)
LANGUAGE sql STABLE SET search_path FROM CURRENT AS $$
    SELECT coalesce(p.MaxAgeDays, 90), coalesce(p.MinLength, 8), coalesce(p.MaxLength, 15),
           coalesce(p.RequireDigit, 1), coalesce(p.RequireLetter, 1)
    FROM (SELECT 1) AS one
    LEFT JOIN (SELECT * FROM PasswordPolicy ORDER BY UNIQUEKEY LIMIT 1) AS p ON true
$$;

-- Why Password may not be the password of UserName, or NULL when it may.
CREATE OR REPLACE FUNCTION qm_PasswordStrengthError(p_UserName varchar, p_Password varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE SET search_path FROM CURRENT AS $$
DECLARE
    v_Policy record;
    v_Name constant varchar := btrim(coalesce(p_UserName, ''));
    v_Password constant varchar := coalesce(p_Password, '');
BEGIN
    SELECT * INTO v_Policy FROM qm_PasswordPolicy();
    IF v_Password = '' THEN
        RETURN 'The password must not be empty.';
    ELSIF char_length(v_Password) < v_Policy.MinLength THEN
        RETURN format('The password must be at least %s characters long.', v_Policy.MinLength);
    ELSIF v_Policy.MaxLength > 0 AND char_length(v_Password) > v_Policy.MaxLength THEN
        RETURN format('The password must be at most %s characters long.', v_Policy.MaxLength);
    ELSIF position(' ' IN v_Password) > 0 THEN
        RETURN 'The password must not contain blanks.';
    ELSIF v_Policy.RequireLetter <> 0 AND v_Password !~ '[A-Za-z]' THEN
        RETURN 'The password must contain a letter.';
    ELSIF v_Policy.RequireDigit <> 0 AND v_Password !~ '[0-9]' THEN
        RETURN 'The password must contain a digit.';
    ELSIF v_Name <> '' AND position(upper(v_Name) IN upper(v_Password)) > 0 THEN
        RETURN 'The password must not contain the user name.';
    END IF;
    RETURN NULL;
END $$;

-- A new open session of UserName; returns its key.
CREATE OR REPLACE FUNCTION qm_OpenLoginSession(p_UserName varchar, p_ModuleName varchar,
    p_ModuleVersion varchar) RETURNS varchar
LANGUAGE plpgsql VOLATILE SET search_path FROM CURRENT AS $$
DECLARE
    v_Key constant varchar := qm_NewUniqueKey();
BEGIN
    INSERT INTO LoginSessions (LoginSessionKey, UserName, ModuleName, ModuleVersion, LoginTime)
    VALUES (v_Key, left(p_UserName, 15), left(p_ModuleName, 128), left(p_ModuleVersion, 128),
            LOCALTIMESTAMP(0));
    RETURN v_Key;
END $$;

-- One LoginHistory row. Never given a password.
CREATE OR REPLACE FUNCTION qm_AddLoginHistory(p_UserName varchar, p_Success integer,
    p_PrimaryLogin integer, p_ModuleName varchar, p_ModuleVersion varchar,
    p_LoginSessionKey varchar) RETURNS void
LANGUAGE sql VOLATILE SET search_path FROM CURRENT AS $$
    INSERT INTO LoginHistory (UNIQUEKEY, UserName, LoginTime, Success, PrimaryLogin, ModuleName,
                              ModuleVersion, LoginSessionKey)
    VALUES (qm_NewUniqueKey(), left(p_UserName, 15), LOCALTIMESTAMP(0),
            CASE WHEN coalesce(p_Success, 0) <> 0 THEN 1 ELSE 0 END,
            CASE WHEN coalesce(p_PrimaryLogin, 0) <> 0 THEN 1 ELSE 0 END,
            left(p_ModuleName, 128), left(p_ModuleVersion, 128), nullif(p_LoginSessionKey, ''))
$$;

-- 1 when Password is the password of UserName, else 0 (also for an unknown
-- user or one without a password).
CREATE OR REPLACE FUNCTION fnqm_CheckPassword(p_UserName varchar, p_Password varchar)
RETURNS integer
LANGUAGE sql STABLE SET search_path FROM CURRENT AS $$
    SELECT CASE WHEN public.qm_argon2id_verify(
                    (SELECT EncryptedPassword FROM USERS WHERE UserName = p_UserName), p_Password)
                THEN 1 ELSE 0 END
$$;

-- The stored form of Password: a new salted hash; NULL for a null or empty
-- password (no password).
CREATE OR REPLACE FUNCTION fnqm_EncryptPassword(p_Password varchar) RETURNS varchar
LANGUAGE sql VOLATILE SET search_path FROM CURRENT AS $$
    SELECT CASE WHEN coalesce(p_Password, '') = '' THEN NULL
                ELSE public.qm_argon2id_hash(p_Password)::varchar END
$$;

-- Accepts a login when the user exists and the password verifies. On
-- acceptance PasswordExpired tells whether the password must be changed now
-- (PwdChangeNow set, never changed, or older than the policy's MaxAgeDays)
-- and a primary login opens a session whose key is returned. Every attempt
-- is recorded in LoginHistory. A refusal never says which part was wrong.
-- On a database this user may only read (read-only, or no right to write
-- there) the login stands unrecorded, without a session: HistoryError holds
-- the server's SQLSTATE, a blank and the server's message; else it is empty.
DROP FUNCTION IF EXISTS qmsp_Login(varchar, varchar, integer, varchar, integer, varchar, varchar,
                                   varchar);
CREATE OR REPLACE FUNCTION qmsp_Login(UserName varchar, Password varchar,
    INOUT PasswordExpired integer, INOUT ErrorMessage varchar, PrimaryLogin integer,
    ModuleName varchar, ModuleVersion varchar, INOUT LoginSessionKey varchar,
    OUT RETURN_VALUE integer, OUT HistoryError varchar)
LANGUAGE plpgsql VOLATILE SET search_path FROM CURRENT AS $$
#variable_conflict use_column
DECLARE
    v_User record;
    v_Accepted boolean := false;
    v_MaxAgeDays integer;
BEGIN
    SELECT u.EncryptedPassword, u.PwdLastChanged, u.PwdChangeNow INTO v_User
    FROM USERS AS u WHERE u.UserName = qmsp_Login.UserName;
    IF FOUND AND coalesce(v_User.EncryptedPassword, '') <> '' THEN
        v_Accepted := public.qm_argon2id_verify(v_User.EncryptedPassword, qmsp_Login.Password);
    ELSE
        -- No user or no password: spend one hash all the same, so that the
        -- answer takes as long as for a wrong password.
        PERFORM public.qm_argon2id_hash(gen_random_uuid()::text);
    END IF;

    IF v_Accepted THEN
        SELECT p.MaxAgeDays INTO v_MaxAgeDays FROM qm_PasswordPolicy() AS p;
        qmsp_Login.PasswordExpired :=
            CASE WHEN coalesce(v_User.PwdChangeNow, 0) <> 0 OR v_User.PwdLastChanged IS NULL
                      OR (v_MaxAgeDays > 0 AND v_User.PwdLastChanged <
                          LOCALTIMESTAMP - make_interval(days => v_MaxAgeDays))
                 THEN 1 ELSE 0 END;
        qmsp_Login.ErrorMessage := '';
        qmsp_Login.RETURN_VALUE := 1;
    ELSE
        qmsp_Login.PasswordExpired := 0;
        qmsp_Login.ErrorMessage := 'Invalid user name or password.';
        qmsp_Login.RETURN_VALUE := 0;
    END IF;
    qmsp_Login.LoginSessionKey := NULL;
    qmsp_Login.HistoryError := '';
    BEGIN
        IF v_Accepted AND coalesce(qmsp_Login.PrimaryLogin, 0) <> 0 THEN
            qmsp_Login.LoginSessionKey := qm_OpenLoginSession(
                qmsp_Login.UserName, qmsp_Login.ModuleName, qmsp_Login.ModuleVersion);
        END IF;
        PERFORM qm_AddLoginHistory(qmsp_Login.UserName, qmsp_Login.RETURN_VALUE,
                                   qmsp_Login.PrimaryLogin, qmsp_Login.ModuleName,
                                   qmsp_Login.ModuleVersion, qmsp_Login.LoginSessionKey);
    EXCEPTION WHEN read_only_sql_transaction OR insufficient_privilege THEN
        qmsp_Login.LoginSessionKey := NULL;
        qmsp_Login.HistoryError := SQLSTATE || ' ' || SQLERRM;
    END;
END $$;

-- Closes the session LoginSessionKey; 1 when an open session was closed.
CREATE OR REPLACE FUNCTION qmsp_Logout(LoginSessionKey varchar, OUT RETURN_VALUE integer)
LANGUAGE plpgsql VOLATILE SET search_path FROM CURRENT AS $$
#variable_conflict use_column
BEGIN
    UPDATE LoginSessions AS s SET LogoutTime = LOCALTIMESTAMP(0)
    WHERE s.LoginSessionKey = qmsp_Logout.LoginSessionKey AND s.LogoutTime IS NULL;
    GET DIAGNOSTICS qmsp_Logout.RETURN_VALUE = ROW_COUNT;
END $$;

-- Records a login made without a password; a successful primary login
-- opens a session whose key is returned. On a database this user may only
-- read, the login stands unrecorded as with qmsp_Login.
DROP FUNCTION IF EXISTS qmsp_WriteLoginHistory(varchar, integer, integer, varchar, varchar,
                                               varchar);
CREATE OR REPLACE FUNCTION qmsp_WriteLoginHistory(UserName varchar, Success integer,
    PrimaryLogin integer, ModuleName varchar, ModuleVersion varchar,
    INOUT LoginSessionKey varchar, OUT RETURN_VALUE integer, OUT HistoryError varchar)
LANGUAGE plpgsql VOLATILE SET search_path FROM CURRENT AS $$
#variable_conflict use_column
BEGIN
    qmsp_WriteLoginHistory.RETURN_VALUE := 1;
    qmsp_WriteLoginHistory.HistoryError := '';
    BEGIN
        qmsp_WriteLoginHistory.LoginSessionKey :=
            CASE WHEN coalesce(qmsp_WriteLoginHistory.Success, 0) <> 0
                      AND coalesce(qmsp_WriteLoginHistory.PrimaryLogin, 0) <> 0
                 THEN qm_OpenLoginSession(qmsp_WriteLoginHistory.UserName,
                                          qmsp_WriteLoginHistory.ModuleName,
                                          qmsp_WriteLoginHistory.ModuleVersion) END;
        PERFORM qm_AddLoginHistory(qmsp_WriteLoginHistory.UserName,
                                   qmsp_WriteLoginHistory.Success,
                                   qmsp_WriteLoginHistory.PrimaryLogin,
                                   qmsp_WriteLoginHistory.ModuleName,
                                   qmsp_WriteLoginHistory.ModuleVersion,
                                   qmsp_WriteLoginHistory.LoginSessionKey);
    EXCEPTION WHEN read_only_sql_transaction OR insufficient_privilege THEN
        qmsp_WriteLoginHistory.LoginSessionKey := NULL;
        qmsp_WriteLoginHistory.HistoryError := SQLSTATE || ' ' || SQLERRM;
    END;
END $$;

-- RETURN_VALUE 1 when Password is acceptable for UserName; otherwise 0 with
-- the reason in ErrorMessage.
CREATE OR REPLACE FUNCTION qmsp_CheckPasswordStrength(UserName varchar, Password varchar,
    INOUT ErrorMessage varchar, OUT RETURN_VALUE integer)
LANGUAGE plpgsql STABLE SET search_path FROM CURRENT AS $$
DECLARE
    v_Error constant varchar := qm_PasswordStrengthError(UserName, Password);
BEGIN
    ErrorMessage := coalesce(v_Error, '');
    RETURN_VALUE := CASE WHEN v_Error IS NULL THEN 1 ELSE 0 END;
END $$;
