/*
 * Paints buttons, item bars and thumbnails into memory and checks the result pixel by pixel. Small
 * helpers make single-colour images and encode them to bytes, so an exact colour or a pixel count
 * tells which picture was drawn and where. The bar tests also click through HitTest and compare
 * the painter's current index, its remembered hit and the order of its drawing calls. The image
 * list tests follow the indexes handed out as pictures are added, refused and dropped.
 */
#include <QBuffer>
#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/GradientButton.h"
#include "core/ImageList.h"
#include "core/ItemListPainter.h"
#include "platform/grid/WinColor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"

namespace {

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

QImage solid(int w, int h, const QColor& color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    // Stays empty when Qt has no writer for the format, which a caller can check.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

int countPixels(const QImage& image, const QColor& color, QRect area = {})
{
    // The default rectangle is null and stands for the whole image.
    if (area.isNull())
        area = image.rect();
    int n = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

ListItem barItem(const char* key, const char* caption, const QByteArray& icon = {})
{
    ListItem item;
    item.key = QString::fromUtf8(key);
    item.caption = QString::fromUtf8(caption);
    item.normalIcon = icon;
    return item;
}

// The visible group bar and its hidden buffer.
struct GroupBar {
    // Only the visible canvas gets a size here; the buffer is handed to the painter as it is.
    GroupBar(int width, int height) { visible.resizeCanvas(width, height); }
    Canvas visible;
    Canvas buffer;
};

// Counts the items drawn, to see what a click redraws.
class CountingPainter : public ItemListPainter {
public:
    void DrawItem(int state, int index) override
    {
        // Recorded before the base class paints, so the list keeps the order of the calls. State 1
        // is the highlighted look and 0 the normal one; indexes count from 1.
        drawn.push_back({state, index});
        ItemListPainter::DrawItem(state, index);
    }
    std::vector<std::pair<int, int>> drawn;
};

} // namespace

// --- gradient button ------------------------------------------------------------

struct GradientLine {
    // Height of the filled image in lines; position is the line sampled and red the value expected
    // there.
    int length;
    int position;
    int red;
};

class GradientFill : public ::testing::TestWithParam<GradientLine> {};

TEST_P(GradientFill, InterpolatesBetweenNeighbouringColoursAndEndsOnTheLast)
{
    const GradientLine& c = GetParam();
    QImage image(1, c.length, QImage::Format_RGB32);
    // Red is the low byte of a Windows colour value, so these numbers are the red levels
    // themselves.
    const quint32 colors[3] = {0, 100, 200};  // red channel only
    GradientButton::FillGradient(image, image.rect(), colors, 3, false);
    EXPECT_EQ(pixel(image, 0, c.position).red(), c.red);
}

// Segment 5 for 10 and 11 lines: line 9 is 100 + 0.8 x 100; the odd eleventh line takes the last colour.
INSTANTIATE_TEST_SUITE_P(Lines, GradientFill,
                         ::testing::Values(GradientLine{10, 0, 0}, GradientLine{10, 2, 40}, GradientLine{10, 5, 100},
                                           GradientLine{10, 9, 180}, GradientLine{11, 10, 200}, GradientLine{1, 0, 0}));

TEST(GradientButtonTest, PaintsAFramedGradientFaceAndItsPressedMirror)
{
    Canvas canvas;
    PictureButton button;
    button.resize(89, 33);
    // Paint gets no caption below, so the text counted at the end comes from the tag.
    button.setTag(QStringLiteral("确定"));
    GradientButton painter;
    painter.Bind(&canvas);
    painter.Paint(&button);

    const QImage normal = button.normalPicture();
    const QImage pressed = button.pressedPicture();
    ASSERT_EQ(normal.size(), QSize(89, 33));
    ASSERT_EQ(pressed.size(), QSize(89, 33));
    // The canvas was never sized here; painting gives it the button's size.
    EXPECT_EQ(canvas.picture().size(), QSize(89, 33));
    // Painting without a palette argument must match a default-constructed one.
    const GradientPalette p;
    EXPECT_EQ(pixel(normal, 0, 0), WinColorToQColor(p.border));
    EXPECT_EQ(pixel(normal, 88, 32), WinColorToQColor(p.border));
    // Colour 1 at the bottom of the normal face, at the top of the pressed one.
    EXPECT_EQ(pixel(normal, 2, 31), WinColorToQColor(p.color1));
    EXPECT_EQ(pixel(pressed, 2, 1), WinColorToQColor(p.color1));
    EXPECT_EQ(pixel(normal, 2, 1), WinColorToQColor(p.color3));
    // Each line of the fill is one colour, so anything else is the caption.
    int marked = 0;
    for (int y = 2; y < 31; ++y)
        for (int x = 3; x < 86; ++x)
            marked += pixel(normal, x, y) != pixel(normal, 2, y);
    // Kept low because the number of caption pixels depends on the font.
    EXPECT_GT(marked, 20);
}

TEST(GradientButtonTest, FlatFacesDifferOnlyInTheirFill)
{
    // Without a caption nothing but the fill can differ (text edges blend
    // into the fill colour).
    PictureButton button;
    button.resize(60, 24);
    GradientButton painter;
    painter.Paint(&button, GradientButton::flat(), QString());
    const QImage normal = button.normalPicture();
    const QImage pressed = button.pressedPicture();
    const GradientPalette flat = GradientButton::flat();
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            const QColor a = pixel(normal, x, y);
            const QColor b = pixel(pressed, x, y);
            // Pixels that agree, such as the frame, are not checked further. Where the faces
            // differ, each must show its own fill colour.
            if (a != b) {
                EXPECT_EQ(a, WinColorToQColor(flat.color1)) << x << "," << y;
                EXPECT_EQ(b, WinColorToQColor(flat.color2)) << x << "," << y;
            }
        }
    }
    // Without this the loop would also pass on two identical faces.
    EXPECT_NE(normal, pressed);

    // A style other than 1 or 2 paints nothing.
    PictureButton untouched;
    untouched.resize(60, 24);
    GradientPalette odd;
    odd.style = 3;
    painter.Paint(&untouched, odd, QStringLiteral("x"));
    EXPECT_TRUE(untouched.normalPicture().isNull());
}

TEST(GradientButtonTest, IconSurvivesRepaintingOnlyWhenTheDisabledPictureCarriesIt)
{
    const QImage icon = solid(16, 16, Qt::red);
    PictureButton kept;
    kept.resize(89, 33);
    kept.setNormalPicture(icon);
    kept.setDisabledPicture(icon);
    PictureButton lost;
    lost.resize(89, 33);
    lost.setNormalPicture(icon);
    GradientButton painter;
    auto redPixels = [](const QImage& image) { return countPixels(image, Qt::red); };
    // Two rounds are needed: after the first, the normal picture is a finished face and no longer
    // the bare icon.
    for (const char* caption : {"修改", "保存修改"}) {
        painter.Paint(&kept, {}, QString::fromUtf8(caption));
        painter.Paint(&lost, {}, QString::fromUtf8(caption));
    }
    // 16 x 16 = 256, so the icon is drawn once, unscaled and not covered by the caption.
    EXPECT_EQ(redPixels(kept.normalPicture()), 256);
    // The first face became the icon of the second: only part of it fits.
    EXPECT_LT(redPixels(lost.normalPicture()), 256);
}

// --- item list painters --------------------------------------------------------------

TEST(ItemListPainterTest, ClicksHitItemsButNotTheirBordersOrEmptySlots)
{
    GroupBar bar(120, 300);
    const Canvas& visible = bar.visible;
    CountingPainter painter;
    painter.BindCanvases(&bar.visible, &bar.buffer);
    // The item without a caption keeps its slot but is not drawn, so the recorded calls go from
    // item 1 to item 3.
    painter.SetItems({barItem("10000", "计量单位"), barItem("10001", ""), barItem("10002", "存放地点")});
    ASSERT_EQ(painter.items().size(), 3u);
    // Slots are 34 pixels apart, giving tops of 1, 35 and 69. Each item ends 33 below its top, and
    // left and right stay one pixel inside the bar's width of 120.
    EXPECT_EQ(painter.items()[0].top, 1);
    EXPECT_EQ(painter.items()[0].bottom, 34);
    EXPECT_EQ(painter.items()[2].top, 69);
    EXPECT_EQ(painter.items()[2].right, 119);
    EXPECT_EQ(painter.drawn, (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}}));
    EXPECT_EQ(painter.CurrentItemRect(), ItemRect{});
    // Below the items the bar shows the normal strip colour.
    EXPECT_EQ(pixel(visible.picture(), 5, 200), QColor(227, 237, 248));

    // In order: the bottom edge of item 1, the empty slot, below the last item, and the left and
    // right edges. Bottom and right are exclusive, so 34 and 119 already miss.
    for (QPoint miss : {QPoint(50, 34), QPoint(50, 50), QPoint(50, 200), QPoint(0, 10), QPoint(119, 10)}) {
        painter.HitTest(miss.x(), miss.y());
        // Index 0 means no current item, as the items count from 1.
        EXPECT_EQ(painter.currentIndex(), 0) << miss.x() << "," << miss.y();
        EXPECT_EQ(painter.ItemCaption(), QString());
    }

    // Drops the calls made by SetItems so that only the clicks are compared.
    painter.drawn.clear();
    painter.HitTest(50, 80);
    EXPECT_EQ(painter.ItemCaption(), QStringLiteral("存放地点"));
    EXPECT_EQ(painter.ItemKey(), QStringLiteral("10002"));
    EXPECT_EQ(painter.CurrentItemRect(), (ItemRect{1, 69, 119, 102}));
    EXPECT_EQ(pixel(visible.picture(), 2, 70), QColor(112, 154, 196));
    EXPECT_EQ(pixel(visible.picture(), 2, 2), QColor(227, 237, 248));
    painter.HitTest(50, 80);  // the current item again: nothing redrawn
    painter.HitTest(50, 10);
    // The first click has no old highlight to remove. The later one first restores item 3 to
    // normal and then highlights item 1.
    EXPECT_EQ(painter.drawn, (std::vector<std::pair<int, int>>{{1, 3}, {0, 3}, {1, 1}}));

    // A click off the items keeps the highlight but forgets the hit.
    painter.HitTest(50, 200);
    // The index alone does not tell whether the last click hit something; the empty caption does.
    EXPECT_EQ(painter.currentIndex(), 1);
    EXPECT_EQ(painter.ItemCaption(), QString());
}

TEST(ItemListPainterTest, SelectItemMovesTheHighlightWithoutAHit)
{
    GroupBar bar(120, 300);
    const Canvas& visible = bar.visible;
    ItemListPainter painter;
    painter.BindCanvases(&bar.visible, &bar.buffer);
    painter.SetItems({barItem("10000", "计量单位"), barItem("10001", "职务")});
    painter.SelectItem(2, 1);
    EXPECT_EQ(painter.currentIndex(), 2);
    // Caption and key belong to a click, so selecting by index leaves the caption empty.
    EXPECT_EQ(painter.ItemCaption(), QString());
    EXPECT_EQ(painter.CurrentItemRect(), (ItemRect{1, 35, 119, 68}));
    // Row 40 lies within item 2, which spans 35 to 68.
    EXPECT_EQ(pixel(visible.picture(), 2, 40), QColor(112, 154, 196));
    painter.ClearSelection();
    EXPECT_EQ(painter.currentIndex(), 0);
    EXPECT_EQ(painter.CurrentItemRect(), ItemRect{});
}

TEST(ItemListPainterTest, AlternatePainterSpacesItemsByPictureHeightAndSpacing)
{
    GroupBar bar(171, 400);
    const Canvas& visible = bar.visible;
    ItemListPainterAlt painter;
    ItemListPainterAlt::Style style = ItemListPainterAlt::defaultStyle();
    style.spacing = 6;
    style.currentBackground = solid(171, 49, QColor(200, 0, 0));
    style.normalBackground = solid(171, 49, QColor(0, 0, 200));
    style.rightMargin = 10;
    style.separator = true;
    style.separatorColor = 13421772;
    style.bufferBackground = solid(50, 50, QColor(0, 200, 0));
    painter.BindCanvases(&bar.visible, &bar.buffer, style);
    painter.SetItems({barItem("1", "单据查询", encoded(solid(8, 8, Qt::yellow), "PNG")), barItem("2", "库存查询")});
    // The height comes from the background pictures, so the second item starts at 49 + 6 = 55.
    EXPECT_EQ(painter.itemHeight(), 49);
    EXPECT_EQ(painter.items()[1].top, 55);
    // The item spans the full width of 171; the right margin of 10 does not shorten it.
    EXPECT_EQ(painter.items()[1].right, 171);

    // Row 60 is inside the second item, which makes it current and leaves the first with the
    // normal background.
    painter.HitTest(20, 60);
    EXPECT_EQ(painter.ItemKey(), QStringLiteral("2"));
    painter.RedrawAll();
    EXPECT_EQ(pixel(visible.picture(), 5, 60), QColor(200, 0, 0));
    EXPECT_EQ(pixel(visible.picture(), 5, 10), QColor(0, 0, 200));
    EXPECT_EQ(pixel(visible.picture(), 5, 51), QColor(0, 200, 0));  // the tiled background between items
    // Row 51 lies in the gap from 49 to 54, where the last column shows the separator over the
    // tiles.
    EXPECT_EQ(pixel(visible.picture(), 170, 51), WinColorToQColor(13421772));
    // PNG keeps colours exact, so an 8 x 8 icon drawn unscaled gives exactly 64 yellow pixels.
    EXPECT_EQ(countPixels(visible.picture(), Qt::yellow, QRect(0, 0, 171, 49)), 64);
}

// --- image lists -----------------------------------------------------------------------

TEST(ImageListTest, ThumbnailsTakeExactlyTheImageSize)
{
    QListWidget list;
    ImageList images;
    images.Attach(&list, 100, 100);
    images.Attach(&list, 32, 32);  // the first image list stays
    EXPECT_EQ(list.iconSize(), QSize(100, 100));

    EXPECT_EQ(images.AddPicture(encoded(solid(300, 60, Qt::blue), "PNG")), 0);
    // JPG is lossy, so for this picture only the index is checked.
    EXPECT_EQ(images.AddPicture(encoded(solid(20, 40, Qt::green), "JPG")), 1);
    // Bytes that cannot be decoded give -1 and take no index, so the count stays at 2.
    EXPECT_EQ(images.AddPicture(QByteArray("not a picture")), -1);
    EXPECT_EQ(images.Count(), 2);
    EXPECT_EQ(images.image(0).size(), QSize(100, 100));
    // The picture is stretched without regard to its proportions. Kept in proportion, 300 x 60
    // would become 100 x 20 and leave this corner unfilled.
    EXPECT_EQ(pixel(images.image(0), 99, 99), QColor(Qt::blue));
    EXPECT_EQ(images.ThumbnailFromFile(QStringLiteral("/nonexistent/a.jpg")), QImage());

    images.Destroy();
    EXPECT_FALSE(images.exists());
    // After Destroy, pictures are refused until the next Attach.
    EXPECT_EQ(images.AddPicture(encoded(solid(5, 5, Qt::red), "PNG")), -1);
    // With the old list gone, the new size takes effect and indexes start at 0 again.
    images.Attach(&list, 32, 32);
    EXPECT_EQ(images.AddPicture(encoded(solid(5, 5, Qt::red), "PNG")), 0);
    EXPECT_EQ(images.image(0).size(), QSize(32, 32));
}

TEST(ImageListTest, FileTypeIconsDependOnTheExtensionOnly)
{
    ImageList images;
    // The list also works with no widget attached.
    images.Attach(nullptr, 32, 32);
    const int a = images.AddFileTypeIcon(QStringLiteral("/nowhere/合同.doc"));
    // Only the last extension counts, so this matches the first file. Neither path has to exist.
    const int b = images.AddFileTypeIcon(QStringLiteral("报价.DOC.doc"));
    const int c = images.AddFileTypeIcon(QStringLiteral("无扩展名"));
    ASSERT_EQ(images.Count(), 3);
    // Equal icons still take separate entries, hence the count of 3.
    EXPECT_EQ(images.image(a), images.image(b));
    EXPECT_EQ(images.image(c).size(), QSize(32, 32));
}

TEST(ImageListTest, IconFilesAddTheirFirstImageAndBadDirectoriesNothing)
{
    ImageList images;
    images.Attach(nullptr, 32, 32);
    QByteArray ico = encoded(solid(16, 16, Qt::magenta), "ICO");
    // Stops here if Qt could not write the ICO format, since the bytes are indexed and changed
    // below.
    ASSERT_FALSE(ico.isEmpty());
    EXPECT_EQ(images.AddIconBytes(ico), 0);
    // This pixel is just outside the icon's own 16 x 16 size, so a copy placed unscaled in the top
    // left corner would miss it.
    EXPECT_EQ(pixel(images.image(0), 16, 16), QColor(Qt::magenta));

    QByteArray outside = ico;
    // An ICO file has a 6-byte header followed by 16-byte directory entries, each ending in a
    // little-endian 4-byte offset. Byte 15 of the entry is the offset's highest, so it now exceeds
    // two billion.
    outside[6 + 15] = char(0x7F);  // image offset far beyond the file
    EXPECT_EQ(images.AddIconBytes(outside), -1);
    // Ten bytes end inside the first directory entry, which needs 6 + 16 = 22.
    EXPECT_EQ(images.AddIconBytes(ico.left(10)), -1);
    EXPECT_EQ(images.Count(), 1);
}
