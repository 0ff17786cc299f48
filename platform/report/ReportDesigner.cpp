/*
 * Lets the user lay out a report template on a canvas and in property panels, both kept in step
 * with one ReportTemplate held by a Report. The template is the source: rebuildScene draws it as
 * graphics items, loadPanels and loadSelectionPanel copy it into the widgets, and the apply
 * methods and the mouse handlers of the items write edits back. Items and m_selection refer to a
 * box or column by its index, so adding or deleting one is followed by a rebuild. m_loading is
 * raised while code fills the widgets or the scene, so that their signals are not taken for edits.
 * Text still waiting in an editor reaches the template through post, which saving, previewing and
 * adding call first.
 */
#include "platform/report/ReportDesigner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// Scale between the template's centimetres and the scene's pixels: lengths are multiplied by it
// when drawn and divided by it when a drag is reported back.
constexpr double S = ReportDesigner::PixelsPerCm;
constexpr double kLabelHeight = 20;
// In scene pixels: the side of the square at a box's lower right corner, and the width of the
// strip along a column's right edge, where a press starts resizing.
constexpr double kHandle = 8;
// Concerns drawing alone: a lower band is shown this high, while its stored height stays as it is.
constexpr double kMinimumBandCm = 0.4;

// The order must follow the Band enumeration, because rebuildScene casts an index of this array to
// Band and targetBand does the same with the row of the combo box filled from it.
const char* const kBandNames[] = {"页眉", "报表头", "明细", "报表尾", "页脚"};

// To the hundredth of a centimetre, the precision the length boxes show: 1.236 becomes 1.24.
double roundCm(double cm)
{
    return std::round(cm * 100.0) / 100.0;
}

// A length after a drag: the stored one while the mouse left it where it
// was (the scene's pixels cannot give back every stored digit), else the
// new one to the hundredth.
double draggedTo(double stored, double now)
{
    // With 2.5432 stored, a drag that ends at 2.5400 differs by 0.0032 and keeps 2.5432; one that
    // ends at 2.5617 gives 2.56.
    return std::abs(now - stored) < 0.005 ? stored : roundCm(now);
}

// The boxes keep fewer decimals than a template may hold, so each remembers
// what it was given to show: left so, it gives the stored number back, and
// a template saved unchanged keeps every digit it was read with.
const char* const kShownValue = "shownValue";

// Remembers box->value() and not the argument, since the spin box rounds to its decimals and
// clamps to its range: 2.5437 is remembered as 2.54. The property is set after setValue has
// already sent valueChanged, so callers must hold m_loading or the handler would compare with the
// earlier number.
void showNumber(QDoubleSpinBox* box, double value)
{
    box->setValue(value);
    box->setProperty(kShownValue, box->value());
}

double numberFrom(const QDoubleSpinBox* box, double stored)
{
    const QVariant shown = box->property(kShownValue);
    return shown.isValid() && box->value() == shown.toDouble() ? stored : box->value();
}

// Sets the size in scene pixels, so text keeps its proportion to the boxes whatever the screen's
// resolution: 12 points are 12 * 2.54 / 72 = 0.423 cm, then times S. At least one pixel, because
// Qt does not accept a pixel size of zero or less.
QFont sceneFont(const ReportFont& font)
{
    QFont f = font.toQFont();
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSizeF() * 2.54 / 72.0 * S))));
    return f;
}

// The canvas has no records, so a field box shows its field's name in brackets and a summary its
// call, such as "sum(金额)". A text box shows its text as written, with any {name} left unexpanded.
QString boxCaption(const ReportBox& b)
{
    switch (b.kind) {
    case ReportBox::Kind::Field: return QStringLiteral("[%1]").arg(b.field);
    case ReportBox::Kind::Summary: return QStringLiteral("%1(%2)").arg(b.function, b.field);
    case ReportBox::Kind::Text: break;
    }
    return b.text;
}

// A stored length above the maximum is shown clamped, yet numberFrom still returns the stored one
// as long as the box is left alone.
QDoubleSpinBox* lengthBox(QWidget* parent, double maximum = 100.0)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" 厘米"));
    // Holds valueChanged back until the entry is finished; otherwise typing 12.5 would apply 1 and
    // 12 on the way and rebuild the scene for both.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

// --- canvas items --------------------------------------------------------------

class ReportDesignerCanvas : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;
};

// The area of one band; boxes are its children, so their positions are
// the band's own coordinates.
class DesignerBandItem : public QGraphicsRectItem {
public:
    // The rectangle starts at 0,0 and the item is moved into place afterwards, which gives the
    // child boxes coordinates counted from the band's own corner. A pen of width 0 is drawn one
    // pixel wide at any zoom.
    DesignerBandItem(ReportDesigner::Band band, const QRectF& rect) : QGraphicsRectItem(rect), m_band(band)
    {
        setBrush(Qt::white);
        setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 0, Qt::DashLine));
    }
    ReportDesigner::Band band() const { return m_band; }

private:
    ReportDesigner::Band m_band;
};

// One box of a band, dragged by its body and resized by its lower right corner. It copies caption,
// font and border when built, so a later change in the template shows only after rebuildScene. It
// keeps band and index instead of a pointer to the ReportBox, because pointers into the band's
// vector do not outlast an insertion.
class DesignerBoxItem : public QGraphicsRectItem {
public:
    DesignerBoxItem(ReportDesigner* designer, ReportDesigner::Band band, int index, const ReportBox& box,
                    const ReportFont& around, QGraphicsItem* parent)
        : QGraphicsRectItem(0, 0, box.width * S, box.height * S, parent), m_designer(designer), m_band(band),
          m_index(index), m_caption(boxCaption(box)), m_font(sceneFont(box.font.over(around))),
          m_align(ReportAlign::toQt(box.align)), m_border(box.border)
    {
        // Without ItemSendsGeometryChanges Qt does not report position changes to itemChange, and
        // the limits set there would have no effect.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setAcceptHoverEvents(true);
        // The name by which selectBox finds this item.
        setData(0, box.name);
    }

    ReportDesigner::Band band() const { return m_band; }
    int index() const { return m_index; }

    // Draws its own selection mark instead of calling the base class. A box without a border still
    // gets a dotted outline, so that it can be seen and grasped on the canvas.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = rect();
        painter->setPen(m_border ? QPen(Qt::black, 1) : QPen(QColor(0x90, 0xA0, 0xC0), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->setFont(m_font);
        painter->setPen(Qt::black);
        painter->drawText(r.adjusted(2, 0, -2, 0), static_cast<int>(m_align) | Qt::TextWordWrap, m_caption);
        if (isSelected()) {
            painter->setPen(QPen(QColor(0x20, 0x60, 0xD0), 1.5));
            painter->drawRect(r);
            painter->fillRect(QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle, kHandle), QColor(0x20, 0x60, 0xD0));
        }
    }

protected:
    // Corrects a position before it takes effect, both during a drag and when rebuildScene places
    // the item. In a band 700 pixels wide, a box 200 wide is held to x from 0 to 500. The inner
    // max keeps the upper limit at 0 for a box wider than the band, since std::clamp needs its
    // limits in order. Downwards there is no limit: itemMoved raises the band's height to fit.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionChange && parentItem()) {
            // Boxes stay on their band's page width and below its top edge.
            QPointF p = value.toPointF();
            const QRectF area = parentItem()->boundingRect();
            p.setX(std::clamp(p.x(), 0.0, std::max(0.0, area.width() - rect().width())));
            p.setY(std::max(0.0, p.y()));
            return p;
        }
        return QGraphicsRectItem::itemChange(change, value);
    }

    // Settles for the whole drag whether it moves or resizes. For a box of 100 by 40 pixels, a
    // left press from x 92 and y 32 onwards resizes. The base class still gets the event, so the
    // press selects the box in either case.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        const QRectF r = rect();
        m_resizing = event->button() == Qt::LeftButton && event->pos().x() >= r.right() - kHandle
            && event->pos().y() >= r.bottom() - kHandle;
        QGraphicsRectItem::mousePressEvent(event);
    }

    // While resizing, the base class is left out, as it would move the box along with the mouse.
    // The upper left corner stays put and the size follows the pointer, but not below 10 by 6
    // pixels, which also covers a pointer dragged past that corner.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (!m_resizing) {
            QGraphicsRectItem::mouseMoveEvent(event);
            return;
        }
        prepareGeometryChange();
        setRect(0, 0, std::max(10.0, event->pos().x()), std::max(6.0, event->pos().y()));
    }

    // Reports position and size in centimetres after every release, even a plain click; itemMoved
    // finds out whether anything changed.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        m_resizing = false;
        m_designer->itemMoved(m_band, m_index, pos().x() / S, pos().y() / S, rect().width() / S, rect().height() / S);
    }

private:
    ReportDesigner* m_designer;
    ReportDesigner::Band m_band;
    int m_index;
    QString m_caption;
    QFont m_font;
    Qt::Alignment m_align;
    bool m_border;
    bool m_resizing = false;
};

// One column of the detail grid: its title over a sample of its content;
// the right edge drags its width.
class DesignerColumnItem : public QGraphicsRectItem {
public:
    // Takes heights in centimetres and keeps the title's in pixels, which paint uses to split the
    // rectangle into title and sample content.
    DesignerColumnItem(ReportDesigner* designer, int column, const ReportColumn& c, double titleHeight,
                       double rowHeight, const ReportFont& font, QGraphicsItem* parent)
        : QGraphicsRectItem(0, 0, c.width * S, (titleHeight + rowHeight) * S, parent), m_designer(designer),
          m_column(column), m_title(c.title), m_field(c.field), m_titleHeight(titleHeight * S),
          m_font(sceneFont(font)), m_back(ReportColor(c.titleCell.backColor)), m_visible(c.visible)
    {
        // Selectable but not movable: a column's place follows from its index and the widths of
        // the columns before it.
        setFlags(ItemIsSelectable);
    }

    int column() const { return m_column; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = rect();
        const QRectF title(r.left(), r.top(), r.width(), m_titleHeight);
        const QRectF content(r.left(), r.top() + m_titleHeight, r.width(), r.height() - m_titleHeight);
        if (m_back.isValid())
            painter->fillRect(title, m_back);
        // A column marked not visible is still drawn, in grey, so that it can be selected and
        // edited.
        painter->setPen(QPen(m_visible ? Qt::black : Qt::gray, 0));
        painter->drawRect(title);
        painter->drawRect(content);
        painter->setFont(m_font);
        painter->drawText(title, Qt::AlignCenter, m_title);
        painter->drawText(content, Qt::AlignCenter, QStringLiteral("[%1]").arg(m_field));
        if (isSelected()) {
            painter->setPen(QPen(QColor(0x20, 0x60, 0xD0), 2));
            painter->drawRect(r);
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // The whole right edge takes hold, over title and content alike, because only the width
        // can be dragged.
        m_resizing = event->button() == Qt::LeftButton && event->pos().x() >= rect().right() - kHandle;
        QGraphicsRectItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (!m_resizing)
            return;
        prepareGeometryChange();
        setRect(0, 0, std::max(10.0, event->pos().x()), rect().height());
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        if (m_resizing)
            m_designer->columnResized(m_column, rect().width() / S);
        m_resizing = false;
    }

private:
    ReportDesigner* m_designer;
    int m_column;
    QString m_title;
    QString m_field;
    double m_titleHeight;
    QFont m_font;
    QColor m_back;
    bool m_visible;
    bool m_resizing = false;
};

// --- designer ------------------------------------------------------------------

ReportDesigner::ReportDesigner(QWidget* parent) : QWidget(parent), m_report(new Report(this))
{
    // The widgets and the scene must exist before newReport, which fills them through loadDesign.
    buildUi();
    newReport();
}

ReportDesigner::~ReportDesigner()
{
    // The scene goes after the property fields; its last selection change
    // must not reach them.
    m_scene->disconnect(this);
}

ReportTemplate& ReportDesigner::design()
{
    return m_report->design();
}

QGraphicsView* ReportDesigner::canvas() const
{
    return m_canvas;
}

// Builds toolbar, canvas and the four tabs once; later changes of design only refill them. The
// toolbar actions call the same public methods a program would use.
void ReportDesigner::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new QToolBar(this);
    m_toolbar->addAction(QStringLiteral("新建"), this, [this] {
        if (!m_dirty || MessageBoxService::ask(QStringLiteral("报表还没保存,是否新建?")))
            newReport();
    });
    m_toolbar->addAction(QStringLiteral("打开"), this, [this] {
        const QString path = chooseFile(false);
        if (!path.isEmpty())
            openFile(path);
    });
    m_toolbar->addAction(QStringLiteral("保存"), this, [this] { save(); });
    m_toolbar->addAction(QStringLiteral("另存为"), this, [this] { saveAs(); });
    m_toolbar->addSeparator();
    m_toolbar->addWidget(new QLabel(QStringLiteral(" 位置:"), m_toolbar));
    m_bandChoice = new QComboBox(m_toolbar);
    for (const char* name : kBandNames)
        m_bandChoice->addItem(QString::fromUtf8(name));
    // Starts at the report header, the second entry of kBandNames.
    m_bandChoice->setCurrentIndex(1);
    m_toolbar->addWidget(m_bandChoice);
    m_toolbar->addAction(QStringLiteral("文字框"), this, [this] { addBox(targetBand(), ReportBox::Kind::Text); });
    m_toolbar->addAction(QStringLiteral("字段框"), this, [this] { addBox(targetBand(), ReportBox::Kind::Field); });
    m_toolbar->addAction(QStringLiteral("统计框"), this, [this] { addBox(targetBand(), ReportBox::Kind::Summary); });
    m_toolbar->addAction(QStringLiteral("添加列"), this, [this] { addColumn(QString()); });
    m_toolbar->addAction(QStringLiteral("删除"), this, [this] { deleteSelected(); });
    m_toolbar->addSeparator();
    m_toolbar->addAction(QStringLiteral("预览"), this, [this] { preview(); });
    layout->addWidget(m_toolbar);

    auto* splitter = new QSplitter(this);
    m_scene = new QGraphicsScene(this);
    m_canvas = new ReportDesignerCanvas(m_scene, splitter);
    m_canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas->setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    m_canvas->setRenderHint(QPainter::Antialiasing, false);
    auto* tabs = new QTabWidget(splitter);
    auto* scroll = new QScrollArea(tabs);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildPropertyPanel());
    tabs->addTab(scroll, QStringLiteral("属性"));
    tabs->addTab(buildReportPanel(), QStringLiteral("页面"));
    tabs->addTab(buildParameterPanel(), QStringLiteral("参数"));
    tabs->addTab(buildQueryPanel(), QStringLiteral("查询"));
    splitter->addWidget(m_canvas);
    splitter->addWidget(tabs);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // Translates the scene's selection into m_selection, taking the first item when several are
    // selected, and shows it in the panel. It is skipped while loading, because clearing the scene
    // in rebuildScene also changes the selection and would wipe the one that is to be restored.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        if (m_loading)
            return;
        const QList<QGraphicsItem*> items = m_scene->selectedItems();
        m_selection = {};
        if (!items.isEmpty()) {
            if (auto* box = dynamic_cast<DesignerBoxItem*>(items.first()))
                m_selection = {Selection::Box, box->band(), box->index()};
            else if (auto* column = dynamic_cast<DesignerColumnItem*>(items.first()))
                m_selection = {Selection::Column, Band::Detail, column->column()};
        }
        loadSelectionPanel();
    });
}

// One form serves boxes, columns and bands; loadSelectionPanel enables the widgets that suit the
// selection.
QWidget* ReportDesigner::buildPropertyPanel()
{
    m_selectionPanel = new QWidget(this);
    auto* form = new QFormLayout(m_selectionPanel);
    m_name = new QLineEdit(m_selectionPanel);
    m_kind = new QComboBox(m_selectionPanel);
    m_kind->addItems({QStringLiteral("文字"), QStringLiteral("字段"), QStringLiteral("统计")});
    m_text = new QLineEdit(m_selectionPanel);
    m_field = new QComboBox(m_selectionPanel);
    m_field->setEditable(true);
    m_function = new QComboBox(m_selectionPanel);
    // The empty first entry means no function, which a column without a total needs.
    m_function->addItems({QString(), QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("avg"),
                          QStringLiteral("min"), QStringLiteral("max")});
    m_format = new QLineEdit(m_selectionPanel);
    m_left = lengthBox(m_selectionPanel);
    m_top = lengthBox(m_selectionPanel);
    m_width = lengthBox(m_selectionPanel);
    m_height = lengthBox(m_selectionPanel);
    m_center = new QCheckBox(QStringLiteral("水平居中"), m_selectionPanel);
    m_hAlign = new QComboBox(m_selectionPanel);
    m_hAlign->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    m_vAlign = new QComboBox(m_selectionPanel);
    m_vAlign->addItems({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    m_fontFamily = new QFontComboBox(m_selectionPanel);
    m_fontFamily->setEditable(true);
    m_fontSize = new QDoubleSpinBox(m_selectionPanel);
    m_fontSize->setRange(0, 200);
    m_fontSize->setDecimals(1);
    // Qt shows this text in place of the number at the minimum, so a size of 0 reads as the
    // default.
    m_fontSize->setSpecialValueText(QStringLiteral("默认"));
    m_fontSize->setKeyboardTracking(false);
    m_bold = new QCheckBox(QStringLiteral("粗体"), m_selectionPanel);
    m_italic = new QCheckBox(QStringLiteral("斜体"), m_selectionPanel);
    m_border = new QCheckBox(QStringLiteral("边框"), m_selectionPanel);
    m_canGrow = new QCheckBox(QStringLiteral("按内容伸展"), m_selectionPanel);
    m_repeat = new QCheckBox(QStringLiteral("每页重复"), m_selectionPanel);

    // Named after their captions, so a script can find and fill them.
    const std::pair<QWidget*, const char*> names[] = {
        {m_name, "名称"}, {m_kind, "类型"}, {m_text, "文字"}, {m_field, "字段"}, {m_function, "统计"},
        {m_format, "格式"}, {m_left, "左"}, {m_top, "上"}, {m_width, "宽"}, {m_height, "高"},
        {m_center, "水平居中"}, {m_hAlign, "水平对齐"}, {m_vAlign, "垂直对齐"}, {m_fontFamily, "字体"},
        {m_fontSize, "字号"}, {m_bold, "粗体"}, {m_italic, "斜体"}, {m_border, "边框"}, {m_canGrow, "按内容伸展"},
        {m_repeat, "每页重复"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromUtf8(name));
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("类型"), m_kind);
    form->addRow(QStringLiteral("文字/标题"), m_text);
    form->addRow(QStringLiteral("字段"), m_field);
    form->addRow(QStringLiteral("统计"), m_function);
    form->addRow(QStringLiteral("格式"), m_format);
    form->addRow(QStringLiteral("左"), m_left);
    form->addRow(QStringLiteral("上"), m_top);
    form->addRow(QStringLiteral("宽"), m_width);
    form->addRow(QStringLiteral("高"), m_height);
    form->addRow(QString(), m_center);
    form->addRow(QStringLiteral("水平对齐"), m_hAlign);
    form->addRow(QStringLiteral("垂直对齐"), m_vAlign);
    form->addRow(QStringLiteral("字体"), m_fontFamily);
    form->addRow(QStringLiteral("字号"), m_fontSize);
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_border);
    form->addRow(QString(), styles);
    form->addRow(QString(), m_canGrow);
    form->addRow(QString(), m_repeat);

    // Shared by all the widgets of the form: any one edit reads the whole panel back. The
    // m_loading test keeps a half-filled panel from being written over the selected box.
    const auto apply = [this] {
        if (!m_loading)
            applySelectionPanel();
    };
    // Line edits apply when editing ends, not at each key, so the scene is rebuilt once per entry.
    for (QLineEdit* e : {m_name, m_text, m_format})
        connect(e, &QLineEdit::editingFinished, this, apply);
    for (QDoubleSpinBox* b : {m_left, m_top, m_width, m_height, m_fontSize})
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    for (QComboBox* c : {m_kind, m_function, m_hAlign, m_vAlign})
        connect(c, &QComboBox::currentIndexChanged, this, apply);
    // These two editable boxes apply with each change of their text. That does not disturb the
    // typing, since applySelectionPanel rebuilds the scene without reloading the panel.
    connect(m_field, &QComboBox::currentTextChanged, this, apply);
    connect(m_fontFamily, &QFontComboBox::currentTextChanged, this, apply);
    for (QCheckBox* c : {m_center, m_bold, m_italic, m_border, m_canGrow, m_repeat})
        connect(c, &QCheckBox::toggled, this, apply);
    return m_selectionPanel;
}

// Page settings of the report as a whole; a change here goes through applyReportPanel, whatever is
// selected on the canvas.
QWidget* ReportDesigner::buildReportPanel()
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    m_title = new QLineEdit(panel);
    m_paperWidth = lengthBox(panel, 300);
    m_paperHeight = lengthBox(panel, 300);
    m_landscape = new QCheckBox(QStringLiteral("横向"), panel);
    form->addRow(QStringLiteral("标题"), m_title);
    form->addRow(QStringLiteral("纸宽"), m_paperWidth);
    form->addRow(QStringLiteral("纸高"), m_paperHeight);
    form->addRow(QString(), m_landscape);
    // Left, top, right, bottom: loadPanels and applyReportPanel index m_margins in this same
    // order.
    const char* marginNames[] = {"左边距", "上边距", "右边距", "下边距"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = lengthBox(panel, 20);
        form->addRow(QString::fromUtf8(marginNames[i]), m_margins[i]);
    }
    m_reportFont = new QFontComboBox(panel);
    m_reportFont->setEditable(true);
    m_reportFontSize = new QDoubleSpinBox(panel);
    // Starts at 1 and so has no default entry, unlike the size in the selection panel.
    m_reportFontSize->setRange(1, 200);
    m_reportFontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("字体"), m_reportFont);
    form->addRow(QStringLiteral("字号"), m_reportFontSize);

    const auto apply = [this] {
        if (!m_loading)
            applyReportPanel();
    };
    connect(m_title, &QLineEdit::editingFinished, this, apply);
    for (QDoubleSpinBox* b : {m_paperWidth, m_paperHeight, m_margins[0], m_margins[1], m_margins[2], m_margins[3], m_reportFontSize})
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    connect(m_landscape, &QCheckBox::toggled, this, apply);
    connect(m_reportFont, &QFontComboBox::currentTextChanged, this, apply);
    return panel;
}

// The table is a working copy of the parameters: after each change applyParameterPanel reads all
// rows again and replaces the template's list.
QWidget* ReportDesigner::buildParameterPanel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    m_parameters = new QTableWidget(0, 2, panel);
    m_parameters->setObjectName(QStringLiteral("参数表"));
    m_parameters->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("默认值")});
    m_parameters->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("添加参数"), panel);
    auto* remove = new QPushButton(QStringLiteral("删除参数"), panel);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addWidget(m_parameters);
    layout->addLayout(buttons);
    // Setting the items raises itemChanged, which stores the new row; with two rows present it is
    // named 参数3.
    connect(add, &QPushButton::clicked, this, [this] {
        const int row = m_parameters->rowCount();
        m_parameters->insertRow(row);
        m_parameters->setItem(row, 0, new QTableWidgetItem(QStringLiteral("参数%1").arg(row + 1)));
        m_parameters->setItem(row, 1, new QTableWidgetItem());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_parameters->currentRow() >= 0)
            m_parameters->removeRow(m_parameters->currentRow());
    });
    connect(m_parameters, &QTableWidget::itemChanged, this, [this] {
        if (!m_loading)
            applyParameterPanel();
    });
    // Removing a row raises no itemChanged, so it needs its own connection. The m_loading test
    // matters here too, as loadPanels empties the table before filling it.
    connect(m_parameters->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!m_loading)
            applyParameterPanel();
    });
    return panel;
}

QWidget* ReportDesigner::buildQueryPanel()
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    m_sql = new QPlainTextEdit(panel);
    m_sql->setPlaceholderText(QStringLiteral("SELECT ... WHERE 编号 = ?"));
    m_bind = new QLineEdit(panel);
    m_bind->setPlaceholderText(QStringLiteral("按 ? 的顺序填写参数名,用逗号分隔"));
    m_fields = new QLineEdit(panel);
    m_fields->setPlaceholderText(QStringLiteral("无查询时由程序填写的字段,用逗号分隔"));
    m_sql->setObjectName(QStringLiteral("查询语句"));
    m_bind->setObjectName(QStringLiteral("绑定参数"));
    m_fields->setObjectName(QStringLiteral("字段列表"));
    form->addRow(QStringLiteral("查询语句"), m_sql);
    form->addRow(QStringLiteral("绑定参数"), m_bind);
    form->addRow(QStringLiteral("字段"), m_fields);
    const auto apply = [this] {
        if (!m_loading)
            applyQueryPanel();
    };
    // Applied at every keystroke, which stays cheap because applyQueryPanel does not rebuild the
    // scene.
    connect(m_sql, &QPlainTextEdit::textChanged, this, apply);
    connect(m_bind, &QLineEdit::editingFinished, this, apply);
    connect(m_fields, &QLineEdit::editingFinished, this, apply);
    return panel;
}

// Returns the band inside the design itself, so writing through the reference changes the
// template. The return after the switch serves only a value outside the enumeration.
ReportBand& ReportDesigner::band(Band b)
{
    ReportTemplate& t = design();
    switch (b) {
    case Band::PageHeader: return t.pageHeader;
    case Band::ReportHeader: return t.reportHeader;
    case Band::Detail: return t.detail.band;
    case Band::ReportFooter: return t.reportFooter;
    case Band::PageFooter: return t.pageFooter;
    }
    return t.reportHeader;
}

// The band the toolbar's box buttons add to. It is the combo box's choice and not the canvas
// selection, though selectBand sets both. With no row chosen the index is -1 and the clamp gives
// the first band.
ReportDesigner::Band ReportDesigner::targetBand() const
{
    return static_cast<Band>(std::clamp(m_bandChoice->currentIndex(), 0, 4));
}

// --- files -------------------------------------------------------------------------

void ReportDesigner::newReport()
{
    // Starts from the template's defaults with a report header 1.5 cm high. The empty file name
    // makes the first save ask for a path.
    ReportTemplate t;
    t.reportHeader.height = 1.5;
    loadDesign(t, QString());
}

// Replaces the design and everything shown of it. Edits not yet posted are lost, since the panels
// are refilled from the new template.
void ReportDesigner::loadDesign(const ReportTemplate& design, const QString& fileName)
{
    m_report->setDesign(design);
    m_fileName = fileName;
    // Must be cleared before rebuildScene, which would otherwise select whatever item of the new
    // design has the same band and index.
    m_selection = {};
    setClean();
    rebuildScene();
    loadPanels();
}

// The file is read into a separate template first, so a failure leaves the open report, its name
// and its unsaved state as they were. openReport is raised after the new design is in place, and
// handlers see it loaded.
bool ReportDesigner::openFile(const QString& path)
{
    QString error;
    const auto loaded = ReportTemplate::loadFromFile(path, &error);
    if (!loaded) {
        MessageBoxService::show(QStringLiteral("打开报表模板失败:") + error, MessageBoxService::Warning);
        return false;
    }
    loadDesign(*loaded, path);
    emit openReport();
    return true;
}

// Returns an empty path when the user cancels. A chooser that has been set takes the place of the
// file dialogs and gets the current file name as its proposal.
QString ReportDesigner::chooseFile(bool forSave)
{
    if (m_chooser)
        return m_chooser(forSave, m_fileName);
    const QString filter = QStringLiteral("报表模板(*.json)");
    return forSave ? QFileDialog::getSaveFileName(this, QStringLiteral("保存报表模板"), m_fileName, filter)
                   : QFileDialog::getOpenFileName(this, QStringLiteral("打开报表模板"), m_fileName, filter);
}

// The name and the saved state change only once the file is written; after a failed save the
// report keeps its old name and still counts as changed.
bool ReportDesigner::writeTo(const QString& path)
{
    QString error;
    if (!design().saveToFile(path, &error)) {
        MessageBoxService::show(QStringLiteral("保存报表模板失败:") + error, MessageBoxService::Warning);
        return false;
    }
    m_fileName = path;
    setClean();
    return true;
}

// True only when the file was written; a cancelled dialog and a failed write both give false.
bool ReportDesigner::save()
{
    post();
    // Set again before each signal. A handler of saveReport that clears it has taken over the
    // saving: nothing is written here, the result is false and the report stays marked as changed.
    m_defaultAction = true;
    emit saveReport();
    if (!m_defaultAction)
        return false;
    if (!m_fileName.isEmpty())
        return writeTo(m_fileName);
    const QString path = chooseFile(true);
    return !path.isEmpty() && writeTo(WithTemplateExtension(path));
}

// Unlike save, it raises no saveReport and asks for a path even when the report has one; that path
// then becomes the report's file.
bool ReportDesigner::saveAs()
{
    post();
    const QString path = chooseFile(true);
    return !path.isEmpty() && writeTo(WithTemplateExtension(path));
}

// Writes back what the panels hold, including text in a line edit that has not yet lost the focus
// and so has not raised editingFinished. The apply methods compare before they store, so calling
// this with nothing edited does not mark the report as changed. While loading, the widgets may be
// half filled and must not be read.
void ReportDesigner::post()
{
    if (m_loading)
        return;
    applySelectionPanel();
    applyReportPanel();
    applyParameterPanel();
    applyQueryPanel();
}

// Kept here as well as in m_report, because preview hands it to a report of its own.
void ReportDesigner::setConnection(Connection* connection)
{
    m_connection = connection;
    m_report->setConnection(connection);
}

void ReportDesigner::preview()
{
    post();
    // Previews a separate report with the design as edited, saved or not, so whatever previewing
    // does to a report's records does not touch m_report.
    Report copy;
    copy.setDesign(design());
    copy.setConnection(m_connection);
    QString error;
    if (!ReportOutput::preview(copy, this, &error))
        MessageBoxService::show(error, MessageBoxService::Warning);
}

// Raises the signal on the change from clean to dirty alone, so callers may call it after every
// edit. setClean does the same in the other direction.
void ReportDesigner::markDirty()
{
    if (!m_dirty) {
        m_dirty = true;
        emit dirtyChanged(true);
    }
}

void ReportDesigner::setClean()
{
    if (m_dirty) {
        m_dirty = false;
        emit dirtyChanged(false);
    }
}

// --- editing ------------------------------------------------------------------------

ReportBox* ReportDesigner::addBox(Band b, ReportBox::Kind kind)
{
    // Must come before the selection changes: the panel's pending edits belong to the box selected
    // until now and would be overwritten by loadSelectionPanel below.
    post();
    ReportBand& target = band(b);
    ReportBox box;
    box.kind = kind;
    int n = 1;
    // Takes the lowest free number: with 框1 and 框3 present the new box is 框2.
    while (design().box(QStringLiteral("框%1").arg(n)))
        ++n;
    box.name = QStringLiteral("框%1").arg(n);
    box.text = kind == ReportBox::Kind::Text ? QStringLiteral("文字") : QString();
    if (kind == ReportBox::Kind::Summary)
        box.function = QStringLiteral("sum");
    if (!design().fields.empty())
        box.field = design().fields.front().name;
    target.boxes.push_back(box);
    // Raises the band where needed so that the new box lies inside it.
    target.height = std::max(target.height, box.top + box.height);
    // Set before rebuildScene, which marks the new item as selected by this band and index.
    m_selection = {Selection::Box, b, static_cast<int>(target.boxes.size()) - 1};
    markDirty();
    rebuildScene();
    loadSelectionPanel();
    // Points into the band's vector, so it holds only until boxes are added to or removed from
    // that band or another design is loaded.
    return &target.boxes.back();
}

// Appends a column at the right end and selects it; returns its index.
int ReportDesigner::addColumn(const QString& field)
{
    post();
    ReportColumn c;
    // Name, title and field start out the same. Without a field, the third column is called 列3 in
    // all three.
    c.name = c.title = c.field = field.isEmpty() ? QStringLiteral("列%1").arg(design().detail.columns.size() + 1) : field;
    design().detail.columns.push_back(c);
    const int column = static_cast<int>(design().detail.columns.size()) - 1;
    m_selection = {Selection::Column, Band::Detail, column};
    markDirty();
    rebuildScene();
    loadSelectionPanel();
    return column;
}

// Looks among the items on the canvas, so a box that is not drawn, such as one of a detail band
// shown as a grid, is not found. Selecting the item raises selectionChanged, whose handler sets
// m_selection and loads the panel. False, with the selection unchanged, when no item has the name.
bool ReportDesigner::selectBox(const QString& name)
{
    for (QGraphicsItem* item : m_scene->items()) {
        auto* box = dynamic_cast<DesignerBoxItem*>(item);
        if (box && box->data(0).toString() == name) {
            m_scene->clearSelection();
            box->setSelected(true);
            m_canvas->ensureVisible(box);
            return true;
        }
    }
    return false;
}

// Works through the scene's signal as selectBox does; an index without a column gives false.
bool ReportDesigner::selectColumn(int column)
{
    for (QGraphicsItem* item : m_scene->items()) {
        auto* c = dynamic_cast<DesignerColumnItem*>(item);
        if (c && c->column() == column) {
            m_scene->clearSelection();
            c->setSelected(true);
            return true;
        }
    }
    return false;
}

void ReportDesigner::selectBand(Band b)
{
    // Has to come first: if something was selected, the handler of selectionChanged empties
    // m_selection, which would undo the assignment that follows.
    m_scene->clearSelection();
    m_selection = {Selection::BandArea, b, -1};
    m_bandChoice->setCurrentIndex(static_cast<int>(b));
    loadSelectionPanel();
}

void ReportDesigner::clearSelection()
{
    m_scene->clearSelection();
    // Reset by hand because a selected band has no selected item in the scene, so clearing the
    // scene's selection raises no signal for it.
    m_selection = {};
    loadSelectionPanel();
}

// Null when nothing, a band or a column is selected, or when the index no longer exists. The
// pointer leads into the band's vector and must not be kept past an insertion or deletion.
ReportBox* ReportDesigner::selectedBox()
{
    if (m_selection.kind != Selection::Box)
        return nullptr;
    ReportBand& b = band(m_selection.band);
    if (m_selection.index < 0 || m_selection.index >= static_cast<int>(b.boxes.size()))
        return nullptr;
    return &b.boxes[static_cast<size_t>(m_selection.index)];
}

// Takes centimetres within the band; negative ones become 0.
void ReportDesigner::moveSelected(double left, double top)
{
    if (ReportBox* box = selectedBox()) {
        box->left = roundCm(std::max(0.0, left));
        box->top = roundCm(std::max(0.0, top));
        // A centred box is drawn without regard to its left value, so the new position would have
        // no effect if this stayed on.
        box->center = false;
        markDirty();
        rebuildScene();
        loadSelectionPanel();
    }
}

// Takes centimetres and raises them to the least size allowed. For a selected column the height is
// ignored, since row and title heights belong to the whole grid.
void ReportDesigner::resizeSelected(double width, double height)
{
    if (ReportBox* box = selectedBox()) {
        box->width = roundCm(std::max(ReportLeastBoxCm, width));
        box->height = roundCm(std::max(ReportLeastBoxCm, height));
        markDirty();
        rebuildScene();
        loadSelectionPanel();
    } else if (selectedColumn() >= 0) {
        columnResized(selectedColumn(), width);
    }
}

void ReportDesigner::setSelectedText(const QString& text)
{
    if (ReportBox* box = selectedBox()) {
        box->text = text;
        markDirty();
        rebuildScene();
        loadSelectionPanel();
    } else if (selectedColumn() >= 0) {
        // A column has no text of its own; what is set is its title.
        design().detail.columns[static_cast<size_t>(selectedColumn())].title = text;
        markDirty();
        rebuildScene();
        loadSelectionPanel();
    }
}

void ReportDesigner::setSelectedFont(const ReportFont& font)
{
    if (ReportBox* box = selectedBox()) {
        box->font = font;
        markDirty();
        rebuildScene();
        loadSelectionPanel();
    } else if (selectedColumn() >= 0) {
        ReportColumn& c = design().detail.columns[static_cast<size_t>(selectedColumn())];
        // Sets title and content alike, whereas the selection panel changes the font of the
        // content only.
        c.titleCell.font = font;
        c.contentCell.font = font;
        markDirty();
        rebuildScene();
        loadSelectionPanel();
    }
}

void ReportDesigner::deleteSelected()
{
    if (m_selection.kind == Selection::Box && selectedBox()) {
        auto& boxes = band(m_selection.band).boxes;
        boxes.erase(boxes.begin() + m_selection.index);
    } else if (m_selection.kind == Selection::Column) {
        auto& columns = design().detail.columns;
        if (m_selection.index >= 0 && m_selection.index < static_cast<int>(columns.size()))
            columns.erase(columns.begin() + m_selection.index);
    } else {
        // A band is a fixed part of the template: with one selected, or nothing, there is nothing
        // to delete and the report is not marked as changed.
        return;
    }
    // The entries after the deleted one move down by one, so the old index would now select its
    // neighbour when the scene is rebuilt.
    m_selection = {};
    markDirty();
    rebuildScene();
    loadSelectionPanel();
}

void ReportDesigner::setQuery(const QString& sql, const QStringList& bind)
{
    design().query = {sql, bind};
    markDirty();
    // The query panel must show the new query, or the next post would read the old text from it
    // and write that back. The canvas shows nothing of the query and is left alone.
    loadPanels();
}

// Takes the geometry of a released box in centimetres and stores what really changed. The width is
// settled first, because the test for a centred box depends on it.
void ReportDesigner::itemMoved(Band b, int index, double left, double top, double width, double height)
{
    ReportBand& target = band(b);
    if (index < 0 || index >= static_cast<int>(target.boxes.size()))
        return;
    ReportBox& box = target.boxes[static_cast<size_t>(index)];
    const ReportBox before = box;
    const double pageWidth = design().page.printableWidth();
    box.width = draggedTo(box.width, width);
    box.height = draggedTo(box.height, height);
    // For a centred box the comparison is with the place it is drawn at, not with its stored left.
    // With 19 cm of page and a box of 5 it stands at 7: released there it stays centred, released
    // at 8.2 it is no longer centred and its left becomes 8.2.
    const bool movedAcross = std::abs(left - (box.center ? (pageWidth - box.width) / 2 : box.left)) > 0.005;
    if (!box.center || movedAcross) {
        box.center = false;
        box.left = draggedTo(box.left, left);
    }
    box.top = draggedTo(box.top, top);
    // A box dragged below its band makes the band higher; a band is not lowered when the box moves
    // up again.
    target.height = std::max(target.height, box.top + box.height);
    if (!(box == before)) {
        // The scene is not rebuilt here, since that would delete the item whose release handler is
        // still running. A band that grew is drawn higher at the next rebuild.
        markDirty();
        loadSelectionPanel();
    }
}

// Sets the width in centimetres, not below the least one, and selects the column; an index out of
// range is ignored.
void ReportDesigner::columnResized(int column, double width)
{
    auto& columns = design().detail.columns;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return;
    columns[static_cast<size_t>(column)].width = roundCm(std::max(ReportLeastColumnCm, width));
    m_selection = {Selection::Column, Band::Detail, column};
    markDirty();
    rebuildScene();
    loadSelectionPanel();
}

// --- scene --------------------------------------------------------------------------

void ReportDesigner::rebuildScene()
{
    // The earlier value is put back at the end instead of false, so a caller that is itself
    // loading stays so.
    const bool wasLoading = m_loading;
    m_loading = true;
    // Deletes every item, so pointers to items must not be kept across this call.
    m_scene->clear();
    const ReportTemplate& t = design();
    const double width = t.page.printableWidth() * S;
    double y = 0;
    for (int i = 0; i < 5; ++i) {
        const Band b = static_cast<Band>(i);
        // A detail band with columns is drawn as the grid alone; boxes it may also have stay in
        // the template but get no items.
        const bool grid = b == Band::Detail && !t.detail.columns.empty();
        auto* label = m_scene->addRect(0, y, width, kLabelHeight, QPen(Qt::NoPen), QColor(0xD8, 0xDC, 0xE4));
        auto* text = m_scene->addSimpleText(QString::fromUtf8(kBandNames[i]) + (grid ? QStringLiteral("(表格)") : QString()));
        text->setPos(4, y + 2);
        // The label's rectangle begins at y but the item itself stands at the scene's origin, so
        // the text's position means the same before and after it gets this parent.
        text->setParentItem(label);
        y += kLabelHeight;
        const ReportBand& source = band(b);
        // An empty band would otherwise be a line of no height: one of 0 cm is drawn 0.4 cm high.
        const double heightCm = grid ? t.detail.titleHeight + t.detail.rowHeight : std::max(source.height, kMinimumBandCm);
        auto* area = new DesignerBandItem(b, QRectF(0, 0, width, heightCm * S));
        area->setPos(0, y);
        m_scene->addItem(area);
        if (grid) {
            double x = 0;
            // Fonts are laid over one another: the column's title font over the detail's, and that
            // over the report's.
            const ReportFont font = t.detail.font.over(t.font);
            for (int c = 0; c < static_cast<int>(t.detail.columns.size()); ++c) {
                const ReportColumn& column = t.detail.columns.at(static_cast<size_t>(c));
                auto* item = new DesignerColumnItem(this, c, column, t.detail.titleHeight, t.detail.rowHeight,
                                                    column.titleCell.font.over(font), area);
                item->setPos(x, 0);
                // Columns stand edge to edge: after widths of 3 and 4.5 cm the third begins at 7.5
                // cm.
                x += column.width * S;
            }
        } else {
            for (int k = 0; k < static_cast<int>(source.boxes.size()); ++k) {
                const ReportBox& box = source.boxes.at(static_cast<size_t>(k));
                auto* item = new DesignerBoxItem(this, b, k, box, t.font, area);
                // Centred on the printable width: a box of 5 cm on 19 cm begins at 7, whatever its
                // left says.
                item->setPos(box.center ? (width - box.width * S) / 2 : box.left * S, box.top * S);
            }
        }
        y += heightCm * S + 6;
    }
    m_scene->setSceneRect(-10, -10, width + 20, y + 20);
    // The selection outlives the items it was shown on.
    for (QGraphicsItem* item : m_scene->items()) {
        auto* box = dynamic_cast<DesignerBoxItem*>(item);
        auto* column = dynamic_cast<DesignerColumnItem*>(item);
        // The items are new, so the selected one is recognised by band and index. A selected band
        // needs nothing here, as band items are not selectable.
        if ((box && m_selection.kind == Selection::Box && box->band() == m_selection.band && box->index() == m_selection.index)
            || (column && m_selection.kind == Selection::Column && column->column() == m_selection.index))
            item->setSelected(true);
    }
    m_loading = wasLoading;
}

// Refills the page, parameter and query tabs from the design, then the selection panel.
void ReportDesigner::loadPanels()
{
    const bool wasLoading = m_loading;
    m_loading = true;
    const ReportTemplate& t = design();
    m_title->setText(t.title);
    showNumber(m_paperWidth, t.page.width);
    showNumber(m_paperHeight, t.page.height);
    m_landscape->setChecked(t.page.landscape);
    showNumber(m_margins[0], t.page.marginLeft);
    showNumber(m_margins[1], t.page.marginTop);
    showNumber(m_margins[2], t.page.marginRight);
    showNumber(m_margins[3], t.page.marginBottom);
    m_reportFont->setCurrentText(t.font.family);
    // A report without a font size shows 10, but numberFrom hands the stored value back while the
    // box is left at 10, so showing it does not change the template.
    showNumber(m_reportFontSize, t.font.size > 0 ? t.font.size : 10);
    m_parameters->setRowCount(0);
    for (const ReportParameter& p : t.parameters) {
        const int row = m_parameters->rowCount();
        m_parameters->insertRow(row);
        m_parameters->setItem(row, 0, new QTableWidgetItem(p.name));
        m_parameters->setItem(row, 1, new QTableWidgetItem(p.value));
    }
    m_sql->setPlainText(t.query.sql);
    m_bind->setText(t.query.bind.join(QStringLiteral(",")));
    QStringList fields;
    for (const ReportField& f : t.fields)
        fields << f.name;
    m_fields->setText(fields.join(QStringLiteral(",")));
    // Refilling the choices can change the text the combo box shows, which is why the selection
    // panel is loaded after this and puts the selected field back.
    m_field->clear();
    m_field->addItems(fields);
    m_loading = wasLoading;
    loadSelectionPanel();
}

// Shows the selected box, column or band. Widgets that do not suit it are disabled and may still
// show values of an earlier selection; applySelectionPanel therefore reads only those loaded here
// for the same kind.
void ReportDesigner::loadSelectionPanel()
{
    const bool wasLoading = m_loading;
    m_loading = true;
    ReportBox* box = selectedBox();
    const int column = selectedColumn();
    const bool isBand = m_selection.kind == Selection::BandArea;
    m_selectionPanel->setEnabled(box || column >= 0 || isBand);
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_kind, m_left, m_top, m_center, m_vAlign, m_border})
        w->setEnabled(box != nullptr);
    // Of the five bands, only the report header offers repetition on each page.
    m_repeat->setEnabled(isBand && m_selection.band == Band::ReportHeader);
    m_canGrow->setEnabled(box || column >= 0);
    m_text->setEnabled(box || column >= 0);
    m_field->setEnabled((box && box->kind != ReportBox::Kind::Text) || column >= 0);
    m_function->setEnabled((box && box->kind == ReportBox::Kind::Summary) || column >= 0);
    m_width->setEnabled(box || column >= 0);
    m_height->setEnabled(box || isBand);
    if (box) {
        m_name->setText(box->name);
        m_kind->setCurrentIndex(static_cast<int>(box->kind));
        m_text->setText(box->text);
        m_field->setCurrentText(box->field);
        m_function->setCurrentText(box->function);
        m_format->setText(box->format);
        showNumber(m_left, box->left);
        showNumber(m_top, box->top);
        showNumber(m_width, box->width);
        showNumber(m_height, box->height);
        m_center->setChecked(box->center);
        const Qt::Alignment a = ReportAlign::toQt(box->align);
        // The flags become the row of the combo box; whatever is neither centred nor right counts
        // as left.
        m_hAlign->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
        m_vAlign->setCurrentIndex(a & Qt::AlignVCenter ? 1 : a & Qt::AlignBottom ? 2 : 0);
        m_fontFamily->setCurrentText(box->font.family);
        showNumber(m_fontSize, box->font.size);
        m_bold->setChecked(box->font.bold.value_or(false));
        m_italic->setChecked(box->font.italic.value_or(false));
        m_border->setChecked(box->border);
        m_canGrow->setChecked(box->canGrow);
    } else if (column >= 0) {
        const ReportColumn& c = design().detail.columns.at(static_cast<size_t>(column));
        // The name cannot be edited for a column but must be loaded all the same, because
        // applySelectionPanel reads it back into the column.
        m_name->setText(c.name);
        m_text->setText(c.title);
        m_field->setCurrentText(c.field);
        m_function->setCurrentText(c.total);
        m_format->setText(c.contentCell.format);
        showNumber(m_width, c.width);
        const Qt::Alignment a = ReportAlign::toQt(c.contentCell.align);
        m_hAlign->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
        m_fontFamily->setCurrentText(c.contentCell.font.family);
        showNumber(m_fontSize, c.contentCell.font.size);
        m_bold->setChecked(c.contentCell.font.bold.value_or(false));
        m_italic->setChecked(c.contentCell.font.italic.value_or(false));
        m_canGrow->setChecked(c.contentCell.canGrow);
    } else if (isBand) {
        showNumber(m_height, band(m_selection.band).height);
        m_repeat->setChecked(band(m_selection.band).repeatOnPage);
    }
    m_loading = wasLoading;
}

// Builds the changed box or column as a copy and stores it only if it differs. Without that
// comparison, each post would mark the report as changed and rebuild the scene.
void ReportDesigner::applySelectionPanel()
{
    const auto fontFromPanel = [this](const ReportFont& old) {
        ReportFont f = old;
        f.family = m_fontFamily->currentText().trimmed();
        f.size = numberFrom(m_fontSize, old.size);
        // Bold and italic may be unset as well as on or off, and a check box cannot show the
        // difference. Unset and unchecked stays unset; a style that was on and is now unchecked is
        // stored as off.
        if (m_bold->isChecked() || old.bold)
            f.bold = m_bold->isChecked();
        if (m_italic->isChecked() || old.italic)
            f.italic = m_italic->isChecked();
        return f;
    };
    // In the order of the rows in the two alignment boxes, whose index selects the flag; max turns
    // an index of -1, no row chosen, into the first.
    const int hFlags[] = {ReportAlign::Left, ReportAlign::Center, ReportAlign::Right};
    const int vFlags[] = {ReportAlign::Top, ReportAlign::Middle, ReportAlign::Bottom};
    if (ReportBox* box = selectedBox()) {
        ReportBox b = *box;
        b.name = m_name->text().trimmed();
        b.kind = static_cast<ReportBox::Kind>(std::max(0, m_kind->currentIndex()));
        b.text = m_text->text();
        b.field = m_field->currentText().trimmed();
        b.function = m_function->currentText();
        b.format = m_format->text();
        b.center = m_center->isChecked();
        b.left = numberFrom(m_left, box->left);
        b.top = numberFrom(m_top, box->top);
        b.width = std::max(ReportLeastBoxCm, numberFrom(m_width, box->width));
        b.height = std::max(ReportLeastBoxCm, numberFrom(m_height, box->height));
        b.align = hFlags[std::max(0, m_hAlign->currentIndex())] | vFlags[std::max(0, m_vAlign->currentIndex())];
        b.font = fontFromPanel(box->font);
        b.border = m_border->isChecked();
        b.canGrow = m_canGrow->isChecked();
        if (b == *box)
            return;
        *box = b;
        ReportBand& owner = band(m_selection.band);
        // The box may have been moved down or made higher, and the band has to hold it; it is not
        // lowered for a smaller box.
        owner.height = std::max(owner.height, b.top + b.height);
        markDirty();
        rebuildScene();
    } else if (selectedColumn() >= 0) {
        const int index = selectedColumn();
        ReportColumn& column = design().detail.columns[static_cast<size_t>(index)];
        ReportColumn c = column;
        c.name = m_name->text().trimmed();
        c.title = m_text->text();
        c.field = m_field->currentText().trimmed();
        c.total = m_function->currentText();
        c.contentCell.format = m_format->text();
        c.width = std::max(ReportLeastColumnCm, numberFrom(m_width, column.width));
        // The vertical choice is disabled for a column, so its row may stem from another selection
        // and is not read.
        c.contentCell.align = hFlags[std::max(0, m_hAlign->currentIndex())] | ReportAlign::Middle;
        c.contentCell.font = fontFromPanel(column.contentCell.font);
        c.contentCell.canGrow = m_canGrow->isChecked();
        if (c == column)
            return;
        column = c;
        markDirty();
        rebuildScene();
    } else if (m_selection.kind == Selection::BandArea) {
        ReportBand& b = band(m_selection.band);
        const double height = numberFrom(m_height, b.height);
        const bool repeat = m_repeat->isChecked();
        if (b.height == height && b.repeatOnPage == repeat)
            return;
        b.height = height;
        b.repeatOnPage = repeat;
        markDirty();
        rebuildScene();
    }
}

// Writes straight into the design and compares with a copy taken before, which also supplies the
// stored digits of lengths left untouched.
void ReportDesigner::applyReportPanel()
{
    ReportTemplate& t = design();
    const ReportTemplate before = t;
    t.title = m_title->text();
    t.page.width = numberFrom(m_paperWidth, before.page.width);
    t.page.height = numberFrom(m_paperHeight, before.page.height);
    t.page.landscape = m_landscape->isChecked();
    t.page.marginLeft = numberFrom(m_margins[0], before.page.marginLeft);
    t.page.marginTop = numberFrom(m_margins[1], before.page.marginTop);
    t.page.marginRight = numberFrom(m_margins[2], before.page.marginRight);
    t.page.marginBottom = numberFrom(m_margins[3], before.page.marginBottom);
    // An emptied font name leaves the previous family in place, here also for the moment when the
    // name is being retyped.
    if (!m_reportFont->currentText().trimmed().isEmpty())
        t.font.family = m_reportFont->currentText().trimmed();
    t.font.size = numberFrom(m_reportFontSize, before.font.size);
    if (!(t == before)) {
        markDirty();
        // Paper, margins and the report's font all bear on how the canvas is drawn.
        rebuildScene();
    }
}

void ReportDesigner::applyParameterPanel()
{
    std::vector<ReportParameter> parameters;
    for (int row = 0; row < m_parameters->rowCount(); ++row) {
        const QTableWidgetItem* name = m_parameters->item(row, 0);
        const QTableWidgetItem* value = m_parameters->item(row, 1);
        // Rows without a name stay in the table but do not enter the template. The value item can
        // be missing: when a row is added, setting its name already raises itemChanged before the
        // second cell exists, and the value is then empty.
        if (name && !name->text().trimmed().isEmpty())
            parameters.push_back({name->text().trimmed(), value ? value->text() : QString()});
    }
    if (parameters != design().parameters) {
        design().parameters = parameters;
        markDirty();
    }
}

void ReportDesigner::applyQueryPanel()
{
    // Accepts the ASCII and the Chinese comma, trims each name and drops empty ones: "编号， 日期,,"
    // gives 编号 and 日期.
    const auto split = [](const QString& text) {
        QStringList out;
        for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,，]")), Qt::SkipEmptyParts)) {
            if (!part.trimmed().isEmpty())
                out << part.trimmed();
        }
        return out;
    };
    ReportQuery query{m_sql->toPlainText(), split(m_bind->text())};
    std::vector<ReportField> fields;
    for (const QString& name : split(m_fields->text())) {
        // A field the template already has is taken over whole, so its type survives an edit of
        // the list; a new name starts as text.
        const int existing = design().fieldIndex(name);
        fields.push_back(existing >= 0 ? design().fields.at(static_cast<size_t>(existing)) : ReportField{name, ReportField::Type::Text});
    }
    // The SQL, the bind list and the fields are compared together, so a post without edits leaves
    // the report unmarked.
    if (query == design().query && fields == design().fields)
        return;
    design().query = query;
    design().fields = fields;
    markDirty();
}
