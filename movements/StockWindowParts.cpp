/*
 * Creates buttons whose caption waits in the tag until a painter draws it; the parent owns them.
 */
#include "movements/StockWindowParts.h"

#include "platform/ui/PictureButton.h"

PictureButton* MakeStockButton(QWidget* parent, const QString& name, const QString& caption, int x, int y)
{
    auto* button = new PictureButton(parent);
    button->setObjectName(name);
    button->setTag(caption);
    button->setGeometry(x, y, 72, 26);
    return button;
}
