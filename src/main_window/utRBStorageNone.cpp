/*
 * Hands the report engine one function-local TppCustomIniNone, built on first call.
 */
#include "main_window/utRBStorageNone.h"

TppIniStorage& ppActiveIniStorage() {
    static TppCustomIniNone storage;
    return storage;
}
