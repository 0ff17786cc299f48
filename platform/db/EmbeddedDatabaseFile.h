#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// A database file of the embedded backend opened on its own, apart from any
// connection, for work on the file as a whole: checking a backup and copying
// one over the live database. Failures give the database's own text.
class EmbeddedDatabaseFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    EmbeddedDatabaseFile() = default;
    ~EmbeddedDatabaseFile();
    EmbeddedDatabaseFile(const EmbeddedDatabaseFile&) = delete;
    EmbeddedDatabaseFile& operator=(const EmbeddedDatabaseFile&) = delete;

    // Opens an existing file; other clients of it wait for each other as
    // connections do.
    bool open(const QString& path, Mode mode, QString* error);

    // The findings of the database's own structure check: {"ok"} when the
    // file is intact.
    bool checkIntegrity(QStringList* findings, QString* error) const;
    // Whether the file holds a table of this name.
    bool hasTable(const QString& name, bool* found, QString* error) const;

    // Makes this database a page-by-page copy of `source` inside one write
    // transaction: its other clients stay valid, and a failure part-way
    // leaves it unchanged.
    bool copyFrom(const EmbeddedDatabaseFile& source, QString* error);

    // Whether another client holds the file's write lock, waited for up to
    // `waitMs`: a writer that finishes within it does not count.
    bool otherWriterActive(int waitMs, bool* active, QString* error);

    // What made the last failure of copyFrom, where the file system or
    // another client is the cause.
    enum class Failure { Other, Busy, Full };
    Failure lastFailure() const { return m_failure; }

private:
    QString lastError() const;
    bool column(const char* sql, const QString& parameter, QStringList* rows, QString* error) const;

    sqlite3* m_db = nullptr;
    Failure m_failure = Failure::Other;
};
