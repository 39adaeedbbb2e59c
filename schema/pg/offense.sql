-- PostgreSQL-only objects of the offense database, run after offense.sql.
--
-- The summary runs match and order offense numbers by a byte-wise key: the
-- number with its ASCII letters in upper case, under the ucs_basic
-- collation. These indexes hold each detail table in the order of that key
-- and the row key, so a run joins its selected offenses to the detail rows
-- in order instead of sorting them. The expression must stay the one the
-- runs use.
CREATE INDEX OFF_AFSS_OffenseKey ON OFF_AFSS (upper(OffenseNo COLLATE ucs_basic), UNIQUEKEY);
CREATE INDEX OFF_Per_OffenseKey ON OFF_Per (upper(OffenseNo COLLATE ucs_basic), UNIQUEKEY);
CREATE INDEX OFF_Prp_OffenseKey ON OFF_Prp (upper(OffenseNo COLLATE ucs_basic), UNIQUEKEY);
CREATE INDEX OFF_Veh_OffenseKey ON OFF_Veh (upper(OffenseNo COLLATE ucs_basic), UNIQUEKEY);
