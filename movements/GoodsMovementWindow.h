/*
 * The window that displays one movement query's result in a report viewer. It holds the host that
 * supplies the viewer, the report and the button painter as members, so all of them live exactly
 * as long as the window does.
 */
#pragma once

#include <memory>

#include "core/GradientButton.h"
#include "core/ReportHosts.h"
#include "platform/ui/Window.h"

class Canvas;
class PictureButton;
class QLabel;
class Report;

// "流动明细": the movements gMovementSql finds, for the period gMovementPeriod,
// in the report viewer; both are emptied when the window goes.
class GoodsMovementWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "GoodsMovementWindow";

    explicit GoodsMovementWindow(QWidget* parent = nullptr);
    ~GoodsMovementWindow() override;

    Report* report() const { return m_report.get(); }
    ReportViewer* viewer() const { return m_host.viewer(); }

    QLabel* Label_TitleBG = nullptr;
    QLabel* Label_BottomBG = nullptr;
    Canvas* 按钮缓冲板 = nullptr;
    PictureButton* Button_帮助 = nullptr;
    PictureButton* Button_打印 = nullptr;
    PictureButton* Button_确定 = nullptr;

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onSizeChanged() override;
    void onWillBeDestroyed() override;

private:
    GradientButton m_painter;
    ReportViewerHost m_host;
    // Report is only declared in this header, so the unique_ptr needs the destructor defined where
    // Report is complete. Members are destroyed in reverse order, so the report goes before
    // m_host.
    std::unique_ptr<Report> m_report;
};

void OpenGoodsMovementWindow();
