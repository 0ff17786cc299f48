#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class Canvas;

// An item of a group bar. The rectangle is laid out by SetItems (right and
// bottom are the first pixel outside the item).
struct ListItem {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QString key;
    QString caption;      // an item without caption is neither drawn nor hit
    QByteArray normalIcon;  // picture bytes, ItemListPainterAlt only
    QByteArray currentIcon;
};

struct ItemRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ItemRect&) const = default;
};

// What both group-bar painters share: the items, the current item (1-based,
// 0 none), the item the last click hit, and drawing through a hidden buffer
// canvas that is copied onto the visible one.
class ItemListPainterBase {
public:
    virtual ~ItemListPainterBase() = default;

    void SetItems(const std::vector<ListItem>& items);
    // state 1 current, 0 normal; index 1-based.
    virtual void DrawItem(int state, int index) = 0;
    void Refresh();
    // Makes the item under the point current; a point on no item changes nothing.
    void HitTest(int x, int y);
    // Caption or key of the current item, only when the last HitTest found one.
    QString ItemCaption() const;
    QString ItemKey() const;
    // Draws an item in the state and makes it current (the hit item stays).
    // An index of -1 or beyond the items means the current item; 0 draws nothing.
    virtual void SelectItem(int index, int state);
    void ClearSelection();

    int currentIndex() const { return m_current; }
    int hitIndex() const { return m_hit; }
    const std::vector<ListItem>& items() const { return m_items; }

protected:
    virtual void layout() = 0;
    virtual void afterLayout() {}
    const ListItem* item(int index) const;
    void resizeBuffer();

    Canvas* m_visible = nullptr;
    Canvas* m_buffer = nullptr;
    std::vector<ListItem> m_items;
    int m_current = 0;
    int m_hit = 0;
    QImage m_backgrounds[2];  // 0 current item, 1 other items
};

// Text-only items on solid strips, 34 pixels apart (the basic-data group bar).
class ItemListPainter : public ItemListPainterBase {
public:
    ItemListPainter();

    void BindCanvases(Canvas* visible, Canvas* buffer);
    void DrawItem(int state, int index) override;
    ItemRect CurrentItemRect() const;

protected:
    void layout() override;
    void afterLayout() override;
};

// Items with icon, fonts and colours per state, configurable height and
// spacing (the navigation bar of the warehouse main window).
class ItemListPainterAlt : public ItemListPainterBase {
public:
    struct Style {
        int topOffset = 0;
        int spacing = 0;
        QImage currentBackground;  // its height is the item height
        QImage normalBackground;
        int rightMargin = 0;
        QFont normalFont;
        QFont currentFont;
        quint32 normalTextColor = 0;
        quint32 currentTextColor = 0;
        quint32 separatorColor = 0;
        bool separator = false;
        QImage bufferBackground;  // tiled under the items
    };
    // Fonts start as "宋体" 9 point.
    static Style defaultStyle();

    void BindCanvases(Canvas* visible, Canvas* buffer, const Style& style);
    void DrawItem(int state, int index) override;
    void SelectItem(int index, int state) override;
    // Every item normal, then the current one in state 1.
    void RedrawAll();
    int itemHeight() const;

protected:
    void layout() override;

private:
    // Made at binding: fonts cannot exist before the application does, and
    // the painter is a global of the program.
    std::unique_ptr<Style> m_style;
};
