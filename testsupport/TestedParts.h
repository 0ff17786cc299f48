#pragma once

// A test program names the subsystems it runs with once, in a file of its
// own, so that it links those and no more:
//
//   const bool kRegistered = RegisterTestedParts([] {
//       RegisterStockGlobalsReset();   // stock's globals and those it stands on
//       RegisterAccessProcedures();
//       RegisterStockProcedures();
//   });
//
// ProgramTest runs every `parts` before each test, so a test that replaced a
// procedure with a fake leaves the real one to the next, and resets the
// globals so registered between cases; the core's own procedures are always
// there.
bool RegisterTestedParts(void (*parts)());
// Runs every registered `parts`.
void RegisterTestedPartsAgain();
