/*
 * Checks the 128-bit Montgomery exponentiation engine against OpenSSL's BN_mod_exp on random odd
 * moduli of 1 to 16 bytes. It also checks which moduli create refuses. Values cross into and out
 * of the engine as 16-byte little-endian arrays, through fromLittleEndian and toLittleEndian.
 */
#include "envelope/Mont128.h"

#include <QRandomGenerator>

#include <openssl/bn.h>

#include <gtest/gtest.h>

using jx::rsa::Mont128;

namespace {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // bounded(256) yields 0 to 255, so every byte value can occur.
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The reference: OpenSSL's general modular exponentiation.
QByteArray reference(const QByteArray& base, const QByteArray& exponent, const QByteArray& modulus)
{
    auto le = [](const QByteArray& b) {
        // The bytes are read as little-endian, the same order Mont128 uses.
        return BN_lebin2bn(reinterpret_cast<const unsigned char*>(b.constData()), int(b.size()), nullptr);
    };
    BIGNUM *x = le(base), *e = le(exponent), *n = le(modulus), *r = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    BN_mod_exp(r, x, e, n, ctx);
    QByteArray out(16, '\0');
    // The result is padded to 16 little-endian bytes, so it compares directly with the 16 bytes
    // from toLittleEndian.
    BN_bn2lebinpad(r, reinterpret_cast<unsigned char*>(out.data()), 16);
    BN_free(x), BN_free(e), BN_free(n), BN_free(r), BN_CTX_free(ctx);
    return out;
}

} // namespace

TEST(Mont128, AgreesWithGeneralExponentiation)
{
    for (int round = 0; round < 400; ++round) {
        // Moduli of every length up to 16 bytes, odd, with the top byte sometimes all ones so
        // that the carry out of 128 bits is exercised.
        const int length = 1 + round % 16;
        QByteArray modulus = randomBytes(length);
        // The first byte is the lowest in little-endian order, so setting its low bit makes the
        // modulus odd.
        modulus[0] = char(modulus[0] | 1);
        if (round % 3 == 0)
            modulus[length - 1] = char(0xFF);
        // A one-byte modulus of 1 is skipped, since every residue is 0 for it.
        if (modulus == QByteArray(1, '\x01'))
            continue;
        // The exponent bytes 01 00 01 read the same in either byte order, so both sides see 65537.
        const QByteArray exponent = round % 2 ? QByteArray::fromHex("010001") : randomBytes(16);
        const auto engine = Mont128::create(modulus, exponent);
        ASSERT_TRUE(engine.has_value());
        // The 16-byte base may exceed a shorter modulus, and BN_mod_exp reduces it, so power must
        // give the reduced result too.
        const QByteArray base = randomBytes(16);
        unsigned char out[16];
        Mont128::toLittleEndian(
            engine->power(Mont128::fromLittleEndian(reinterpret_cast<const unsigned char*>(base.constData()), 16)),
            out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 16), reference(base, exponent, modulus))
            << "rodada " << round;
    }
}

TEST(Mont128, RefusesModuliItCannotServe)
{
    // A modulus of 2, being even, is refused. A zero modulus is refused, and so is a 17-byte one.
    // The value 3 followed by high zero bytes is accepted, so length is judged by value and not by
    // byte count.
    EXPECT_FALSE(Mont128::create(QByteArray::fromHex("02"), QByteArray::fromHex("03")).has_value());
    EXPECT_FALSE(Mont128::create(QByteArray::fromHex("0000"), QByteArray::fromHex("03")).has_value());
    EXPECT_FALSE(Mont128::create(QByteArray(17, '\x01'), QByteArray::fromHex("03")).has_value());
    EXPECT_TRUE(Mont128::create(QByteArray::fromHex("0300000000"), QByteArray::fromHex("03")).has_value());
}
