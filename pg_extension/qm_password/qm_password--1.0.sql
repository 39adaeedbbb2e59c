-- qm_password 1.0: Argon2id hashes in libsodium's crypto_pwhash_str format.
\echo Use "CREATE EXTENSION qm_password" to load this file. \quit

-- A new salted hash of Password.
CREATE FUNCTION qm_argon2id_hash(password text) RETURNS text
    AS 'MODULE_PATHNAME', 'qm_argon2id_hash'
    LANGUAGE C STRICT VOLATILE PARALLEL SAFE;

-- True when Stored is a hash of Password; false for a null or empty hash.
CREATE FUNCTION qm_argon2id_verify(stored text, password text) RETURNS boolean
    AS 'MODULE_PATHNAME', 'qm_argon2id_verify'
    LANGUAGE C CALLED ON NULL INPUT IMMUTABLE PARALLEL SAFE;
