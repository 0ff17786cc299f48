/*
 * Asks the user for a line of text or a whole number, or hands the question to a replacement
 * handler. Both public questions become a Request passed to run, which prefers the installed
 * handler and otherwise opens the real dialog. Answers travel back as text, so askInteger parses a
 * number again at the end.
 */
#include "platform/ui/InputBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <climits>

namespace {

InputBox::Handler& currentHandler()
{
    static InputBox::Handler handler;
    return handler;
}

std::optional<QString> askReal(const InputBox::Request& request)
{
    const QString title = request.title.isEmpty() ? QApplication::applicationName() : request.title;
    bool ok = false;
    if (request.integer) {
        const int value = QInputDialog::getInt(QApplication::activeWindow(), title, request.prompt,
                                               request.initial.toInt(), INT_MIN, INT_MAX, 1, &ok);
        return ok ? std::optional<QString>(QString::number(value)) : std::nullopt;
    }
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(request.prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(request.initial);
    // setMaxLength also cuts a preset text that is longer than the limit.
    if (auto* box = dialog.findChild<QLineEdit*>(); box && request.maxLength > 0)
        box->setMaxLength(request.maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> run(const InputBox::Request& request)
{
    if (currentHandler())
        return currentHandler()(request);
    return askReal(request);
}

} // namespace

std::optional<QString> InputBox::ask(const QString& prompt, const QString& title, const QString& initial,
                                    int maxLength)
{
    return run({prompt, title, initial, false, maxLength});
}

std::optional<int> InputBox::askInteger(const QString& prompt, const QString& title, int initial)
{
    const std::optional<QString> text = run({prompt, title, QString::number(initial), true});
    if (!text)
        return std::nullopt;
    bool ok = false;
    // A handler may answer with any text: " 12 " gives 12, while "abc" gives 0, which callers can
    // tell from a cancel.
    const int value = text->trimmed().toInt(&ok);
    return ok ? value : 0;
}

InputBox::Handler InputBox::setHandler(Handler handler)
{
    // Taken out before the assignment overwrites it; an empty handler brings the real dialog back.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
