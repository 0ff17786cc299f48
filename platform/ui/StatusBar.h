#pragma once

#include <QLabel>
#include <QList>
#include <QStatusBar>

// A status bar of numbered parts (0 from the left), each showing one text.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Widths in pixels; -1 lets a part take the remaining space.
    void setParts(const QList<int>& widths);
    int partCount() const { return static_cast<int>(m_parts.size()); }
    QString partText(int part) const;
    void setPartText(int part, const QString& text);

private:
    QList<QLabel*> m_parts;
};
