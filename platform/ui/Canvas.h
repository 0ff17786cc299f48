#pragma once

#include <QImage>
#include <QWidget>

// A drawing surface that keeps what was drawn on it (a picture the size of
// the control) and shows it. Painted controls draw on a hidden canvas and
// hand the finished picture on; the group bars draw on a visible one and
// receive its clicks through mousePressed.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    // The picture, the size of the canvas; drawing on it changes what shows.
    QImage& picture() { return m_picture; }
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    // Resizes control and picture; the picture is cleared to the background colour.
    void resizeCanvas(int width, int height);
    // Resizes control and picture and keeps what was drawn.
    void setCanvasSize(int width, int height);
    void clear();
    quint32 backColor() const { return m_backColor; }
    void setBackColor(quint32 windowsColor);
    // A picture drawn under everything the canvas clears to; mode 1 tiles it.
    void setBackgroundPicture(const QImage& picture, int mode = 1);
    // Shows the picture again after drawing on it.
    void refresh() { update(); }

signals:
    void mousePressed(int x, int y, int button, int shift);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fitPicture(QSize size);
    void paintBackground(QImage& image) const;

    QImage m_picture;
    QImage m_background;
    int m_backgroundMode = 0;
    quint32 m_backColor = 0xFFFFFF;
};
