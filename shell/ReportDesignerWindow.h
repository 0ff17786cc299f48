#pragma once

#include <QList>
#include <QMetaObject>

#include <memory>

#include "platform/ui/Window.h"
#include "core/SharedWindowNames.h"
#include "core/ReportHosts.h"

class Report;

// "报表设计器": hosts the report designer, which fills the window and brings
// its own open and save commands; the window steps in when a changed
// template that was opened from a file is saved, and before it closes.
class ReportDesignerWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = kReportDesignerWindowName;
    explicit ReportDesignerWindow(QWidget* parent = nullptr);
    ~ReportDesignerWindow() override;

    // The save dialog of "save under another name" (通用对话框1).
    static QString SaveDialogFilter() { return QStringLiteral("报表模板(*.json)"); }

    void OnDesignerOpenReport();
    void OnDesignerSaveReport();

protected:
    void onCreated() override;
    void onSizeChanged() override;
    bool mayClose() override;
    void onWillBeDestroyed() override;
};

// The designer host, its event links, whether the designer opened a file,
// and the report that saves a template under a new name.
extern ReportDesignerHost gReportDesigner;
extern QList<QMetaObject::Connection> gReportDesignerEvents;
extern int gReportOpenedInDesigner;
extern std::unique_ptr<Report> gDesignerSaveReport;

// Makes the navigation commands open the window (modeless, one at a time).
void RegisterReportDesignerWindow();
