/*
 * Feeds bytes or file blocks into an OpenSSL MD5 context and keeps the finished digest as text.
 * The static functions run the whole sequence of update, final and result on an object of their
 * own.
 */
#include "platform/crypto/MD5Helper.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <openssl/evp.h>

namespace {

constexpr qint64 kBlockSize = 8 * 1024 * 1024;

// Does nothing without an application object or on a thread other than the application's, so
// digests also work in worker threads.
void processWindowEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

} // namespace

MD5Helper::MD5Helper() : m_context(EVP_MD_CTX_new())
{
    Init();
}

MD5Helper::~MD5Helper()
{
    EVP_MD_CTX_free(m_context);
}

// The copy gets a context of its own, since each destructor frees the one it holds.
MD5Helper::MD5Helper(const MD5Helper& other) : m_context(EVP_MD_CTX_new()), m_result(other.m_result)
{
    EVP_MD_CTX_copy_ex(m_context, other.m_context);
}

MD5Helper& MD5Helper::operator=(const MD5Helper& other)
{
    if (this != &other) {
        EVP_MD_CTX_copy_ex(m_context, other.m_context);
        m_result = other.m_result;
    }
    return *this;
}

void MD5Helper::Init()
{
    EVP_DigestInit_ex(m_context, EVP_md5(), nullptr);
    m_result.clear();
}

void MD5Helper::UpdateRaw(const void* data, qsizetype length)
{
    if (length > 0)
        EVP_DigestUpdate(m_context, data, static_cast<size_t>(length));
}

void MD5Helper::UpdateBytes(const QByteArray& bytes)
{
    UpdateRaw(bytes.constData(), bytes.size());
}

// The context is set up again at the end because a finished one takes no more input. Init is not
// used for that, as it would clear the result just stored.
void MD5Helper::Final()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    m_result = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
    EVP_DigestInit_ex(m_context, EVP_md5(), nullptr);
}

QString MD5Helper::DigestOfBytes(const QByteArray& bytes)
{
    MD5Helper md5;
    md5.UpdateBytes(bytes);
    md5.Final();
    return md5.Result();
}

QString MD5Helper::DigestOfFile(const QString& path)
{
    MD5Helper md5;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray block(kBlockSize, Qt::Uninitialized);
        for (;;) {
            processWindowEvents();
            const qint64 read = file.read(block.data(), kBlockSize);
            // Zero is the end of the file and -1 a read error; both end the loop.
            if (read <= 0)
                break;
            md5.UpdateRaw(block.constData(), read);
        }
    }
    md5.Final();
    return md5.Result();
}
