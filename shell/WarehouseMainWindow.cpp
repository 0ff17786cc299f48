/*
 * Builds the main window of the warehouse program: a header band, a strip of popup menus, a group
 * bar and the tile pages that the bar switches between. The constructor creates the widgets and
 * wires their clicks, mostly to entries of the navigation command tables; onCreated then fills in
 * the user, the pictures and the group bar. From then on layoutWindow places everything from the
 * window's size, at creation and after each size change. The group bar is drawn through the shared
 * gNavMenuPainter, which has to be bound to this window's canvases before it can redraw them.
 * Leaving the window ends the whole program.
 */
#include "shell/WarehouseMainWindow.h"

#include <algorithm>

#include <QBuffer>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <map>

#include "core/Globals.h"
#include "core/ProgramEnd.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "shell/NavigationCommands.h"

namespace {

// Joins and splits the places of the command tables, such as "入库管理 > 采购入库". The spaces count: a
// place written without them is neither split nor found.
const QString kSeparator = QStringLiteral(" > ");

// One item of a tile page, with its position in pixels inside the page. The kind decides in
// buildTiles whether it becomes a working button, a greyed or hidden one, or a bare picture.
struct TileSpec {
    const char* caption;
    int left;
    int top;
    enum { Normal, Disabled, Hidden, Label } kind = Normal;
};

// The title is both the tab's text and the first half of the key under which a tile's command is
// looked up, so changing it alone cuts the tiles off from their commands.
struct PageSpec {
    const char* title;
    std::vector<TileSpec> tiles;
};

// The tile pages in template order; picture labels have no caption.
const std::vector<PageSpec>& pages()
{
    // Built once and handed out by reference. The position of a page is its tab index, which
    // chooseGroup's map and the report tiles in buildTiles rely on, so a new page belongs at the
    // end.
    static const std::vector<PageSpec> specs = {
        {"基础资料",
         {{"学历信息", 80, 264}, {"籍贯信息", 448, 264}, {"职务信息", 264, 264}, {"员工信息", 80, 149},
          {"公司信息", 264, 149}, {"单位信息", 448, 149}, {"合作伙伴", 448, 31}, {"仓库信息", 264, 31},
          {"商品分类", 80, 31}}},
        {"入库管理",
         {{"相关报表", 528, 32}, {"采购入库", 80, 32}, {"库存状况", 199, 137}, {"生产入库", 80, 255},
          {"其它入库", 317, 255}, {"销售退货", 320, 32}, {"出入库方式", 528, 256}, {"", 141, 85, TileSpec::Label},
          {"", 261, 85, TileSpec::Label}, {"", 140, 200, TileSpec::Label}, {"", 256, 200, TileSpec::Label}}},
        {"出库管理",
         {{"相关报表", 528, 32}, {"出入库方式", 528, 256}, {"销售出库", 80, 32}, {"采购退货", 320, 32},
          {"库存状况", 199, 137}, {"生产领料", 80, 255}, {"其它出库", 317, 255}, {"", 141, 85, TileSpec::Label},
          {"", 261, 85, TileSpec::Label}, {"", 141, 200, TileSpec::Label}, {"", 256, 200, TileSpec::Label}}},
        {"库存管理",
         {{"库存调拨", 80, 31}, {"商品装拆", 264, 31}, {"库存盘点", 448, 31}, {"库存报溢", 448, 149, TileSpec::Disabled},
          {"库存状况", 264, 149}, {"库存报损", 80, 149}, {"商品领用", 80, 264, TileSpec::Disabled},
          {"职务信息", 264, 264, TileSpec::Hidden}, {"籍贯信息", 448, 264, TileSpec::Hidden}}},
        {"报表统计", {{"我的单据", 448, 31}, {"单据汇总", 264, 31}, {"单据查询", 80, 31}}},
        {"系统管理",
         {{"修改密码", 80, 31}, {"流程设置", 264, 31}, {"数据备份", 448, 31}, {"数据初始化", 448, 149},
          {"数据恢复", 80, 149}, {"报表设计", 80, 264}, {"系统日志", 264, 264}, {"在线升级", 448, 264}}},
        {"布局", {}},
    };
    return specs;
}

struct GroupSpec {
    const char* caption;
    const char* key;
    int page;
};

// The captions must match the keys of chooseGroup's map, or a click on the group changes no page.
// initGroupBar takes one colour per entry by position, so a further group needs a further colour
// there.
const GroupSpec kGroups[] = {
    {"基础数据", "10000", 0}, {"入库管理", "10001", 1}, {"出库管理", "10002", 2},
    {"库存管理", "10003", 3}, {"统计报表", "10004", 4}, {"系统管理", "10005", 5},
};

// The two arrays and the positions in buildMenuStrip run in parallel, six entries each. The plain
// name finds the popup menu, so it must equal the first part of a place in the menu command table;
// the caption adds only the shortcut letter.
const char* const kStripMenus[] = {"系统管理", "基础数据", "仓库管理", "报表中心", "系统维护", "辅助功能"};
const char* const kStripCaptions[] = {"系统管理(&I)", "基础数据(&F)", "仓库管理(&O)",
                                      "报表中心(&P)", "系统维护(&S)", "辅助功能(&S)"};

// Blends from top to bottom over the full height. Passing the same colour twice gives a plain
// area, as the group bar's buffer background does.
QImage gradientPicture(int width, int height, QColor top, QColor bottom)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// A group icon: a rounded square with the caption's first character.
QByteArray groupIcon(const QString& caption, QColor color)
{
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the corners outside the rounded
    // square would show them.
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded below.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12, QFont::Bold));
        painter.drawText(icon.rect(), Qt::AlignCenter, caption.left(1));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return bytes;
}

// Builds the popup menus of a command table: the first part of each place
// names the menu, the rest the (sub)items.
void addToMenu(QMenu* menu, const QStringList& path, const NavigationCommand& command)
{
    // The last part is the command itself. The path must not be empty, so a place in the menu
    // table needs at least two parts: "A > B > C" gives menu A, submenu B and action C. The action
    // keeps a reference to the command, so the table has to outlive the menus.
    if (path.size() == 1) {
        QAction* action = menu->addAction(path.front());
        QObject::connect(action, &QAction::triggered, menu, [&command] { RunNavigationCommand(command); });
        return;
    }
    QMenu* sub = nullptr;
    // Reuses a submenu with the same text, so that commands sharing the start of their place end
    // up in one submenu instead of several of the same name.
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == path.front())
            sub = action->menu();
    if (!sub)
        sub = menu->addMenu(path.front());
    addToMenu(sub, path.mid(1), command);
}

} // namespace

// The geometry set here is only a starting point that layoutWindow mostly replaces. The tab widget
// must exist before buildTiles, which adds the pages to it.
WarehouseMainWindow::WarehouseMainWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("仓库管理系统V4.0"));
    resize(947, 635);
    move(50, 50);
    setMinimumSize(640, 420);  // keeps the fixed margins from going negative
    buildHeader();
    buildMenuStrip();
    分组栏目 = new Canvas(this);
    分组栏目->setGeometry(10, 144, 172, 368);
    connect(分组栏目, &Canvas::mousePressed, this, [this](int x, int y, int, int) { chooseGroup(x, y); });
    画板1 = new Canvas(this);
    画板1->setGeometry(181, 144, 652, 424);
    选择夹1 = new QTabWidget(画板1);
    选择夹1->setGeometry(4, 1, 639, 400);
    选择夹1->tabBar()->hide();  // pages change through the group bar
    // Stays hidden; it is the second canvas that initGroupBar hands to the group bar's painter.
    缓冲画板 = new Canvas(this);
    缓冲画板->setGeometry(40, 520, 40, 32);
    缓冲画板->hide();
    buildTiles();
}

void WarehouseMainWindow::buildHeader()
{
    Pic_标题头背景 = new Canvas(this);
    Pic_标题头背景->setGeometry(-1, 0, 857, 100);
    auto label = [this](const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, Pic_标题头背景);
        l->setGeometry(x, y, w, h);
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    透明标签40 = label(QStringLiteral("企业资产管理系统"), 73, 32, 400, 25);
    透明标签40->setFont(QFont(QStringLiteral("华文隶书"), 18));
    透明标签41 = label(QStringLiteral("ASSETS MANAGEMENT SYSTEM FOR VARODEL"), 73, 58, 400, 12);
    透明标签41->setFont(QFont(QStringLiteral("Arial"), 7));
    透明标签1 = label(QStringLiteral("仓库管理中心"), 74, 73, 129, 20);
    Label_操作人员2 = label(QStringLiteral("操作人员："), 497, 72, 64, 20);
    // This text and "$职位" below are placeholders until onCreated puts in the current user's name
    // and post.
    Label_操作人员 = label(QStringLiteral("$操作人员"), 563, 72, 66, 20);
    Label_职位2 = label(QStringLiteral("职位："), 637, 72, 34, 20);
    Label_职位 = label(QStringLiteral("$职位"), 677, 72, 92, 20);
    auto headerButton = [this](const QString& tag, int left) {
        auto* b = new PictureButton(Pic_标题头背景);
        b->setTag(tag);
        b->setGeometry(left, 72, 17, 17);
        return b;
    };
    图形按钮4 = headerButton(QStringLiteral("桌"), 776);
    图形按钮1 = headerButton(QStringLiteral("?"), 797);
    图形按钮3 = headerButton(QStringLiteral("i"), 818);
    // The command is looked up at the click and dereferenced at once, so the tile table must keep
    // an entry under exactly this place.
    connect(图形按钮4, &PictureButton::clicked, this, [] {
        RunNavigationCommand(*FindNavigationCommand(WarehouseTileCommands(), QStringLiteral("header > 图形按钮4")));
    });
}

void WarehouseMainWindow::buildMenuStrip()
{
    图片框9 = new QLabel(this);
    图片框9->setGeometry(11, 108, 10, 26);
    Pic_菜单 = new QWidget(this);
    Pic_菜单->setGeometry(20, 108, 780, 26);
    Pic_菜单->setAutoFillBackground(true);
    图片框8 = new QLabel(this);
    图片框8->setGeometry(794, 108, 50, 26);

    // Every popup menu of the window, built from the command table.
    for (const NavigationCommand& command : WarehouseMenuCommands()) {
        const QStringList path = command.place.split(kSeparator);
        // The first command of a menu creates it; later ones find it in m_menus. Menus that are
        // not on the strip, such as the report popups of the tiles, come from here too.
        QMenu* top = menu(path.front());
        if (!top) {
            top = new QMenu(path.front(), this);
            m_menus.emplace_back(path.front(), top);
        }
        addToMenu(top, path.mid(1), command);
    }
    const int lefts[] = {3, 83, 163, 243, 323, 404};
    for (int i = 0; i < 6; ++i) {
        auto* button = new PictureButton(Pic_菜单);
        button->setObjectName(QStringLiteral("Label_") + QString::fromUtf8(kStripMenus[i]));
        // "系统管理(&I)": shown as "系统管理(I)", reached with Alt+I.
        const QString caption = QString::fromUtf8(kStripCaptions[i]);
        button->setTag(QString(caption).remove(u'&'));
        button->setShortcut(QKeySequence::mnemonic(caption));
        button->setGeometry(lefts[i], 2, 75, 20);
        const QString name = QString::fromUtf8(kStripMenus[i]);
        connect(button, &PictureButton::clicked, this, [this, button, name] { showStripMenu(button, name); });
        menuStripButtons.push_back(button);
    }
}

void WarehouseMainWindow::buildTiles()
{
    const auto& specs = pages();
    // The page index p serves as tab index, as index into m_tiles and as the test for the report
    // popup below.
    for (size_t p = 0; p < specs.size(); ++p) {
        auto* page = new QWidget;
        选择夹1->addTab(page, QString::fromUtf8(specs[p].title));
        std::vector<PictureButton*> tiles;
        const QString pageTitle = QString::fromUtf8(specs[p].title);
        for (const TileSpec& spec : specs[p].tiles) {
            if (spec.kind == TileSpec::Label) {
                // A picture between the tiles, without text or action.
                auto* picture = new QLabel(page);
                picture->setGeometry(spec.left, spec.top, 72, 72);
                // These pictures overlap tiles created before them and lie on top: the one at 141,
                // 85 covers the lower right corner of the 72-pixel tile at 80, 32 from x 141 to
                // 151. Letting the mouse through keeps that corner clickable.
                picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                continue;
            }
            auto* tileButton = new PictureButton(page);
            tileButton->setGeometry(spec.left, spec.top, 72, 72);
            const QString caption = QString::fromUtf8(spec.caption);
            tileButton->setTag(caption);
            tileButton->setEnabled(spec.kind != TileSpec::Disabled);
            tileButton->setVisible(spec.kind != TileSpec::Hidden);
            // Disabled and hidden tiles are kept as well, so tile() finds them, but they get no
            // click action. Pictures are left out.
            tiles.push_back(tileButton);
            if (spec.kind != TileSpec::Normal)
                continue;
            // This caption stands on two pages and opens a popup menu instead of running a
            // command; page 1 is 入库管理, the other is 出库管理.
            if (caption == QStringLiteral("相关报表")) {
                const QString popup = p == 1 ? QStringLiteral("入库报表") : QStringLiteral("出库报表");
                connect(tileButton, &PictureButton::clicked, this,
                        [this, tileButton, popup] { showStripMenu(tileButton, popup); });
                continue;
            }
            // The key is, for example, "库存管理 > 库存调拨". A tile without an entry in the table is
            // shown but does nothing. The pointer is kept for the click, so the table must stay in
            // place.
            const NavigationCommand* command =
                FindNavigationCommand(WarehouseTileCommands(), pageTitle + kSeparator + caption);
            if (command)
                connect(tileButton, &PictureButton::clicked, this, [command] { RunNavigationCommand(*command); });
        }
        // Pushed for a page without tiles too, so that indexes in m_tiles keep matching the tabs.
        m_tiles.push_back(tiles);
    }
}

// Gives null for a page out of range or a caption not on that page. Captions such as 库存状况 repeat
// across pages, hence the page argument.
PictureButton* WarehouseMainWindow::tile(int page, const QString& caption) const
{
    if (page < 0 || page >= static_cast<int>(m_tiles.size()))
        return nullptr;
    for (PictureButton* t : m_tiles[page])
        if (t->tag() == caption)
            return t;
    return nullptr;
}

// Gives null for an unknown name, which buildMenuStrip takes as the sign to create the menu.
QMenu* WarehouseMainWindow::menu(const QString& name) const
{
    for (const auto& [menuName, m] : m_menus)
        if (menuName == name)
            return m;
    return nullptr;
}

void WarehouseMainWindow::onCreated()
{
    // Binds the painter to the canvases first, because layoutWindow redraws through it.
    initGroupBar();
    layoutWindow();
    // The header band reaches across the widest the window can be, and never
    // ends short of the window on a screen narrower than the window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        Pic_标题头背景->resizeCanvas(std::max(screen->size().width(), width() + 1), 100);
    Pic_标题头背景->setPicture(gradientPicture(Pic_标题头背景->width(), 100, QColor(0x2f, 0x6f, 0xb5),
                                               QColor(0x9c, 0xc3, 0xeb)));
    Label_职位->setText(gCurrentUser.职位);
    Label_操作人员->setText(gCurrentUser.用户.名称);
}

void WarehouseMainWindow::initGroupBar()
{
    ItemListPainterAlt::Style style = ItemListPainterAlt::defaultStyle();
    style.topOffset = 0;
    style.spacing = 6;
    style.currentBackground = gradientPicture(171, 49, QColor(0xd6, 0xe6, 0xf7), QColor(0xa9, 0xc8, 0xec));
    style.normalBackground = gradientPicture(171, 49, QColor(0xfb, 0xfd, 0xff), QColor(0xe6, 0xef, 0xfa));
    style.rightMargin = 10;
    style.normalFont = QFont(QStringLiteral("宋体"), 11, QFont::Bold);
    style.currentFont = style.normalFont;
    style.normalTextColor = 0x808080;
    style.currentTextColor = 0x444444;
    style.separatorColor = 0xCCCCCC;
    style.separator = true;
    style.bufferBackground = gradientPicture(50, 50, QColor(0xf4, 0xf8, 0xfc), QColor(0xf4, 0xf8, 0xfc));
    gNavMenuPainter.BindCanvases(分组栏目, 缓冲画板, style);

    std::vector<ListItem> items;
    const QColor colors[] = {QColor(0x3b, 0x82, 0xc4), QColor(0x2e, 0x9d, 0x6a), QColor(0xd9, 0x7a, 0x1f),
                             QColor(0x8a, 0x5c, 0xc7), QColor(0xc7, 0x45, 0x45), QColor(0x55, 0x65, 0x78)};
    int i = 0;
    for (const GroupSpec& g : kGroups) {
        ListItem item;
        item.key = QString::fromUtf8(g.key);
        item.caption = QString::fromUtf8(g.caption);
        // The icon of a group that is not current is a lighter shade of the same colour.
        item.normalIcon = groupIcon(item.caption, colors[i].lighter(130));
        item.currentIcon = groupIcon(item.caption, colors[i]);
        items.push_back(item);
        ++i;
    }
    gNavMenuPainter.SetItems(items);
    // Selecting comes after SetItems, since there is nothing to select before it.
    gNavMenuPainter.SelectItem(1, 1);
}

// Sizes run from the window inwards, and each step uses results of earlier ones, so the order
// matters. At 947 x 635 the group bar becomes 481 high, leaving 10 pixels below it, and the tile
// canvas 758 wide, leaving 8 at its right.
void WarehouseMainWindow::layoutWindow()
{
    const int clientWidth = width();
    const int clientHeight = height();
    分组栏目->setCanvasSize(分组栏目->width(), clientHeight - 154);
    画板1->setCanvasSize(clientWidth - 画板1->x() - 8, 分组栏目->height());
    选择夹1->setGeometry(1, 1, 画板1->width() - 4, 画板1->height() - 35);
    gNavMenuPainter.RedrawAll();
    图片框8->move(clientWidth - 图片框8->width() - 8, 图片框8->y());
    // Reaches one pixel under the strip's end picture so that no gap shows: with that picture at
    // 889 the strip is 870 wide and ends at 890.
    Pic_菜单->resize(图片框8->x() - Pic_菜单->x() + 1, Pic_菜单->height());

    // The header is laid out from right to left, each item placed against the one just moved. At a
    // width of 947 the buttons land at 917, 896 and 875 and the post label at 781; moving an item
    // earlier would use its neighbour's old position.
    图形按钮3->move(clientWidth - 图形按钮3->width() - 13, 图形按钮3->y());
    图形按钮1->move(图形按钮3->x() - 图形按钮3->width() - 4, 图形按钮1->y());
    图形按钮4->move(图形按钮1->x() - 图形按钮4->width() - 4, 图形按钮4->y());
    Label_职位->move(图形按钮4->x() - Label_职位->width() - 2, Label_职位->y());
    Label_职位2->move(Label_职位->x() - Label_职位2->width() - 2, Label_职位2->y());
    Label_操作人员->move(Label_职位2->x() - Label_操作人员->width() - 2, Label_操作人员->y());
    Label_操作人员2->move(Label_操作人员->x() - Label_操作人员2->width() - 2, Label_操作人员2->y());
    paintTileBackground();
    选择夹1->update();
}

// Stretches one gradient, made once and kept, over the whole tile canvas. layoutWindow calls it
// after resizing the canvas, because the picture is made to the canvas's current size.
void WarehouseMainWindow::paintTileBackground()
{
    static const QImage background =
        gradientPicture(1366, 768, QColor(0xf7, 0xfa, 0xfd), QColor(0xdd, 0xe9, 0xf6));
    QImage buffer(画板1->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&buffer);
    painter.drawImage(buffer.rect(), background);
    画板1->setPicture(buffer);
}

void WarehouseMainWindow::chooseGroup(int x, int y)
{
    gNavMenuPainter.HitTest(x, y);
    const QString caption = gNavMenuPainter.ItemCaption();
    if (caption.isEmpty())
        return;
    // Group captions and tab titles differ in places: 基础数据 opens the tab 基础资料 and 统计报表 opens 报表统计.
    // A caption missing here leaves the page as it is. The page 布局 has no group.
    static const std::map<QString, int> pageOf = {
        {QStringLiteral("基础数据"), 0}, {QStringLiteral("入库管理"), 1}, {QStringLiteral("出库管理"), 2},
        {QStringLiteral("库存管理"), 3}, {QStringLiteral("统计报表"), 4}, {QStringLiteral("系统管理"), 5},
    };
    const auto it = pageOf.find(caption);
    if (it != pageOf.end())
        选择夹1->setCurrentIndex(it->second);
}

// Opens the menu at the button's lower left corner, for the strip and the report tiles alike. A
// name without a menu does nothing.
void WarehouseMainWindow::showStripMenu(QWidget* button, const QString& menuName)
{
    if (QMenu* popup = menu(menuName))
        popup->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void WarehouseMainWindow::onFirstActivated()
{
    OpenWindow(QStringLiteral("StartDeskTimer"));
}

void WarehouseMainWindow::onSizeChanged()
{
    // Before creation the group bar's painter is not yet bound to this window, so earlier size
    // changes are skipped; onCreated does the first layout itself.
    if (isCreated())
        layoutWindow();
}

bool WarehouseMainWindow::mayClose()
{
    if (MessageBoxService::show(QStringLiteral("即将退出仓库管理系统,是否允许该操作继续执行?"),
                                MessageBoxService::Question)
        == MessageBoxService::Yes) {
        // The log entry has to be written before EndProgram.
        WriteSystemLog(QStringLiteral("退出仓库管理系统"));
        EndProgram(0);
    }
    // The close request is refused whatever the answer; leaving goes through EndProgram instead.
    return false;
}

void WarehouseMainWindow::onWillBeDestroyed()
{
    // Covers a window destroyed without the question in mayClose, so the program does not run on
    // without its main window.
    EndProgram(0);
}

void OpenWarehouseMainWindow()
{
    WindowLoader::loadModeless(WarehouseMainWindow::kWindowName, [] { return new WarehouseMainWindow; });
}
