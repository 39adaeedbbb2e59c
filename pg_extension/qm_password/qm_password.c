/*
 * qm_password: Argon2id password hashes for the suite's login functions.
 *
 * The hashes are libsodium's crypto_pwhash_str strings ("$argon2id$v=19$..."),
 * made with the interactive limits, so a hash made here verifies in the
 * program and the other way round.
 */
#include "postgres.h"

#include "fmgr.h"
#include "utils/builtins.h"

#include <sodium.h>

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(qm_argon2id_hash);
PG_FUNCTION_INFO_V1(qm_argon2id_verify);

static void
qm_require_sodium(void)
{
	/* sodium_init is idempotent: 0 on the first call, 1 afterwards. */
	if (sodium_init() < 0)
		ereport(ERROR,
				(errcode(ERRCODE_EXTERNAL_ROUTINE_EXCEPTION),
				 errmsg("qm_password: libsodium could not be initialised")));
}

/* qm_argon2id_hash(password text) returns text: a new salted hash. */
Datum
qm_argon2id_hash(PG_FUNCTION_ARGS)
{
	text	   *password = PG_GETARG_TEXT_PP(0);
	char		hash[crypto_pwhash_STRBYTES];

	qm_require_sodium();
	if (crypto_pwhash_str(hash, VARDATA_ANY(password), VARSIZE_ANY_EXHDR(password),
						  crypto_pwhash_OPSLIMIT_INTERACTIVE,
						  crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
		ereport(ERROR,
				(errcode(ERRCODE_OUT_OF_MEMORY),
				 errmsg("qm_password: not enough memory to hash a password")));
	PG_RETURN_TEXT_P(cstring_to_text(hash));
}

/*
 * qm_argon2id_verify(stored text, password text) returns boolean: true when
 * Stored is a hash of Password. A null or empty hash, a null password or a
 * text that is no hash gives false.
 */
Datum
qm_argon2id_verify(PG_FUNCTION_ARGS)
{
	text	   *stored;
	text	   *password;
	char		hash[crypto_pwhash_STRBYTES];
	size_t		length;

	if (PG_ARGISNULL(0) || PG_ARGISNULL(1))
		PG_RETURN_BOOL(false);
	stored = PG_GETARG_TEXT_PP(0);
	password = PG_GETARG_TEXT_PP(1);
	length = VARSIZE_ANY_EXHDR(stored);
	if (length == 0 || length >= sizeof(hash))
		PG_RETURN_BOOL(false);
	memcpy(hash, VARDATA_ANY(stored), length);
	hash[length] = '\0';

	qm_require_sodium();
	PG_RETURN_BOOL(crypto_pwhash_str_verify(hash, VARDATA_ANY(password),
											VARSIZE_ANY_EXHDR(password)) == 0);
}
