-- The password rules of the suite's login procedures. The procedures take
-- passwords of at most 15 characters.

INSERT INTO PasswordPolicy (UNIQUEKEY, MaxAgeDays, MinLength, MaxLength, RequireDigit, RequireLetter) VALUES
    ('0SEEDPWDPOLICY00000001', 90, 8, 15, 1, 1);
