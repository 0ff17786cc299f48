#pragma once

#include <QString>

// Full-width letters, digits and signs (！ to ～) and the full-width space
// as their ASCII forms; every other character unchanged.
QString ToHalfWidth(const QString& text);

// The text without ASCII and full-width spaces at both ends; other white
// space stays, as names keep it.
QString TrimBlanks(const QString& text);
