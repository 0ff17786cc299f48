/*
 * Answers input, file and colour dialogs from queues filled by a test. Each constructor installs a
 * handler that captures its object and keeps the handler it replaced, which the destructor puts
 * back. Objects of the same kind must therefore go in the reverse order of their creation.
 */
#include "platform/testing/ScriptedDialogs.h"

namespace {

// The value is moved out before the pop destroys its slot. Callers pass the answer that means
// "cancelled" as whenEmpty, so running out of answers never blocks a test.
template <typename T>
T takeFront(std::deque<T>& queue, T whenEmpty)
{
    if (queue.empty())
        return whenEmpty;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

ScriptedInputBoxes::ScriptedInputBoxes()
{
    m_previous = InputBox::setHandler([this](const InputBox::Request& request) {
        m_asked.push_back(request);
        const Answer answer = takeFront<Answer>(m_answers, {false, QString()});
        if (!answer.given)
            return std::optional<QString>();
        // Typed into a box that stops at its length, as the real one does.
        return std::optional<QString>(request.maxLength > 0 ? answer.text.left(request.maxLength) : answer.text);
    });
}

ScriptedInputBoxes::~ScriptedInputBoxes()
{
    InputBox::setHandler(std::move(m_previous));
}

ScriptedFileDialogs::ScriptedFileDialogs()
{
    m_previous = FileDialog::setHandler([this](const FileDialog::Request& request) {
        m_asked.push_back(request);
        return takeFront<QString>(m_answers, QString());
    });
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    FileDialog::setHandler(std::move(m_previous));
}

ScriptedColorDialogs::ScriptedColorDialogs()
{
    m_previous = ColorDialog::setHandler([this](quint32) {
        ++m_asked;
        return takeFront<std::optional<quint32>>(m_answers, std::nullopt);
    });
}

ScriptedColorDialogs::~ScriptedColorDialogs()
{
    ColorDialog::setHandler(std::move(m_previous));
}
