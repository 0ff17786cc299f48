/*
 * Draws a button from the picture that fits its state, or as an ordinary push button when there is
 * none. The setters, the tag and the mouse entering or leaving store the new state and request a
 * repaint, and paintEvent picks the face from it.
 */
#include "platform/ui/PictureButton.h"

#include <QPainter>
#include <QStyleOptionButton>

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setNormalPicture(const QImage& picture)
{
    m_normal = picture;
    update();
}

void PictureButton::setHotPicture(const QImage& picture)
{
    m_hot = picture;
    update();
}

void PictureButton::setPressedPicture(const QImage& picture)
{
    m_pressed = picture;
    update();
}

void PictureButton::setDisabledPicture(const QImage& picture)
{
    m_disabled = picture;
    update();
}

void PictureButton::setTag(const QString& tag)
{
    m_tag = tag;
    setText(tag);
    update();
}

QSize PictureButton::sizeHint() const
{
    if (!m_normal.isNull())
        return m_normal.size();
    // Room around the caption: a text 40 wide and 20 high asks for 56 by 30.
    return QSize(fontMetrics().horizontalAdvance(m_tag) + 16, fontMetrics().height() + 10);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage* picture = &m_normal;
    // The order is the priority. A state without its own picture falls through to the next test,
    // so a held button lacking a pressed picture shows the hot one while hovered.
    if (!isEnabled() && !m_disabled.isNull())
        picture = &m_disabled;
    else if (isDown() && !m_pressed.isNull())
        picture = &m_pressed;
    else if (m_hovered && !m_hot.isNull())
        picture = &m_hot;
    if (!picture->isNull()) {
        p.drawImage(0, 0, *picture);
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = m_tag;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
