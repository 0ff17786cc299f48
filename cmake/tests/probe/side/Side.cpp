/*
 * Defines side() as the constant 2, with no calls elsewhere.
 */
#include "side/Side.h"

int side() { return 2; }
