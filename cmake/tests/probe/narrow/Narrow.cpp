/*
 * Returns 3 through narrow(), which passes on narrowInternal()'s result unchanged.
 */
#include "narrow/Narrow.h"
#include "narrow/Internal.h"

int narrowInternal() { return 3; }
int narrow() { return narrowInternal(); }
