#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/ColorDialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/InputBox.h"

// Answers input boxes for the duration of a test and records what was asked.
// Queued answers are taken in order, cut to the box's length as typing would be;
// an empty queue answers "cancelled".
class ScriptedInputBoxes {
public:
    ScriptedInputBoxes();
    ~ScriptedInputBoxes();

    void answer(const QString& text) { m_answers.push_back({true, text}); }
    void cancel() { m_answers.push_back({false, QString()}); }
    const std::vector<InputBox::Request>& asked() const { return m_asked; }

private:
    struct Answer {
        bool given;
        QString text;
    };
    InputBox::Handler m_previous;
    std::deque<Answer> m_answers;
    std::vector<InputBox::Request> m_asked;
};

// Answers file dialogs (open, save, folder) in order; an empty queue cancels.
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();

    void answer(const QString& path) { m_answers.push_back(path); }
    void cancel() { m_answers.push_back(QString()); }
    const std::vector<FileDialog::Request>& asked() const { return m_asked; }

private:
    FileDialog::Handler m_previous;
    std::deque<QString> m_answers;
    std::vector<FileDialog::Request> m_asked;
};

// Answers colour pickers in order; an empty queue cancels.
class ScriptedColorDialogs {
public:
    ScriptedColorDialogs();
    ~ScriptedColorDialogs();

    void answer(quint32 color) { m_answers.push_back(color); }
    void cancel() { m_answers.push_back(std::nullopt); }
    int askedCount() const { return m_asked; }

private:
    ColorDialog::Handler m_previous;
    std::deque<std::optional<quint32>> m_answers;
    int m_asked = 0;
};
