/*
 * Lets the user pick a colour through Qt's dialog, or through an installed handler that takes its
 * place, converting between Windows colour values and QColor.
 */
#include "platform/ui/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>

#include "platform/grid/WinColor.h"

namespace {

ColorDialog::Handler& currentHandler()
{
    static ColorDialog::Handler handler;
    return handler;
}

} // namespace

std::optional<quint32> ColorDialog::pick(quint32 initial)
{
    if (currentHandler())
        return currentHandler()(initial);
    const QColor chosen = QColorDialog::getColor(WinColorToQColor(initial), QApplication::activeWindow());
    // Qt reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return QColorToWinColor(chosen);
}

ColorDialog::Handler ColorDialog::setHandler(Handler handler)
{
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    // Returned so the caller can put it back afterwards.
    return previous;
}
