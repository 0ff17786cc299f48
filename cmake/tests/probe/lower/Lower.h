/*
 * Declares lower(), so that upper/Upper.cpp can call it across folders.
 */
#pragma once
int lower();
