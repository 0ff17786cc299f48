#pragma once

#include <QPointer>
#include <QWidget>

class ReportDesigner;
class ReportViewer;

// Puts a report viewer into a window of the program, where a query window
// shows its list. The viewer itself is reached through viewer().
class ReportViewerHost {
public:
    // Creates the viewer as a child of `parent` at the rectangle; extended
    // style 0x200 gives it a sunken frame. The viewer, or nullptr without a
    // parent.
    ReportViewer* Create(QWidget* parent, int x, int y, int width, int height, int extendedStyle = 0);
    void Move(int x, int y, int width, int height);
    // 1 shows the viewer, any other value hides it. True when the request
    // was taken for 1, its negation for the others.
    bool Show(int flag);
    QWidget* HostWindow() const;
    ReportViewer* viewer() const;

private:
    QPointer<ReportViewer> m_viewer;
};

// Puts the report designer into a window.
class ReportDesignerHost {
public:
    void SetParentWindow(QWidget* parent) { m_parent = parent; }
    QWidget* ParentWindow() const { return m_parent; }
    // A given parent becomes the parent window; without one known, false.
    bool Create(QWidget* parent, int x, int y, int width, int height);
    void Move(int x, int y, int width, int height);
    QWidget* HostWindow() const;
    ReportDesigner* control() const;

private:
    QPointer<QWidget> m_parent;
    QPointer<ReportDesigner> m_control;
};
