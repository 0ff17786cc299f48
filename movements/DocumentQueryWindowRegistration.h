#pragma once

// Registers the document query dialog, the two document lists (and hands the
// dialog the way to them), the goods and document summaries and the partner
// transactions window.
void RegisterDocumentQueryWindows();

// The query windows' globals back to their starting state (tests).
void ResetDocumentQueryGlobals();
