/*
 * Draws a vertical list of captions into a buffer canvas and copies the finished picture to the
 * visible one. Canvases are bound first; SetItems then computes the rectangles and draws the items
 * in their normal look, HitTest makes the item under a point current, and ItemCaption and ItemKey
 * answer for the last hit. Item numbers start at 1, and 0 means none. The shared base keeps the
 * selection and leaves layout and drawing to two variants, one with fixed colours and one with a
 * style given by the caller.
 */
#include "core/ItemListPainter.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/grid/WinColor.h"
#include "platform/ui/Canvas.h"

namespace {

// Only 5 pixels wide because it is stretched to the item's width when drawn; its 33 pixels are the
// height of a row.
QImage solidStrip(int r, int g, int b)
{
    QImage strip(5, 33, QImage::Format_RGB32);
    strip.fill(QColor(r, g, b));
    return strip;
}

QImage pictureFromBytes(const QByteArray& bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

} // namespace

// --- shared ------------------------------------------------------------------

const ListItem* ItemListPainterBase::item(int index) const
{
    // Numbers from 1 map to vector positions from 0. Number 0 and numbers past the end give
    // nullptr, which the callers take as nothing to draw or report.
    return index >= 1 && index <= static_cast<int>(m_items.size()) ? &m_items[static_cast<size_t>(index - 1)] : nullptr;
}

void ItemListPainterBase::resizeBuffer()
{
    if (m_buffer && m_visible)
        m_buffer->setCanvasSize(m_visible->width(), m_visible->height());
}

void ItemListPainterBase::SetItems(const std::vector<ListItem>& items)
{
    m_items = items;
    // Rectangles must exist before drawing, as DrawItem reads them. The visible canvas is
    // refreshed once at the end, so the items appear together.
    layout();
    for (int i = 1; i <= static_cast<int>(m_items.size()); ++i) {
        if (!m_items[static_cast<size_t>(i - 1)].caption.isEmpty())
            DrawItem(0, i);
    }
    afterLayout();
    Refresh();
}

void ItemListPainterBase::Refresh()
{
    if (m_visible && m_buffer)
        m_visible->setPicture(m_buffer->picture());
}

// A miss clears m_hit but leaves m_current, so the highlight stays while ItemCaption and ItemKey
// turn empty. The edges themselves do not count: with an item from top 1 to bottom 34, y from 2 to
// 33 hits.
void ItemListPainterBase::HitTest(int x, int y)
{
    m_hit = 0;
    int found = 0;
    for (int i = 1; i <= static_cast<int>(m_items.size()); ++i) {
        const ListItem& it = m_items[static_cast<size_t>(i - 1)];
        if (!it.caption.isEmpty() && it.left < x && x < it.right && it.top < y && y < it.bottom) {
            found = i;
            break;
        }
    }
    if (found == 0)
        return;
    // Already highlighted, so nothing is redrawn.
    if (found == m_current) {
        m_hit = m_current;
        return;
    }
    // The old item goes back to its normal look before m_current moves on; afterwards its number
    // would be lost.
    if (m_current != 0) {
        DrawItem(0, m_current);
        Refresh();
    }
    m_current = m_hit = found;
    DrawItem(1, found);
    Refresh();
}

QString ItemListPainterBase::ItemCaption() const
{
    // m_hit is set by HitTest alone, so an item made current by SelectItem gives no caption until
    // it is hit.
    const ListItem* it = m_hit != 0 ? item(m_current) : nullptr;
    return it ? it->caption : QString();
}

QString ItemListPainterBase::ItemKey() const
{
    const ListItem* it = m_hit != 0 ? item(m_current) : nullptr;
    return it ? it->key : QString();
}

void ItemListPainterBase::SelectItem(int index, int state)
{
    // A number out of range, such as -1, stands for the current item, which is then redrawn in the
    // given state.
    if (index < 0 || index > static_cast<int>(m_items.size()))
        index = m_current;
    if (index == 0)
        return;
    DrawItem(state, index);
    Refresh();
    // The item becomes current whatever the state, even when it was drawn in its normal look.
    m_current = index;
}

// Nothing is redrawn here; the highlight stays on screen until the next drawing.
void ItemListPainterBase::ClearSelection()
{
    m_current = 0;
    m_hit = 0;
}

// --- ItemListPainter -----------------------------------------------------------

ItemListPainter::ItemListPainter()
{
    // The order is the reverse of the state values: 0 is the current item's background, 1 the
    // normal one.
    m_backgrounds[0] = solidStrip(112, 154, 196);
    m_backgrounds[1] = solidStrip(227, 237, 248);
}

void ItemListPainter::BindCanvases(Canvas* visible, Canvas* buffer)
{
    m_visible = visible;
    m_buffer = buffer;
}

void ItemListPainter::layout()
{
    const int width = m_visible ? m_visible->width() : 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        ListItem& it = m_items[i];
        it.left = 1;
        // Rows of 33 pixels with a gap of 1: the tops are 1, 35, 69 and the bottoms 34, 68, 102.
        it.top = int(i) * 34 + 1;
        it.right = width - 1;
        it.bottom = it.top + 33;
    }
}

void ItemListPainter::afterLayout()
{
    if (m_items.empty() || !m_visible || !m_buffer)
        return;
    resizeBuffer();
    // Fills the space below the last item. With three items the last top is 69, so a canvas 200
    // high is filled from y = 103 over 200 - 104 = 96 rows, which keeps a one-pixel edge at the
    // bottom.
    const int y = m_items.back().top + 34;
    const int w = m_visible->width() - 2;
    const int h = m_visible->height() - (m_items.back().top + 35);
    if (w <= 0 || h <= 0)
        return;
    QPainter p(&m_buffer->picture());
    p.drawImage(QRect(1, y, w, h), m_backgrounds[1]);
}

void ItemListPainter::DrawItem(int state, int index)
{
    const ListItem* it = item(index);
    if (!it || !m_buffer)
        return;
    resizeBuffer();
    QPainter p(&m_buffer->picture());
    const QImage& background = m_backgrounds[state == 1 ? 0 : 1];
    p.drawImage(QRect(it->left, it->top, it->right - it->left, background.height()), background);
    const QFontMetrics metrics(m_buffer->font());
    p.setFont(m_buffer->font());
    p.setPen(state == 1 ? Qt::white : Qt::black);
    // Centres the caption: right 199 and a text of 60 give 99.5 - 30, cut to 69.
    const int x = int(it->right / 2.0 - metrics.horizontalAdvance(it->caption) / 2.0);
    // drawText expects the baseline, so the ascent is added to put the top of the text 11 pixels
    // below the item's top.
    p.drawText(x, it->top + 11 + metrics.ascent(), it->caption);
}

ItemRect ItemListPainter::CurrentItemRect() const
{
    const ListItem* it = item(m_current);
    return it ? ItemRect{it->left, it->top, it->right, it->bottom} : ItemRect{};
}

// --- ItemListPainterAlt ----------------------------------------------------------

ItemListPainterAlt::Style ItemListPainterAlt::defaultStyle()
{
    Style style;
    style.normalFont = QFont(QStringLiteral("宋体"), 9);
    style.currentFont = style.normalFont;
    return style;
}

void ItemListPainterAlt::BindCanvases(Canvas* visible, Canvas* buffer, const Style& style)
{
    m_visible = visible;
    m_buffer = buffer;
    // A copy of its own, so the caller's style need not outlive the call. Until it exists,
    // DrawItem draws nothing.
    m_style = std::make_unique<Style>(style);
    m_backgrounds[0] = style.currentBackground;
    m_backgrounds[1] = style.normalBackground;
    if (m_buffer)
        m_buffer->setBackgroundPicture(style.bufferBackground, 1);
}

int ItemListPainterAlt::itemHeight() const
{
    // The current item's background sets the row height for all items, so the normal one needs the
    // same height to fill a row exactly.
    return m_backgrounds[0].height();
}

void ItemListPainterAlt::layout()
{
    const int width = m_visible ? m_visible->width() : 0;
    const int height = itemHeight();
    const int spacing = m_style ? m_style->spacing : 0;
    const int offset = m_style ? m_style->topOffset : 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        ListItem& it = m_items[i];
        it.left = 1;
        // With height 30, spacing 2 and offset 5 the tops are 5, 37 and 69.
        it.top = int(i) * (height + spacing) + offset;
        it.right = width;
        it.bottom = it.top + height;
    }
}

void ItemListPainterAlt::DrawItem(int state, int index)
{
    const ListItem* it = item(index);
    if (!it || !m_buffer || !m_style)
        return;
    resizeBuffer();
    QImage& buffer = m_buffer->picture();
    QPainter p(&buffer);
    if (m_style->separator) {
        p.setPen(WinColorToQColor(m_style->separatorColor));
        p.drawLine(buffer.width() - 1, 0, buffer.width() - 1, buffer.height());
    }
    const bool current = state == 1;
    const QFont& font = current ? m_style->currentFont : m_style->normalFont;
    // Empty or unreadable bytes give a null image, which counts as width 0 and leaves the caption
    // centred alone.
    const QImage icon = pictureFromBytes(current ? it->currentIcon : it->normalIcon);
    const QImage& background = m_backgrounds[current ? 0 : 1];
    p.drawImage(QRect(it->left, it->top, it->right - it->left, background.height()), background);

    const QFontMetrics metrics(font);
    const int iw = icon.isNull() ? 0 : icon.width();
    const int ih = icon.isNull() ? 0 : icon.height();
    const int tw = metrics.horizontalAdvance(it->caption);
    const int th = metrics.height();
    // Icon and caption are centred as one block, left of the margin: right 120, margin 20, icon 16
    // and text 44 give 50 - 30 = 20. The icon is drawn at 17, the text at 36.
    const int x = int((it->right - m_style->rightMargin) / 2.0 - (iw + tw) / 2.0);
    if (!icon.isNull())
        p.drawImage(x - 3, it->top + (itemHeight() - ih) / 2, icon);
    p.setFont(font);
    p.setPen(WinColorToQColor(current ? m_style->currentTextColor : m_style->normalTextColor));
    const int y = int(it->top + (it->bottom - it->top) / 2.0 - th / 2.0);
    p.drawText(x + iw, y + metrics.ascent(), it->caption);
}

void ItemListPainterAlt::SelectItem(int index, int state)
{
    // Resolved here as well as in the base, because this variant still refreshes the visible
    // canvas when no item is current.
    if (index < 0 || index > static_cast<int>(m_items.size()))
        index = m_current;
    if (index == 0) {
        Refresh();
        return;
    }
    ItemListPainterBase::SelectItem(index, state);
}

// Draws at the rectangles of the last SetItems, as no new layout is made. The current item comes
// last, over its normal look.
void ItemListPainterAlt::RedrawAll()
{
    for (int i = 1; i <= static_cast<int>(m_items.size()); ++i) {
        if (!m_items[static_cast<size_t>(i - 1)].caption.isEmpty())
            DrawItem(0, i);
    }
    if (m_current != 0)
        DrawItem(1, m_current);
    Refresh();
}
