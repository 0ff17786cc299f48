#pragma once

#include <QString>

// The document number DamageViewWindow shows; the opener sets it just
// before the window opens, the window copies it when it is created.
extern QString gDamageViewNo;

// Adds the openers of the document types the lists of this subsystem show
// besides receipts and issues: damage reports open DamageViewWindow.
void RegisterDocumentOpeners();
