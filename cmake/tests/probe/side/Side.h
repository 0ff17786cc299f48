/*
 * Declares side(), which takes no arguments and returns an int.
 */
#pragma once
int side();
