/*
 * Declares upper() without including the headers its definition needs.
 */
#pragma once
int upper();
