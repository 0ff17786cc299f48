/*
 * Declares narrow() alone; narrowInternal() stays in its own header.
 */
#pragma once
int narrow();
