#include "platform/ui/DateBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "platform/text/TypedDate.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// Digits, separators and what a time of day needs: anything else typed is
// not part of a date and is not taken.
bool mayBePartOfDate(const QString& text)
{
    if (text.size() > 23)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && c != u'-' && c != u'/' && c != u' ' && c != u':' && c != u'.')
            return false;
    return true;
}

// The part of the date the cursor at `pos` of `text` stands in, the parts
// counted by the runs of digits the cursor has passed: a format letter
// ('y', 'M', 'd'), or none.
QChar partAt(const QString& format, const QString& text, qsizetype pos)
{
    qsizetype passed = 0;
    for (qsizetype i = 1; i < std::min(pos, text.size()); ++i)
        if (!text.at(i).isDigit() && text.at(i - 1).isDigit())
            ++passed;
    qsizetype part = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar letter = format.at(i);
        if (!QStringLiteral("yMd").contains(letter))
            continue;
        if (i == 0 || format.at(i - 1) != letter)
            ++part;
        if (part == passed)
            return letter;
    }
    return {};
}

} // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent)
{
    // The text is read when the box is left or Enter is pressed: read on
    // every keystroke, "2026-02-3" would be rewritten to "2026-02-03" under
    // the user's fingers.
    setKeyboardTracking(false);
    // QDateTimeEdit follows the cursor from section to section and, when it
    // enters another one while the text is no whole date yet, puts its last
    // date back: the first keystroke over a selection would be lost and the
    // rest appended to the old date. The box is edited as one text instead.
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, nullptr, nullptr);
}

DateBox::DateBox(const QDate& date, QWidget* parent) : DateBox(parent)
{
    setDate(date);
}

QString DateBox::caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    QString name = objectName();
    const qsizetype underscore = name.indexOf(u'_');
    if (underscore >= 0)
        name = name.mid(underscore + 1);
    if (name.isEmpty() || name.startsWith(QStringLiteral("日期框")))
        return QStringLiteral("日期");
    return name;
}

bool DateBox::hasRealDate() const
{
    return lineEdit()->text() == textFromDateTime(dateTime());
}

QValidator::State DateBox::validate(QString& text, int& pos) const
{
    // A real date in the box's own format is the box's value at once; any
    // other text is kept while the user types and judged when the box is left.
    // The user's text is never rewritten here.
    QString asDate = text;
    int asDatePos = pos;
    if (QDateEdit::validate(asDate, asDatePos) == QValidator::Acceptable && asDate == text)
        return QValidator::Acceptable;
    return mayBePartOfDate(text) ? QValidator::Intermediate : QValidator::Invalid;
}

void DateBox::fixup(QString& /*input*/) const
{
    // Nothing is corrected behind the user's back.
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    // Typing goes straight into the text: the sections of QDateEdit would
    // drop a keystroke that makes a section impossible ("13" as a month)
    // and leave another real date in the box.
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !text.isEmpty() && text.at(0).isPrint() && !isReadOnly()) {
        lineEdit()->insert(text);
        event->accept();
        return;
    }
    if (!isReadOnly() && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        if (event->key() == Qt::Key_Backspace)
            lineEdit()->backspace();
        else
            lineEdit()->del();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !takeTyped()) {
        MessageBoxService::show(BadDateText(caption()), MessageBoxService::Warning);
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    // QDateTimeEdit rewrites the text from its date and selects one section
    // on coming in; a line edit keeps the text and selects all of it.
    const QString typed = lineEdit()->text();
    QDateEdit::focusInEvent(event);
    if (lineEdit()->text() != typed)
        lineEdit()->setText(typed);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        lineEdit()->selectAll();
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab leaves the box, as it leaves a line edit, instead of moving
    // between the sections of the date.
    return QWidget::focusNextPrevChild(next);
}

void DateBox::stepBy(int steps)
{
    // The cursor is not followed from section to section (see the
    // constructor): Up and Down step the part of the typed date the cursor
    // stands in.
    const QChar part = partAt(displayFormat(), lineEdit()->text(), lineEdit()->cursorPosition());
    if (!takeTyped())
        return;
    const int cursor = lineEdit()->cursorPosition();
    const QDate now = date();
    QDate stepped;
    switch (part.unicode()) {
    case 'y': stepped = now.addYears(steps); break;
    case 'M': stepped = now.addMonths(steps); break;
    case 'd': stepped = now.addDays(steps); break;
    default: return;
    }
    setDate(std::clamp(stepped, minimumDate(), maximumDate()));
    lineEdit()->setCursorPosition(cursor);
}

QAbstractSpinBox::StepEnabled DateBox::stepEnabled() const
{
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->text();
    const bool real = takeTyped();
    QDateEdit::focusOutEvent(event);
    if (real)
        return;
    // QDateEdit puts its last date back on leaving: the typed text stays.
    lineEdit()->setText(typed);
    markBad(true);
    // The calendar popup and another window taking the focus are no leaving.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason && isVisible())
        MessageBoxService::show(BadDateText(caption()), MessageBoxService::Warning);
}

bool DateBox::takeTyped()
{
    if (hasRealDate()) {
        markBad(false);
        return true;
    }
    const std::optional<QDate> typed = ReadTypedDate(lineEdit()->text());
    if (!typed || *typed < minimumDate() || *typed > maximumDate()) {
        markBad(true);
        return false;
    }
    setDate(*typed);
    markBad(false);
    return true;
}

void DateBox::markBad(bool bad)
{
    setStyleSheet(bad ? QStringLiteral("QDateEdit { color: red; }") : QString());
}

bool CheckDateBoxes(QWidget* window)
{
    if (!window)
        return true;
    for (DateBox* box : window->findChildren<DateBox*>()) {
        if (!box->isEnabled() || !box->isVisibleTo(window) || box->takeTyped())
            continue;
        MessageBoxService::show(BadDateText(box->caption()), MessageBoxService::Warning);
        return false;
    }
    return true;
}
