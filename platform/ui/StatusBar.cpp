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
        // A sunken panel's lower edge is drawn in the light colour, which on
        // a light bar reads as no edge at all: the panel looks cut off.
        label->setFrameShape(QFrame::StyledPanel);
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
