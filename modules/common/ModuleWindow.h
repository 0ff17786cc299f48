#pragma once

#include <QDate>
#include <QString>

#include <initializer_list>

class Canvas;
class FlexGrid;
class GradientButton;
class PictureButton;
class QDateEdit;
class QLabel;
class QWidget;

// The look every module window shares: shown on the task bar, its picture
// buttons painted with the painter's default colours over the hidden canvas.
void ApplyModuleWindowConventions(QWidget* window, GradientButton& painter, Canvas* canvas,
                                  std::initializer_list<PictureButton*> buttons);

// A picture button, label or date box at its place, named after its control
// so tests and the window's own code find it by that name.
PictureButton* MakeModuleButton(QWidget* parent, const QString& name, const QString& tag, int x, int y, int w, int h);
QLabel* MakeModuleLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);
QDateEdit* MakeModuleDateBox(QWidget* parent, const QString& name, const QDate& date, int x, int y, int w, int h);
// The hidden canvas the button painter draws on.
Canvas* MakeModuleCanvas(QWidget* parent);
// The heading band at the top of a module window and the line below it.
QLabel* MakeModuleHeading(QWidget* parent, const QString& text, int width);

// The first day of the report range: the Sunday of the week of `today`
// (today itself on a Sunday).
QDate ReportWeekStart(const QDate& today);

// The list grid of the module windows: the standard list properties with
// the modules' own alternate row colour and the explorer bar.
FlexGrid* CreateModuleGrid(QWidget* parent, int x, int y, int width, int height);

// The client height of the module windows (the window is made this high
// inside its frame).
inline constexpr int kModuleClientHeight = 455;
