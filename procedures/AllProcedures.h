#pragma once

// Registers the stored procedures of every subsystem. The program, attacher,
// the benchmarks and the test fixtures call this one list, so a procedure
// added to a subsystem is there wherever the database is used.
void RegisterAllProcedures();

// Registers the reset of every subsystem's globals, for whatever runs the
// whole program in tests (the test programs above every subsystem, the
// gallery).
void RegisterAllGlobalsResets();
