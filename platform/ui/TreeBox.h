#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

// The tree box of the windows. Every node carries a text, an image index
// into the tree's image list and an integer item value. Nodes are also
// addressed by position: their place in a pre-order walk, from 0.
class TreeBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeBox(QWidget* parent = nullptr);

    void setImages(const QList<QIcon>& images);
    const QList<QIcon>& images() const { return m_images; }
    // Seventeen pictures for trees without pictures of their own.
    static QList<QIcon> standardImages();

    // Adds a node as the last child of `parent` (nullptr: a top-level node).
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int image, qint64 value);
    // The same by position; -1 adds a top-level node. Returns the new node's position.
    int addNodeAt(int parentPosition, const QString& text, int image, qint64 value);

    int nodeCount() const;
    QTreeWidgetItem* node(int position) const;
    int position(const QTreeWidgetItem* item) const;  // -1 when not in this tree
    int parentPosition(int position) const;           // -1 for top-level nodes
    int currentPosition() const;                       // -1 when none
    void setCurrentPosition(int position);
    void expandNode(int position);

    static qint64 value(const QTreeWidgetItem* item);
    static int image(const QTreeWidgetItem* item);
    void setImage(QTreeWidgetItem* item, int image);

signals:
    // A handler that sets allow to false keeps the node as it was.
    void aboutToExpand(QTreeWidgetItem* item, bool& allow);
    void aboutToCollapse(QTreeWidgetItem* item, bool& allow);

private:
    QList<QIcon> m_images;
    bool m_reverting = false;
};
