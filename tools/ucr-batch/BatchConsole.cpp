/*
 * Lazily creates single shared text streams over stdout and stderr.
 */
#include "BatchConsole.h"

#include <cstdio>

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}
