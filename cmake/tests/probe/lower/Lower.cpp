/*
 * Defines lower() as the constant 1, which upper() adds to narrow().
 */
#include "lower/Lower.h"

int lower() { return 1; }
