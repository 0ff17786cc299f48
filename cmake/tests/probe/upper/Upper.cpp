/*
 * Adds lower() and narrow(), so upper() returns 1 + 3 = 4.
 */
#include "upper/Upper.h"

#include "lower/Lower.h"
#include "narrow/Narrow.h"

int upper() { return lower() + narrow(); }
