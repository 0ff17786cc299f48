/*
 * Each host creates one report widget as a child of a window and then moves it or hands it out.
 * The widgets are held by QPointer, so one deleted along with its parent reads as null, and Move
 * then does nothing.
 */
#include "core/ReportHosts.h"

#include <QTableView>

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportViewer.h"

namespace {

constexpr int kClientEdge = 0x200;

} // namespace

ReportViewer* ReportViewerHost::Create(QWidget* parent, int x, int y, int width, int height, int extendedStyle)
{
    if (!parent)
        return nullptr;
    // Creating again replaces the earlier viewer, so pointers to it that callers kept are no
    // longer valid.
    delete m_viewer;
    m_viewer = new ReportViewer(parent);
    m_viewer->setGeometry(x, y, width, height);
    if (extendedStyle & kClientEdge)
        m_viewer->view()->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_viewer->show();
    return m_viewer;
}

void ReportViewerHost::Move(int x, int y, int width, int height)
{
    if (m_viewer) {
        m_viewer->setGeometry(x, y, width, height);
        m_viewer->update();
    }
}

bool ReportViewerHost::Show(int flag)
{
    const bool taken = m_viewer != nullptr;
    if (taken)
        m_viewer->setVisible(flag == 1);
    // With a viewer, 1 gives true and 0 gives false; without one, 1 gives false and 0 gives true.
    return flag == 1 ? taken : !taken;
}

QWidget* ReportViewerHost::HostWindow() const
{
    return m_viewer;
}

ReportViewer* ReportViewerHost::viewer() const
{
    return m_viewer;
}

bool ReportDesignerHost::Create(QWidget* parent, int x, int y, int width, int height)
{
    // Without a parent argument, the one set by SetParentWindow or an earlier Create is used.
    if (parent)
        m_parent = parent;
    if (!m_parent)
        return false;
    m_control = new ReportDesigner(m_parent);
    m_control->setGeometry(x, y, width, height);
    m_control->show();
    return m_control != nullptr;
}

void ReportDesignerHost::Move(int x, int y, int width, int height)
{
    if (m_control) {
        m_control->setGeometry(x, y, width, height);
        m_control->update();
    }
}

QWidget* ReportDesignerHost::HostWindow() const
{
    return m_control;
}

ReportDesigner* ReportDesignerHost::control() const
{
    return m_control;
}
