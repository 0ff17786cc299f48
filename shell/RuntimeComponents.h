#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/DatabaseDrivers.h"

// What the program needs of the Qt installation before it can work at all:
// the database drivers. On a shortfall the user is told what is missing and
// the result is false; start-up then ends the program. Printing is not
// among them: without its plug-in only printing and preview fail, when asked
// for (ReportOutput::printingAvailable).
bool CheckRuntimeComponents(const QStringList& drivers);

// True when a font family of this name is installed or already added.
bool EnsureDisplayFont(const QString& faceName);

// The face of the warehouse banner, and its file in the program folder.
inline const QString kDisplayFontFace = QStringLiteral("华文隶书");
inline const QString kDisplayFontFile = QStringLiteral("Font/华文隶书.TTF");

// Adds the display font from the program's Font folder for this run when it
// is not installed; the folder is not touched when it is. True when the face
// is installed or its file was added.
bool LoadDisplayFont(const QString& faceName = kDisplayFontFace, const QString& relativeFile = kDisplayFontFile);
