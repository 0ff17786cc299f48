/*
 * Numbers the toolbar's actions by their place in m_actions and reports clicks with that number.
 * Entries are only ever appended, which keeps the numbers already handed out valid.
 */
#include "platform/ui/ToolBar.h"

#include <QAction>
#include <QToolButton>

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
}

int ToolBar::addButton(const QString& caption, const QIcon& icon)
{
    QAction* action = addAction(icon, caption);
    const int index = static_cast<int>(m_actions.size());
    m_actions.append(action);
    // The number is fixed in the lambda here, so reordering m_actions would make clicks report the
    // wrong button.
    connect(action, &QAction::triggered, this, [this, index] { emit buttonClicked(index); });
    return index;
}

int ToolBar::addSeparatorButton()
{
    m_actions.append(addSeparator());
    return static_cast<int>(m_actions.size()) - 1;
}

QString ToolBar::buttonCaption(int index) const
{
    return index >= 0 && index < m_actions.size() ? m_actions.at(index)->text() : QString();
}

void ToolBar::setButtonVisible(int index, bool visible)
{
    // Set on the action, since the toolbar's layout manages the button widget's own visibility.
    if (index >= 0 && index < m_actions.size())
        m_actions.at(index)->setVisible(visible);
}

bool ToolBar::isButtonVisible(int index) const
{
    // The action's own flag, which does not depend on the toolbar being on screen.
    return index >= 0 && index < m_actions.size() && m_actions.at(index)->isVisible();
}

void ToolBar::setButtonEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_actions.size())
        m_actions.at(index)->setEnabled(enabled);
}

QToolButton* ToolBar::button(int index) const
{
    if (index < 0 || index >= m_actions.size() || m_actions.at(index)->isSeparator())
        return nullptr;
    return qobject_cast<QToolButton*>(widgetForAction(m_actions.at(index)));
}
