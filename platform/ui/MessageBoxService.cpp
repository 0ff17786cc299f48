#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

#include "platform/ui/ScreenPlacement.h"

namespace {

MessageBoxService::Handler& currentHandler()
{
    static MessageBoxService::Handler handler;
    return handler;
}

// The box sizes itself to its text and to its title in the font Qt expects
// there, again whenever its layout changes, so a width set on it does not
// hold; a window manager that draws titles larger cuts a short box's
// title. A strut across the box's layout makes it as wide as its title
// needs: before it shows, by the frame expected, and once active, by the
// height of the title bar the manager drew.
class WholeTitle : public QObject {
public:
    explicit WholeTitle(QMessageBox& box) : QObject(&box), m_box(box)
    {
        auto* grid = qobject_cast<QGridLayout*>(box.layout());
        if (grid) {
            m_strut = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            grid->addItem(m_strut, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
            widen();
        }
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_box && event->type() == QEvent::WindowActivate) {
            NoteWindowFrame(&m_box);
            widen();
            KeepFramedWindowInAvailableArea(&m_box);
        }
        return false;
    }

private:
    void widen()
    {
        if (!m_strut)
            return;
        const QScreen* screen = m_box.screen();
        const int room = screen ? screen->availableGeometry().width() * 9 / 10 : 1000;
        const QMargins margins = m_box.layout()->contentsMargins();
        const int needed = std::min(WidthForTitle(m_box.windowTitle()), room) - margins.left() - margins.right();
        if (needed == m_strut->sizeHint().width())
            return;
        m_strut->changeSize(std::max(0, needed), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_box.layout()->invalidate();
    }

    QMessageBox& m_box;
    QSpacerItem* m_strut = nullptr;
};

int execWithWholeTitle(QMessageBox& box)
{
    new WholeTitle(box);
    return box.exec();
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
        const int answer = execWithWholeTitle(box);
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
    execWithWholeTitle(box);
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
