#pragma once

#include <QString>

#include <vector>

// The program's own sources (.cpp and .h) below `root`, for tests that check
// what the code calls by name. Left out: the platform layers, which define
// those calls, tests, which call made-up names on purpose, build folders and
// hidden folders.
struct SourceFile {
    QString path;  // relative to root
    QString text;
};
std::vector<SourceFile> ProgramSourceFiles(const QString& root);
