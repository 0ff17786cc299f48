#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxService::Handler& currentHandler()
{
    static MessageBoxService::Handler handler;
    return handler;
}

int showReal(const QString& text, int flags, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationDisplayName() : title;
    QMessageBox box(nullptr);
    box.setWindowTitle(caption);
    box.setText(text);
    const bool secondIsDefault = (flags & MessageBoxService::DefaultSecond) != 0;
    const int buttons = flags & 0x0F;
    if (buttons == 3 || buttons == 4) {  // yes/no(/cancel)
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(buttons == 3 ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                            : QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
        if (buttons == 3)
            box.setEscapeButton(QMessageBox::Cancel);
        const int answer = box.exec();
        return answer == QMessageBox::Yes ? MessageBoxService::Yes
            : answer == QMessageBox::No   ? MessageBoxService::No
                                          : MessageBoxService::Cancel;
    }
    switch (flags & 0xF0) {
    case 0x40: box.setIcon(QMessageBox::Information); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.exec();
    return MessageBoxService::Ok;
}

} // namespace

int MessageBoxService::show(const QString& text, int flags, const QString& title)
{
    if (currentHandler())
        return currentHandler()(text, flags, title);
    return showReal(text, flags, title);
}

MessageBoxService::Handler MessageBoxService::setHandler(Handler handler)
{
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
