#pragma once

#include <QStringList>
#include <QTemporaryDir>

// For its lifetime the program sees a Qt installation with every plug-in
// folder but the print-support one: the plug-in folders are links in a
// temporary folder that becomes the only library path.
class WithoutPrintSupport {
public:
    WithoutPrintSupport();
    ~WithoutPrintSupport();
    WithoutPrintSupport(const WithoutPrintSupport&) = delete;
    WithoutPrintSupport& operator=(const WithoutPrintSupport&) = delete;

private:
    QStringList m_previous;
    QTemporaryDir m_plugins;
};
