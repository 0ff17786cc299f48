/*
 * Reads one column of the top-level items in order, leaving nested items out.
 */
#include "shell/tests/WidgetTexts.h"

#include <QTreeWidget>

QStringList ColumnTexts(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}
