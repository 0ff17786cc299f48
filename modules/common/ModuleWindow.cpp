/*
 * Builds the controls shared by the module windows and gives them a common look. The factory
 * functions create a child at fixed coordinates, owned by its parent, and return it for further
 * wiring. A window creates its canvas and buttons first and then passes them to
 * ApplyModuleWindowConventions.
 */
#include "modules/common/ModuleWindow.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>

#include "core/GradientButton.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/PictureButton.h"

// Call it before the window is shown: Qt hides a visible widget when its window flags change.
void ApplyModuleWindowConventions(QWidget* window, GradientButton& painter, Canvas* canvas,
                                  std::initializer_list<PictureButton*> buttons)
{
    // A modal window of a library still gets its own task-bar entry.
    window->setWindowFlag(Qt::Window);
    // The painter needs its canvas before it can paint the first button.
    painter.Bind(canvas);
    for (PictureButton* button : buttons)
        painter.Paint(button);
}

PictureButton* MakeModuleButton(QWidget* parent, const QString& name, const QString& tag, int x, int y, int w, int h)
{
    auto* button = new PictureButton(parent);
    button->setObjectName(name);
    button->setTag(tag);
    button->setGeometry(x, y, w, h);
    return button;
}

QLabel* MakeModuleLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

QDateEdit* MakeModuleDateBox(QWidget* parent, const QString& name, const QDate& date, int x, int y, int w, int h)
{
    auto* box = new DateBox(date, parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setGeometry(x, y, w, h);
    return box;
}

Canvas* MakeModuleCanvas(QWidget* parent)
{
    auto* canvas = new Canvas(parent);
    canvas->setObjectName(QStringLiteral("画板"));
    // Placed wholly left of the parent, from -128 to -88, as well as hidden.
    canvas->setGeometry(-128, 272, 40, 24);
    canvas->hide();
    return canvas;
}

QLabel* MakeModuleHeading(QWidget* parent, const QString& text, int width)
{
    QLabel* heading = MakeModuleLabel(parent, QStringLiteral("标签5"), text, 0, 0, width, 40);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(12);
    heading->setFont(font);
    heading->setAutoFillBackground(true);
    // The line starts right under the 40 high heading and is longer than a narrow window; the
    // parent clips the rest.
    QLabel* line = MakeModuleLabel(parent, QStringLiteral("标签6"), {}, -2, 40, 812, 2);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return heading;
}

QDate ReportWeekStart(const QDate& today)
{
    // Qt numbers Monday 1 to Sunday 7; the range counts Sunday as day 1.
    const int day = today.dayOfWeek() % 7 + 1;
    // A Wednesday is day 3 in Qt and 4 here, so three days are subtracted; a Sunday becomes 1 and
    // stays.
    return today.addDays(1 - day);
}

FlexGrid* CreateModuleGrid(QWidget* parent, int x, int y, int width, int height)
{
    auto* grid = new FlexGrid(parent);
    grid->setGeometry(x, y, width, height);
    grid->setSelectionMode(FlexGrid::SelectionByRow);
    grid->setForeColorSel(0);
    grid->setGridLinesFixed(14);
    grid->setRowHeight(0, 360);
    grid->setRowHeightMin(340);
    grid->setGridLines(2);
    grid->setBackColorSel(0xACFFFF);
    grid->setExplorerBar(7);
    grid->setAutoSizeMode(0);
    grid->setAppearance(2);
    grid->setBackColorAlternate(0xFDFAF7);
    grid->setScrollTrack(true);
    // No fixed columns, so column 0 already holds data.
    grid->setFixedCols(0);
    grid->setAllowUserResizing(1);
    grid->setExtendLastCol(true);
    return grid;
}
