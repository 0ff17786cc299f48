#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: STOREKEEPER_HOME points at it for the
// test's life and is restored afterwards.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
