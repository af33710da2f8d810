/*
 * Tests the program's cryptographic building blocks against fixed vectors and round trips: SHA-1
 * digests of text and files, a strict Base64 codec, an RSA scheme that cuts plaintext into 5-byte
 * pieces and seals each into a 16-byte block, and the parser and loader of key files. One key
 * pair, generated on first use, serves most RSA tests. The padding is also checked with OpenSSL's
 * own PKCS #1 v1.5 check after the bytes are reversed. Failures are compared by the exact message
 * text that errorOf captures.
 */
#include "Error.h"
#include "envelope/Base64.h"
#include "envelope/RsaBlockCipher.h"
#include "envelope/RsaKey.h"
#include "envelope/Sha1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/rsa.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "../support/TestFiles.h"

using namespace jxtest;

using namespace jx;

namespace {

const RsaKeyPair& keys()
{
    // Generated on the first call and then shared by every test in the run, so no test makes its
    // own pair.
    static const RsaKeyPair pair = RsaKeyPair::generate();
    return pair;
}

// OpenSSL's own PKCS #1 v1.5 type-2 check, on the block in the standard big-endian order.
int opensslUnpad(const QByteArray& bigEndianBlock, unsigned char* out, int outSize)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return RSA_padding_check_PKCS1_type_2(out, outSize,
        reinterpret_cast<const unsigned char*>(bigEndianBlock.constData()), int(bigEndianBlock.size()),
        int(bigEndianBlock.size()));
#pragma GCC diagnostic pop
}

} // namespace

TEST(Sha1, Fips180Vectors)
{
    EXPECT_EQ(sha1::hexUpper("abc"), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_EQ(sha1::hexUpper("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        QStringLiteral("84983E441C3BD26EBAAE4AA1F95129E5E54670F1"));
    EXPECT_EQ(sha1::hexUpper(QByteArray(1000000, 'a')), QStringLiteral("34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"));
}

TEST(Sha1, FileDigestAcrossChunkBoundaries)
{
    QTemporaryDir dir;
    // The sizes fall on both sides of 1024 and include an empty file, so a reader that works in
    // chunks must give the same digest as hashing the bytes at once.
    for (const int size : { 0, 1023, 1024, 1025, 5000 }) {
        const QByteArray bytes(size, 'x');
        QFile file(dir.filePath("f"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(sha1::hexUpperOfFile(file.fileName()), sha1::hexUpper(bytes)) << size;
    }
    EXPECT_FALSE(errorOf([&] { sha1::hexUpperOfFile(dir.filePath("nao-existe")); }).isEmpty());
}

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<QByteArray, QByteArray> vectors[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64::encode(plain), encoded);
        EXPECT_EQ(base64::decode(encoded), plain);
    }
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b += char(i);
        return b;
    }();
    EXPECT_EQ(base64::decode(base64::encode(all)), all);
}

TEST(Base64, StrictDecoderRefusesForeignCharacters)
{
    // Each input fails in its own way: a space, a CRLF, a character outside the alphabet, padding
    // in the middle, or a length that is not a multiple of four. All of them report the same
    // message.
    for (const QByteArray& bad : { QByteArray("Zm9v YmFy"), QByteArray("Zm9v\r\n"), QByteArray("Zm9-"),
             QByteArray("Zm9v{mFy"), QByteArray("Zm=v"), QByteArray("Z"), QByteArray("Zm9vY") }) {
        EXPECT_EQ(errorOf([&] { base64::decode(bad); }), QStringLiteral("Invalid Base64 Character")) << bad.constData();
    }
}

TEST(RsaBlocks, CountsFollowFiveBytePlaintextBlocks)
{
    for (const int k : { 1, 2, 7 }) {
        // k pieces of 5 bytes give k cipher blocks of 16 bytes, and one more byte opens a further
        // block: 6 bytes give 32.
        EXPECT_EQ(rsa::encryptBlocks(QByteArray(5 * k, 'a'), keys().publicKey).size(), 16 * k);
        EXPECT_EQ(rsa::encryptBlocks(QByteArray(5 * k + 1, 'a'), keys().publicKey).size(), 16 * (k + 1));
    }
    // Empty input still yields one block, which Base64 turns into 4 × 6 = 24 characters.
    EXPECT_EQ(rsa::encryptBlocks({}, keys().publicKey).size(), 16);
    EXPECT_EQ(rsa::encrypt({}, keys().publicKey).size(), 24);
    // 4 * ceil(16 * blocks / 3) Base64 characters.
    EXPECT_EQ(rsa::encrypt(QByteArray(11, 'x'), keys().publicKey).size(), 4 * ((16 * 3 + 2) / 3));
}

TEST(RsaBlocks, EveryBlockDecryptsToItsPlaintextWithSoundPadding)
{
    QByteArray plain;
    for (int i = 0; i < 503; ++i)
        plain += char(i * 7);
    const QByteArray cipher = rsa::encryptBlocks(plain, keys().publicKey);
    // 503 bytes make 100 full pieces and a last piece of 3 bytes: 101 blocks of 16 bytes, 1616 in
    // all.
    ASSERT_EQ(cipher.size(), 16 * 101);
    for (int b = 0; b < 101; ++b) {
        const QByteArray m = rsa::decryptBlockRaw(cipher.mid(16 * b, 16), keys().privateKey);
        const QByteArray expected = plain.mid(5 * b, 5);
        const int k = int(expected.size());
        ASSERT_EQ(m.size(), 15); // B[15] is 0x00, B[14] the block type
        EXPECT_EQ(m.left(k), expected);
        // Least significant byte first, the block holds the plaintext, a zero separator, the
        // filler, then the type 2 at index 14.
        EXPECT_EQ(m[k], '\0');
        EXPECT_EQ(m[14], '\x02');
        // For a full piece the filler runs from index 6 to 13, eight bytes, the least PKCS #1 v1.5
        // allows. That is why five bytes is the most a 16-byte block carries: 5 + 1 + 8 + 1 + 1
        // for the top zero = 16.
        for (int i = k + 1; i < 14; ++i) {
            const auto filler = static_cast<unsigned char>(m[i]);
            EXPECT_TRUE(filler >= 1 && filler <= 253) << int(filler);
        }
        // Byte-reversed, the block is a standard PKCS #1 v1.5 type-2 block.
        // (The plaintext comes out reversed, as it sits least significant first.)
        QByteArray bigEndian = m + QByteArray(1, '\0');
        // Appending the zero restores the top byte, and reversing gives OpenSSL's big-endian
        // order: 00, 02, filler, 00, plaintext.
        std::reverse(bigEndian.begin(), bigEndian.end());
        unsigned char out[16];
        const int length = opensslUnpad(bigEndian, out, sizeof out);
        ASSERT_EQ(length, k);
        QByteArray unpadded(reinterpret_cast<const char*>(out), length);
        std::reverse(unpadded.begin(), unpadded.end());
        EXPECT_EQ(unpadded, expected);
    }
    // Decrypting the whole buffer joins the pieces back together, the short last one included.
    EXPECT_EQ(rsa::decryptBlocks(cipher, keys().privateKey), plain);
}

TEST(RsaBlocks, SameTextEncryptsDifferentlyEachTime)
{
    const QByteArray plain = "<dados>mesmo texto</dados>";
    const QByteArray a = rsa::encrypt(plain, keys().publicKey);
    const QByteArray b = rsa::encrypt(plain, keys().publicKey);
    // The random filler makes two encryptions of the same text differ, while both decrypt to it.
    EXPECT_NE(a, b);
    EXPECT_EQ(rsa::decrypt(a, keys().privateKey), plain);
    EXPECT_EQ(rsa::decrypt(b, keys().privateKey), plain);
}

TEST(RsaBlocks, DecryptionFailuresCarryTheFormatsTexts)
{
    const RsaKey& priv = keys().privateKey;
    EXPECT_EQ(errorOf([&] { rsa::decrypt("****", priv); }), QStringLiteral("Invalid Base64 Character"));
    // Blocks built by hand and encrypted with the raw public operation (d undoes e).
    auto sealed = [&](QByteArray m) {
        m.resize(16, '\0');
        const RsaKey pub = keys().publicKey;
        return rsa::decryptBlockRaw(m, pub).leftJustified(16, '\0');
    };
    // Ten bytes of 5, zero-filled to 16 by the resize, are refused as too small.
    QByteArray small(10, '\x05');
    EXPECT_EQ(errorOf([&] { rsa::decryptBlocks(sealed(small), priv); }),
        QStringLiteral("RSA decoding error: Block too small"));
    QByteArray badType(15, '\x05');
    badType[14] = '\x03';
    EXPECT_EQ(errorOf([&] { rsa::decryptBlocks(sealed(badType), priv); }),
        QStringLiteral("RSA decoding error: Invalid block type"));
    // This block has type 2, but every filler byte is non-zero, so no separator is found.
    QByteArray noSeparator(15, '\x05');
    noSeparator[14] = '\x02';
    EXPECT_EQ(errorOf([&] { rsa::decryptBlocks(sealed(noSeparator), priv); }),
        QStringLiteral("RSA decoding error: Invalid block format"));
}

TEST(KeyFile, IntegerLeadingZeroRule)
{
    // SEQUENCE { INTEGER 00 81 05, INTEGER 01 00 01 }
    const QByteArray dropped = QByteArray::fromHex("300a"
                                                   "0203008105"
                                                   "0203010001");
    // The expectations pin the parser's rule exactly: the zero before 81 is dropped, while the
    // zero before 80 is kept.
    EXPECT_EQ(RsaKey::parse(dropped).modulus, QByteArray::fromHex("8105"));
    const QByteArray kept = QByteArray::fromHex("300a"
                                                "0203008005"
                                                "0203010001");
    EXPECT_EQ(RsaKey::parse(kept).modulus, QByteArray::fromHex("008005"));
    EXPECT_EQ(RsaKey::parse(kept).exponent, QByteArray::fromHex("010001"));
}

TEST(KeyFile, LongFormsOfTagAndLength)
{
    // A high tag number form for the SEQUENCE (0x3F 0x10 = tag 16) and long lengths.
    const QByteArray key = QByteArray::fromHex("3f10"
                                               "810a"
                                               "02810305ab01"
                                               "0203010001");
    // 0x81 0x0a is the long form of length 10, and 0x81 0x03 the long form of the modulus length
    // 3.
    const RsaKey parsed = RsaKey::parse(key);
    EXPECT_EQ(parsed.modulus, QByteArray::fromHex("05ab01"));
    EXPECT_EQ(RsaKey::parse(keys().publicKey.serialize()).modulus, keys().publicKey.modulus);
    EXPECT_EQ(RsaKey::parse(keys().privateKey.serialize()).exponent, keys().privateKey.exponent);
}

TEST(KeyFile, MalformedKeysAreRefused)
{
    const QString rsa = QStringLiteral("Invalid RSA Key");
    const QString asym = QStringLiteral("Invalid Asymmetric Key");
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray::fromHex("310a0203008105")); }), rsa);
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray::fromHex("300a0403008105")); }), asym); // not INTEGER
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray::fromHex("300a02ff")); }), asym); // length too long
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray::fromHex("300502030081")); }), asym); // content cut short
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray::fromHex("3006020105")); }), asym); // exponent missing
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray()); }), asym);
    EXPECT_EQ(errorOf([] { RsaKey::parse(QByteArray::fromHex("3f")); }), asym);
}

TEST(KeyFile, SizeLimitIs4097Bytes)
{
    QTemporaryDir dir;
    const QByteArray key = keys().publicKey.serialize();
    // Bytes after the exponent are ignored, which lets the file reach the limit.
    QFile at(dir.filePath("limite.dat"));
    ASSERT_TRUE(at.open(QIODevice::WriteOnly));
    // Exactly 4097 bytes loads; the file one byte larger is refused below.
    at.write(key + QByteArray(4097 - key.size(), '\0'));
    at.close();
    EXPECT_EQ(RsaKey::load(at.fileName()).modulus, keys().publicKey.modulus);

    QFile over(dir.filePath("grande.dat"));
    ASSERT_TRUE(over.open(QIODevice::WriteOnly));
    over.write(key + QByteArray(4098 - key.size(), '\0'));
    over.close();
    EXPECT_EQ(errorOf([&] { RsaKey::load(over.fileName()); }), QStringLiteral("Invalid Asymmetric Key"));
    EXPECT_FALSE(errorOf([&] { RsaKey::load(dir.filePath("ausente.dat")); }).isEmpty());
}

TEST(KeyFile, GeneratedPairSavesAndWorks)
{
    QTemporaryDir dir;
    const RsaKeyPair pair = RsaKeyPair::generate();
    // Generated moduli are 16 bytes, the size of one cipher block.
    EXPECT_EQ(pair.publicKey.modulus.size(), 16);
    // save writes PublicKey.dat and PrivateKey.dat into the folder, and they are loaded back by
    // those names.
    pair.save(dir.path());
    const RsaKey pub = RsaKey::load(dir.filePath("PublicKey.dat"));
    const RsaKey priv = RsaKey::load(dir.filePath("PrivateKey.dat"));
    // A text with non-ASCII characters round trips through keys read back from disk.
    EXPECT_EQ(rsa::decrypt(rsa::encrypt("Habilitação", pub), priv), QByteArray("Habilitação"));
}
