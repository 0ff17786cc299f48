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
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    if ((flags & 0x0F) == 3) {  // yes/no/cancel
        const auto answer = QMessageBox::question(nullptr, caption, text,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? MessageBoxService::Yes
            : answer == QMessageBox::No   ? MessageBoxService::No
                                          : MessageBoxService::Cancel;
    }
    if ((flags & 0x0F) == 4) {  // yes/no
        const auto answer = QMessageBox::question(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No);
        return answer == QMessageBox::Yes ? MessageBoxService::Yes : MessageBoxService::No;
    }
    QMessageBox box(nullptr);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::Information); break;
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
