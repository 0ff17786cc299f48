/*
 * Compares digests with known values, whether the input comes whole, in pieces, through a copied
 * object or from a file. Files are written to temporary folders that remove themselves.
 */
#include "platform/crypto/MD5Helper.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kEmptyDigest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

// ASSERT macros return from the enclosing function, which must therefore be void; a failure here
// marks the test as failed but does not stop the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(MD5Helper, KnownDigestsAsLowerCaseHex)
{
    const std::vector<std::pair<QByteArray, const char*>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"jk8ssl", "0000000018e6137ac2caab16074784a6"},  // leading zero bytes keep their digits
    };
    for (const auto& [bytes, digest] : cases)
        EXPECT_EQ(MD5Helper::DigestOfBytes(bytes), QString::fromLatin1(digest)) << bytes.constData();
}

TEST(MD5Helper, PiecesCopiesAndReuseGiveTheSameDigest)
{
    MD5Helper md5;
    md5.UpdateRaw("message ", 8);
    // The copy is taken in the middle of a message and must carry the bytes fed so far.
    MD5Helper copy(md5);
    md5.UpdateBytes("digest");
    md5.Final();
    EXPECT_EQ(md5.Result(), QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0"));

    // The original is already finished by now, so the equal result shows that the two contexts are
    // separate.
    copy.UpdateBytes("digest");
    copy.Final();
    EXPECT_EQ(copy.Result(), md5.Result());

    // Init empties the old result at once, and the digest of abc shows that no earlier input is
    // left in the context.
    md5.Init();
    EXPECT_EQ(md5.Result(), QString());
    md5.UpdateBytes("abc");
    md5.Final();
    EXPECT_EQ(md5.Result(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(MD5Helper, EmptyMissingAndUnreadableFilesGiveTheEmptyDigest)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("empty.dll")), QByteArray());
    EXPECT_EQ(MD5Helper::DigestOfFile(dir.filePath(QStringLiteral("empty.dll"))), kEmptyDigest);
    EXPECT_EQ(MD5Helper::DigestOfFile(dir.filePath(QStringLiteral("missing.dll"))), kEmptyDigest);
    EXPECT_EQ(MD5Helper::DigestOfFile(dir.path()), kEmptyDigest);  // a folder cannot be read as a file
}

TEST(MD5Helper, FileLargerThanOneBlockDigestsAsOnePiece)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("storekeeper"));
    // 8 MiB + 1 MiB + 123 bytes is 9437307 bytes, so the file takes one full block and one partial
    // block.
    const QByteArray content(8 * 1024 * 1024 + 1024 * 1024 + 123, 'x');
    writeFile(path, content);
    EXPECT_EQ(MD5Helper::DigestOfFile(path), QStringLiteral("8954dc64d1a79d75b75d2ee333f2d1cc"));
    // Reading in blocks must give the same digest as passing all bytes in one call.
    EXPECT_EQ(MD5Helper::DigestOfFile(path), MD5Helper::DigestOfBytes(content));

    writeFile(dir.filePath(QStringLiteral("small")), "abc");
    EXPECT_EQ(MD5Helper::DigestOfFile(dir.filePath(QStringLiteral("small"))),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}
