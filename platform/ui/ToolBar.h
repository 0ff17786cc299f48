#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolBar>

class QAction;
class QToolButton;

// A toolbar whose buttons are numbered from 0 in the order they were added
// (separators take a number too), and whose clicks arrive with that number.
class ToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

    int addButton(const QString& caption, const QIcon& icon = {});
    int addSeparatorButton();
    int buttonCount() const { return static_cast<int>(m_actions.size()); }
    QString buttonCaption(int index) const;
    void setButtonVisible(int index, bool visible);
    bool isButtonVisible(int index) const;
    void setButtonEnabled(int index, bool enabled);
    // The button widget (nullptr for separators and bad indexes).
    QToolButton* button(int index) const;

signals:
    void buttonClicked(int index);

private:
    QList<QAction*> m_actions;
};
