#pragma once

#include <QString>

// The document each review window of these movements shows: the opener
// puts the number here before the window opens; the window copies it when
// it is created.
extern QString gAssemblyReviewNo;
extern QString gTransferReviewNo;
extern QString gPickupReviewNo;
extern QString gDamageViewNo;

// The review windows of assembly (3), transfer (5), pickup (13) and damage
// (14) join the document-type opener.
void RegisterMovementReviewOpeners();

// Back to empty (tests).
void ResetMovementReviewNumbers();
