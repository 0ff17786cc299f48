#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

// A button drawn from pictures: normal, hot (mouse over), pressed and
// disabled. Its tag text is the caption a painter writes on its faces.
// Without pictures it draws a plain face with the tag text.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    QImage normalPicture() const { return m_normal; }
    void setNormalPicture(const QImage& picture);
    QImage hotPicture() const { return m_hot; }
    void setHotPicture(const QImage& picture);
    QImage pressedPicture() const { return m_pressed; }
    void setPressedPicture(const QImage& picture);
    QImage disabledPicture() const { return m_disabled; }
    void setDisabledPicture(const QImage& picture);

    QString tag() const { return m_tag; }
    void setTag(const QString& tag);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_normal;
    QImage m_hot;
    QImage m_pressed;
    QImage m_disabled;
    QString m_tag;
    bool m_hovered = false;
};
