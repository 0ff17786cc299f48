#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class ScriptedMessageBoxes;

// Walks the date boxes of `window` as a user does: in each one shown and
// enabled, selects the date, types one that is no real date and presses the
// window's own button `button` (a button named or captioned so, or a
// toolbar action). That press must refuse it by the box's caption and
// nothing else; the box keeps what was typed and its last real date, which
// is then typed back before the next box. Returns the captions walked.
QStringList WalkDateBoxes(QWidget& window, const QString& button, const ScriptedMessageBoxes& boxes);
