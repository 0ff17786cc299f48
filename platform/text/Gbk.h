#pragma once

#include <QByteArray>
#include <QString>

// Files whose format is fixed keep code page 936 (GBK); these convert at the edge.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);

// The text as UTF-16 little-endian bytes followed by one zero character (two
// zero bytes), for interfaces that take wide strings.
QByteArray ConvertToWideText(const QString& text);
