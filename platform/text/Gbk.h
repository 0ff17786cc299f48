#pragma once

#include <QByteArray>
#include <QString>

// Files whose format is fixed keep code page 936 (GBK); these convert at the edge.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
