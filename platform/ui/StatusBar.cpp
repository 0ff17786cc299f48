#include "platform/ui/StatusBar.h"

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void StatusBar::setParts(const QList<int>& widths)
{
    qDeleteAll(m_parts);
    m_parts.clear();
    for (int width : widths) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (width >= 0) {
            label->setFixedWidth(width);
            addWidget(label);
        } else {
            addWidget(label, 1);
        }
        m_parts.append(label);
    }
}

QString StatusBar::partText(int part) const
{
    return part >= 0 && part < m_parts.size() ? m_parts.at(part)->text() : QString();
}

void StatusBar::setPartText(int part, const QString& text)
{
    if (part >= 0 && part < m_parts.size())
        m_parts.at(part)->setText(text);
}
