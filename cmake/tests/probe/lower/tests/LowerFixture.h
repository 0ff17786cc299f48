/*
 * Declares lowerFixture() alone and pulls in no other header.
 */
#pragma once
int lowerFixture();
