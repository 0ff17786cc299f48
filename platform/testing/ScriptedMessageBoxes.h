#pragma once

#include <QString>
#include <QStringList>

#include <deque>

#include "platform/testing/QtPrinters.h"
#include "platform/ui/MessageBoxService.h"

// Answers message boxes for the duration of a test and records what was shown.
// Questions take the queued answers in order; a question asked with the queue
// empty is answered Yes and recorded as unscripted, so a fixture can fail a
// test that let the program decide something the test never chose.
class ScriptedMessageBoxes {
public:
    struct Shown {
        QString text;
        int flags;
        QString title;
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();

    void answer(int reply) { m_answers.push_back(reply); }
    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    // Questions that found no queued answer, in the order asked.
    const QStringList& unscripted() const { return m_unscripted; }

private:
    MessageBoxService::Handler m_previous;
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    QStringList m_unscripted;
};
