/*
 * Shows the stock movements as a report between a title band and a button band. onCreated takes
 * the statement and period from globals, loads the template and starts the viewer; the end of
 * processing triggers a new layout and fits the columns to the window width. The globals must
 * therefore be filled before the window opens, and they are emptied when it is destroyed.
 */
#include "movements/GoodsMovementWindow.h"

#include <QLabel>

#include "core/Globals.h"
#include "core/ReportFiles.h"
#include "movements/GoodsMovements.h"
#include "movements/StockWindowParts.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

GoodsMovementWindow::GoodsMovementWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("流动明细"));
    Label_TitleBG = new QLabel(QStringLiteral("　 商品流动明细表"), this);
    Label_TitleBG->setObjectName(QStringLiteral("Label_TitleBG"));
    QFont font = Label_TitleBG->font();
    font.setBold(true);
    font.setPointSize(12);
    Label_TitleBG->setFont(font);
    Label_TitleBG->setAutoFillBackground(true);
    Label_BottomBG = new QLabel(this);
    Label_BottomBG->setObjectName(QStringLiteral("Label_BottomBG"));
    按钮缓冲板 = new Canvas(this);
    按钮缓冲板->setObjectName(QStringLiteral("按钮缓冲板"));
    // Lies wholly left of the window, from x = -128 to -48, and is hidden as well; it only serves
    // the button painter as a drawing surface.
    按钮缓冲板->setGeometry(-128, 0, 80, 24);
    按钮缓冲板->hide();
    Button_帮助 = MakeStockButton(this, QStringLiteral("Button_帮助"), QStringLiteral("帮助"));
    Button_打印 = MakeStockButton(this, QStringLiteral("Button_打印"), QStringLiteral("打印"));
    Button_确定 = MakeStockButton(this, QStringLiteral("Button_确定"), QStringLiteral("确定"));
    resize(705, 445);
    connect(Button_打印, &QAbstractButton::clicked, this, [this] { PreviewReport(*m_report, this); });
    connect(Button_确定, &QAbstractButton::clicked, this, &QWidget::close);
}

// Defaulted here, where Report is a complete type, as the unique_ptr needs to delete it.
GoodsMovementWindow::~GoodsMovementWindow() = default;

void GoodsMovementWindow::onCreated()
{
    ReportViewer* viewer = m_host.Create(this, 0, 40, width(), height() - 80);
    viewer->setObjectName(QStringLiteral("viewer"));
    m_report = std::make_unique<Report>();
    // Connected before start(), so that the end of the first run is not missed.
    connect(m_report.get(), &Report::processEnd, this, [this] {
        onSizeChanged();
        FitMovementColumns(*m_report, width());
    });
    // A missing template leaves the viewer empty; the viewer tells why.
    m_report->loadFromFile(ReportTemplatePath(QStringLiteral("\\reports\\mx.grf")));
    m_report->setConnection(&gConnection);
    m_report->setQuery(gMovementSql.sql, gMovementSql.params);
    // A template that does not declare this parameter is shown without the period.
    if (m_report->hasParameter(QStringLiteral("参数")))
        m_report->setParameter(QStringLiteral("参数"), gMovementPeriod);
    viewer->setReport(m_report.get());
    viewer->setShowHeader(false);
    viewer->setBorderStyle(3);
    viewer->setSelectionBackColor(0xFFEEDD);
    viewer->setSelectionForeColor(255);
    viewer->setGridCenterView(false);
    viewer->start();
    viewer->resizeColumnToFitText();
}

void GoodsMovementWindow::onFirstActivated()
{
    m_painter.Bind(按钮缓冲板);
    for (PictureButton* b : {Button_帮助, Button_打印, Button_确定})
        m_painter.Paint(b);
}

// Title and bottom band take 40 pixels each, the viewer the rest: at 705 by 445 it is 365 high and
// ends at y = 405, where the bottom band starts.
void GoodsMovementWindow::onSizeChanged()
{
    const int w = width();
    const int h = height();
    Label_TitleBG->setGeometry(0, 0, w, 40);
    m_host.Move(0, 40, w, h - 80);
    Label_BottomBG->setGeometry(0, h - 40, w, 40);
    // Placed from right to left, since each button takes its x from the one to its right; changing
    // the order would use stale positions.
    Button_确定->move(w - Button_确定->width() - 10, h - 32);
    Button_打印->move(Button_确定->x() - 5 - Button_打印->width(), h - 32);
    Button_帮助->move(Button_打印->x() - 5 - Button_帮助->width(), h - 32);
}

void GoodsMovementWindow::onWillBeDestroyed()
{
    // Whoever opens the window next has to set both again.
    gMovementSql = {};
    gMovementPeriod.clear();
}

void OpenGoodsMovementWindow()
{
    WindowLoader::loadModeless(new GoodsMovementWindow);
}
