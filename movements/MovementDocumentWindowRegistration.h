#pragma once

// Registers the entry and review windows of assembly, transfer, pickup,
// requisition and damage documents, and their review openers.
void RegisterMovementDocumentWindows();
