#pragma once

#include <QByteArray>
#include <QString>

// Whole files as fixtures: the bytes of a file (empty when it cannot be
// read), and a file replaced by the given bytes (false when it cannot be).
QByteArray ReadTestFile(const QString& path);
bool WriteTestFile(const QString& path, const QByteArray& bytes);
