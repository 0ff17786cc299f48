#pragma once

#include <QDateEdit>

// The date box of every window. The user types the whole date freely
// ("2026-2-3" as well as "2026-02-03"); a text that is no real date is never
// turned into another date: it stays in the box as typed, shown red, and
// leaving the box says so ("归还日期不是有效日期"). date() keeps the last
// real date, so a save or query asks hasRealDate() (or CheckDateBoxes) first.
// It is edited as a line edit is: typed text replaces the selection, Tab
// leaves the box with what was typed, Up and Down step the part of the date
// under the cursor.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    DateBox(const QDate& date, QWidget* parent = nullptr);

    // The field name messages use; without one, the object name after its
    // control prefix ("Trm_归还日期" → "归还日期", "日期框1" → "日期").
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;

    // Whether the text in the box is a real date (what date() gives).
    bool hasRealDate() const;
    // A typed real date ("2026-2-3") becomes the box's date; false, and the
    // box red, when the text is none.
    bool takeTyped();

    // The text as typed (a test selects it to type over it).
    using QDateEdit::lineEdit;

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void markBad(bool bad);

    QString m_caption;
};

// Every date box inside `window` that holds no real date: the first one is
// named in a warning. False when there is one, so the caller stops before
// anything is queried or written.
bool CheckDateBoxes(QWidget* window);
