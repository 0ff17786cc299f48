#pragma once

#include <QByteArray>
#include <QString>

struct evp_md_ctx_st;

// MD5 digests (RFC 1321) of bytes or of a whole file, as 32 lower-case
// hexadecimal digits; the online update compares program files by them.
class MD5Helper {
public:
    MD5Helper();  // ready for input, as after Init
    ~MD5Helper();
    MD5Helper(const MD5Helper& other);  // the same context and result
    MD5Helper& operator=(const MD5Helper& other);

    // Starts a new digest; the result becomes empty.
    void Init();
    void UpdateRaw(const void* data, qsizetype length);
    void UpdateBytes(const QByteArray& bytes);
    // Completes the digest into the result; further input starts a new one.
    void Final();
    QString Result() const { return m_result; }

    static QString DigestOfBytes(const QByteArray& bytes);
    // The digest of the file's contents, read in blocks of 8 MiB with window
    // events processed between blocks. A file that cannot be opened counts as
    // empty, so missing and unreadable files both give the digest of nothing.
    static QString DigestOfFile(const QString& path);

private:
    evp_md_ctx_st* m_context;
    QString m_result;
};
