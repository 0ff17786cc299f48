/*
 * Replaces the message box handler while the object lives, logging each box before deciding its
 * reply.
 */
#include "platform/testing/ScriptedMessageBoxes.h"

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    m_previous = MessageBoxService::setHandler([this](const QString& text, int flags, const QString& title) {
        m_shown.push_back({text, flags, title});
        // The low four bits tell the kind of box. Kinds other than 3 and 4 return Ok and leave the
        // queued answers for later questions.
        if ((flags & 0x0F) != 4 && (flags & 0x0F) != 3)
            return MessageBoxService::Ok;
        if (m_answers.empty()) {
            m_unscripted << text;
            return MessageBoxService::Yes;
        }
        const int reply = m_answers.front();
        m_answers.pop_front();
        return reply;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    MessageBoxService::setHandler(std::move(m_previous));
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList out;
    for (const auto& s : m_shown)
        out << s.text;
    return out;
}
