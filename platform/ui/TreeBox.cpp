/*
 * A one-column tree whose nodes carry a number and a picture index, can be addressed by item or by
 * position, and may have their opening or closing refused by a listener. Positions count from 0 in
 * depth-first order, a parent before its children, closed branches included. They are found by
 * walking the tree on each call and are not stored, so adding a node shifts those that follow it.
 */
#include "platform/ui/TreeBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

namespace {

constexpr int kValueRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

} // namespace

TreeBox::TreeBox(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    // A node's text is shown whole: the column is as wide as the widest
    // node, and a tree narrower than that scrolls sideways instead of
    // cutting its texts with a mark.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setImages(standardImages());
    // The signal comes when the node is already open, so a refusal closes it again. That closing
    // fires itemCollapsed in turn, and m_reverting keeps it from being asked about as well.
    // Listeners must answer during the emit, because allow is a local read right after it.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (m_reverting)
            return;
        bool allow = true;
        emit aboutToExpand(item, allow);
        if (!allow) {
            m_reverting = true;
            item->setExpanded(false);
            m_reverting = false;
        }
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (m_reverting)
            return;
        bool allow = true;
        emit aboutToCollapse(item, allow);
        if (!allow) {
            m_reverting = true;
            item->setExpanded(true);
            m_reverting = false;
        }
    });
}

QList<QIcon> TreeBox::standardImages()
{
    QStyle* style = QApplication::style();
    // The order is the numbering: a node with image 0 gets the file icon, one with 4 gets
    // SP_DirIcon.
    const QStyle::StandardPixmap order[] = {
        QStyle::SP_FileIcon,          QStyle::SP_ComputerIcon,     QStyle::SP_DirOpenIcon,
        QStyle::SP_DriveHDIcon,       QStyle::SP_DirIcon,          QStyle::SP_DirClosedIcon,
        QStyle::SP_FileLinkIcon,      QStyle::SP_DirLinkIcon,      QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogListView, QStyle::SP_DesktopIcon,     QStyle::SP_TrashIcon,
        QStyle::SP_MessageBoxQuestion, QStyle::SP_DriveNetIcon,    QStyle::SP_DriveFDIcon,
        QStyle::SP_DriveCDIcon,       QStyle::SP_MessageBoxWarning,
    };
    QList<QIcon> icons;
    for (QStyle::StandardPixmap pixmap : order)
        icons << style->standardIcon(pixmap);
    return icons;
}

void TreeBox::setImages(const QList<QIcon>& images)
{
    m_images = images;
    // Nodes keep their index, not their picture, so each one looks its icon up again in the new
    // list.
    for (int i = 0, n = nodeCount(); i < n; ++i) {
        QTreeWidgetItem* item = node(i);
        setImage(item, image(item));
    }
}

void TreeBox::setImage(QTreeWidgetItem* item, int image)
{
    if (!item)
        return;
    // Stored even when no picture matches: index 20 shows no icon with 17 images, but gets one
    // once setImages brings a longer list.
    item->setData(0, kImageRole, image);
    item->setIcon(0, image >= 0 && image < m_images.size() ? m_images.at(image) : QIcon());
}

QTreeWidgetItem* TreeBox::addNode(QTreeWidgetItem* parent, const QString& text, int image, qint64 value)
{
    auto* item = new QTreeWidgetItem(QStringList(text));
    item->setData(0, kValueRole, value);
    setImage(item, image);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

int TreeBox::addNodeAt(int parentPosition, const QString& text, int image, qint64 value)
{
    // A negative position, or one past the end, adds at the top level. With A holding two children
    // and B after it, B is at 3; a third child of A takes 3 and moves B to 4.
    QTreeWidgetItem* parent = parentPosition >= 0 ? node(parentPosition) : nullptr;
    return position(addNode(parent, text, image, value));
}

namespace {

int countBelow(const QTreeWidgetItem* item)
{
    int n = 0;
    // One for the child itself, plus its whole branch.
    for (int i = 0; i < item->childCount(); ++i)
        n += 1 + countBelow(item->child(i));
    return n;
}

} // namespace

int TreeBox::nodeCount() const
{
    int n = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        n += 1 + countBelow(topLevelItem(i));
    return n;
}

QTreeWidgetItem* TreeBox::node(int position) const
{
    if (position < 0)
        return nullptr;
    int at = 0;
    QTreeWidgetItemIterator it(const_cast<TreeBox*>(this));
    for (; *it; ++it, ++at) {
        if (at == position)
            return *it;
    }
    return nullptr;
}

int TreeBox::position(const QTreeWidgetItem* item) const
{
    if (!item)
        return -1;
    int at = 0;
    QTreeWidgetItemIterator it(const_cast<TreeBox*>(this));
    for (; *it; ++it, ++at) {
        if (*it == item)
            return at;
    }
    return -1;
}

int TreeBox::parentPosition(int pos) const
{
    const QTreeWidgetItem* item = node(pos);
    // A top-level node gives -1, the same as a position that does not exist.
    return item && item->parent() ? position(item->parent()) : -1;
}

int TreeBox::currentPosition() const
{
    return position(currentItem());
}

void TreeBox::setCurrentPosition(int pos)
{
    setCurrentItem(node(pos));
}

void TreeBox::expandNode(int pos)
{
    // Opening here also emits aboutToExpand, so a listener can still refuse it.
    if (QTreeWidgetItem* item = node(pos))
        item->setExpanded(true);
}

qint64 TreeBox::value(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kValueRole).toLongLong() : 0;
}

int TreeBox::image(const QTreeWidgetItem* item)
{
    // An item that never went through setImage reads as 0, the first picture.
    return item ? item->data(0, kImageRole).toInt() : -1;
}
