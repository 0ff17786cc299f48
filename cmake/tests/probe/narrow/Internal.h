/*
 * Declares narrowInternal(), which Narrow.cpp defines and calls from narrow().
 */
#pragma once
int narrowInternal();
