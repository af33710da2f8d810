/*
 * Reads, checks, writes and generates the 128-bit RSA keys kept in the key files. A small
 * tag-and-length reader walks the file bytes and throws the asymmetric-key error on any overrun.
 * parse builds a key from a SEQUENCE of two INTEGERs kept least significant byte first, and load
 * adds the size check of requireUsable. generate draws primes with OpenSSL big numbers until the
 * modulus has exactly 128 bits and both stored numbers survive the format's leading-zero rule.
 * save stages both serialized keys as temporary files in the target folder, then renames them in
 * turn, putting the old public key back when the second rename fails.
 */
#include "envelope/RsaKey.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/bn.h>

#include <filesystem>
#include <memory>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace jx {

namespace {

// Every structural check in the reader ends here; [[noreturn]] lets byte() and the others go
// straight on to their return after a failed check.
[[noreturn]] void invalidAsymmetric()
{
    throw Error(QString::fromLatin1(kInvalidAsymmetricKeyText));
}

// A cursor over the file bytes. It holds a reference, so the array passed in must outlive the
// reader, as the local one in parse does. Each read checks the bytes left first, so a truncated
// file throws instead of reading past the end.
class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_data(data)
    {
    }

    unsigned char byte()
    {
        if (m_pos >= m_data.size())
            invalidAsymmetric();
        return static_cast<unsigned char>(m_data[m_pos++]);
    }

    // The low five bits are the tag number and the top three bits (class and constructed) are
    // dropped, so 0x30 reads as 16 and 0x02 as 2. The value 31 means the number follows in
    // base-128 bytes, with the high bit set on every byte but the last: 0x1F 0x81 0x00 gives (1 <<
    // 7) | 0 = 128.
    unsigned tag()
    {
        const unsigned char first = byte();
        unsigned number = first & 0x1F;
        if (number == 31) {
            number = 0;
            unsigned char next = 0;
            int count = 0;
            do {
                next = byte();
                if (++count > 4)
                    invalidAsymmetric(); // no tag of ours needs more than 28 bits
                number = (number << 7) | (next & 0x7F);
            } while (next & 0x80);
        }
        return number;
    }

    // Short form: a first byte below 0x80 is the length itself. Long form: 0x80 plus a count, then
    // count big-endian bytes, so 0x82 0x01 0x00 gives 256. A count of 0 (the indefinite form) or
    // above 4 is refused, and so is any length longer than what is left of the file.
    qsizetype length()
    {
        const unsigned char first = byte();
        qsizetype value = first;
        if (first >= 0x80) {
            const int count = first - 0x80;
            if (count == 0 || count > 4)
                invalidAsymmetric();
            value = 0;
            for (int i = 0; i < count; ++i)
                value = (value << 8) | byte();
        }
        if (value > left())
            invalidAsymmetric();
        return value;
    }

    QByteArray bytes(qsizetype count)
    {
        if (count > left())
            invalidAsymmetric();
        const QByteArray out = m_data.mid(m_pos, count);
        m_pos += count;
        return out;
    }

    qsizetype left() const { return m_data.size() - m_pos; }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// Requires tag 2 and returns the content bytes as stored, least significant first. A content of 00
// 9A becomes the single byte 9A; a one-byte content is never trimmed.
QByteArray readInteger(Reader& reader)
{
    if (reader.tag() != 2)
        invalidAsymmetric();
    QByteArray content = reader.bytes(reader.length());
    // The format's own rule: a leading 0x00 before a byte above 0x80 is not part of the number.
    if (content.size() >= 2 && content[0] == '\0' && static_cast<unsigned char>(content[1]) > 0x80)
        content.remove(0, 1);
    return content;
}

// An empty array also counts as zero, so a key with an empty modulus is rejected the same way as
// an all-zero one.
bool isZero(const QByteArray& number)
{
    for (const char c : number) {
        if (c != '\0')
            return false;
    }
    return true;
}

// The mirror of Reader::length. Below 128 the length is one byte. Otherwise its big-endian bytes
// follow 0x80 plus their count: 200 becomes 81 C8, and 300 becomes 82 01 2C.
QByteArray encodeLength(qsizetype length)
{
    if (length < 0x80)
        return QByteArray(1, char(length));
    QByteArray bytes;
    for (qsizetype v = length; v > 0; v >>= 8)
        bytes.prepend(char(v & 0xFF));
    return char(0x80 + bytes.size()) + bytes;
}

// Writes the bytes as they are, with no sign byte added. This is why generate throws away numbers
// that readInteger would trim when reading them back.
QByteArray encodeInteger(const QByteArray& littleEndian)
{
    return QByteArray(1, '\x02') + encodeLength(littleEndian.size()) + littleEndian;
}

// BN_clear_free wipes the number before freeing it, so the primes and the private exponent do not
// stay in freed memory.
struct BnDeleter {
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;
struct CtxDeleter {
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

// BN_num_bytes gives the minimal length, so there is no padding: zero gives an empty array, and
// 65537 gives 01 00 01.
QByteArray littleEndian(const BIGNUM* bn)
{
    QByteArray out(BN_num_bytes(bn), '\0');
    BN_bn2lebinpad(bn, reinterpret_cast<unsigned char*>(out.data()), int(out.size()));
    return out;
}

// A number whose encoding starts 0x00 followed by a byte above 0x80 would be read back
// wrongly by the format's rule; such keys are drawn again.
bool encodesSafely(const QByteArray& number)
{
    // A number of fewer than two bytes always passes.
    return !(number.size() >= 2 && number[0] == '\0' && static_cast<unsigned char>(number[1]) > 0x80);
}

} // namespace

// Only a wrong outer tag gets the "Invalid RSA Key" text. Every other structural fault, and a file
// over kMaxFileSize, gets the asymmetric-key text.
RsaKey RsaKey::parse(const QByteArray& fileBytes)
{
    if (fileBytes.size() > kMaxFileSize)
        invalidAsymmetric();
    Reader reader(fileBytes);
    if (reader.tag() != 16)
        throw Error(QString::fromLatin1(kInvalidRsaKeyText));
    // The SEQUENCE length is read only to step past it and to check that it fits the file. Bytes
    // after the exponent are not examined.
    reader.length();
    RsaKey key;
    key.modulus = readInteger(reader);
    key.exponent = readInteger(reader);
    // A zero exponent is not refused here; load catches it through requireUsable.
    if (isZero(key.modulus))
        invalidAsymmetric();
    return key;
}

RsaKey RsaKey::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(file.errorString() + QStringLiteral(": ") + path);
    // One byte past the limit is enough to know the file is too large.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    // parse alone accepts a modulus of any size. Only load insists that the key can serve the
    // 16-byte blocks.
    const RsaKey key = parse(bytes);
    key.requireUsable();
    return key;
}

// The bit count is 8 times the index of the top non-zero byte, plus that byte's bit length. A
// 16-byte modulus whose last byte is 0x80 gives 15*8 + 8 = 128. Trailing zero bytes are skipped,
// and an empty modulus gives 0.
int RsaKey::modulusBits() const
{
    // Least significant byte first: the top byte is the last non-zero one.
    for (qsizetype i = modulus.size() - 1; i >= 0; --i) {
        const auto byte = static_cast<unsigned char>(modulus[i]);
        if (byte != 0) {
            int bits = int(i) * 8;
            for (unsigned v = byte; v != 0; v >>= 1)
                ++bits;
            return bits;
        }
    }
    return 0;
}

void RsaKey::requireUsable() const
{
    // A 16-byte cipher block only round-trips under a modulus of exactly 128 bits; a
    // smaller one would lose data while reporting success.
    if (modulusBits() != kModulusBits || isZero(exponent))
        throw Error(QString::fromUtf8(kKeySizeText));
}

// A SEQUENCE tag 0x30, the body length, then both integers. A 16-byte modulus with exponent 01 00
// 01 gives a body of (2+16) + (2+3) = 23 bytes and a file of 25.
QByteArray RsaKey::serialize() const
{
    const QByteArray body = encodeInteger(modulus) + encodeInteger(exponent);
    return QByteArray(1, '\x30') + encodeLength(body.size()) + body;
}

// All big numbers are allocated up front. Each of up to 1000 attempts is skipped when a prime
// fails, when p equals q, when n is not exactly 128 bits, or when 65537 has no inverse modulo
// (p-1)(q-1). Both halves share n; the private one carries d.
RsaKeyPair RsaKeyPair::generate()
{
    std::unique_ptr<BN_CTX, CtxDeleter> ctx(BN_CTX_new());
    Bn p(BN_new()), q(BN_new()), n(BN_new()), e(BN_new()), d(BN_new()), phi(BN_new());
    Bn p1(BN_new()), q1(BN_new());
    if (!ctx || !p || !q || !n || !e || !d || !phi || !p1 || !q1)
        throw Error(QStringLiteral("Falha ao gerar o par de chaves."));
    BN_set_word(e.get(), 65537);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // 64-bit primes with their top two bits set give a modulus of exactly 128 bits.
        if (!BN_generate_prime_ex(p.get(), 64, 0, nullptr, nullptr, nullptr)
            || !BN_generate_prime_ex(q.get(), 64, 0, nullptr, nullptr, nullptr))
            continue;
        if (BN_cmp(p.get(), q.get()) == 0)
            continue;
        BN_mul(n.get(), p.get(), q.get(), ctx.get());
        BN_sub(p1.get(), p.get(), BN_value_one());
        BN_sub(q1.get(), q.get(), BN_value_one());
        BN_mul(phi.get(), p1.get(), q1.get(), ctx.get());
        if (BN_num_bits(n.get()) != 128 || !BN_mod_inverse(d.get(), e.get(), phi.get(), ctx.get()))
            continue;
        RsaKeyPair pair;
        pair.publicKey = { littleEndian(n.get()), littleEndian(e.get()) };
        pair.privateKey = { littleEndian(n.get()), littleEndian(d.get()) };
        // The public exponent 01 00 01 always passes this test, so in practice only n and d can
        // force another draw.
        if (encodesSafely(pair.publicKey.modulus) && encodesSafely(pair.privateKey.exponent))
            return pair;
    }
    throw Error(QStringLiteral("Falha ao gerar o par de chaves."));
}

namespace {

// A key written whole under a temporary name in the folder; removed unless handed on.
std::unique_ptr<QTemporaryFile> stagedKey(const QDir& folder, const char* name, const QByteArray& bytes)
{
    // The temporary file sits in the target folder, so the later rename never crosses file
    // systems. Until setAutoRemove(false) is called, destroying the returned pointer deletes the
    // file.
    auto file
        = std::make_unique<QTemporaryFile>(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".XXXXXX")));
    // The chain stops at the first failing step, and the error then reports that file's message.
    bool written = file->open() && file->write(bytes) == bytes.size() && file->flush();
    // A temporary file is the owner's alone; key files are read as files made the usual way are.
    written = written
        && file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
#ifdef Q_OS_UNIX
    // The rename must not put the name over blocks a power cut never wrote.
    written = written && ::fsync(file->handle()) == 0;
#endif
    if (!written)
        throw Error(
            QStringLiteral("Não foi possível gravar a chave %1: %2")
                .arg(QDir::toNativeSeparators(folder.filePath(QString::fromLatin1(name))), file->errorString()));
    file->close();
    return file;
}

// std::filesystem::rename replaces an existing target. The error_code overload reports failure
// instead of throwing. The reason text is set on success as well and is only read when the call
// failed.
bool moveOver(const QString& from, const QString& to, QString& reason)
{
    std::error_code ec;
    std::filesystem::rename(
        std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    reason = QString::fromLocal8Bit(ec.message());
    return !ec;
}

// exists() follows symlinks, so a dangling link would report false; isSymLink still counts it as
// taking the name.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool RsaKeyPair::folderHoldsKeys(const QString& folder)
{
    const QDir dir(folder);
    return occupied(dir.filePath(QString::fromLatin1(kPublicKeyFile)))
        || occupied(dir.filePath(QString::fromLatin1(kPrivateKeyFile)));
}

QString RsaKeyPair::keysExistText(const QString& folder)
{
    return QStringLiteral("A pasta %1 já tem uma chave (%2 ou %3); nada foi gravado. Os arquivos criptografados com a "
                          "chave atual só podem ser abertos com ela.")
        .arg(QDir::toNativeSeparators(folder), QString::fromLatin1(kPublicKeyFile),
            QString::fromLatin1(kPrivateKeyFile));
}

// The steps run in this order: refuse an existing pair, create the folder, stage both files, read
// the old public key, then rename public and private. A staging failure throws before any name
// changes, and the staged files are deleted with their owners.
void RsaKeyPair::save(const QString& folder, bool replace) const
{
    if (!replace && folderHoldsKeys(folder))
        throw Error(keysExistText(folder));
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folder);
    const QString publicPath = dir.filePath(QString::fromLatin1(kPublicKeyFile));
    const QString privatePath = dir.filePath(QString::fromLatin1(kPrivateKeyFile));
    const auto newPublic = stagedKey(dir, kPublicKeyFile, publicKey.serialize());
    const auto newPrivate = stagedKey(dir, kPrivateKeyFile, privateKey.serialize());

    // Two names cannot change in one step: the old public key is kept in memory, to be put
    // back when the private one cannot take its name.
    QFile oldPublicFile(publicPath);
    // A missing or unreadable old public key leaves hadPublic false, so the failure path below
    // removes the new public key instead of restoring an old one.
    const bool hadPublic = oldPublicFile.open(QIODevice::ReadOnly);
    const QByteArray oldPublic = hadPublic ? oldPublicFile.read(RsaKey::kMaxFileSize + 1) : QByteArray();
    oldPublicFile.close();
    QString reason;
    if (!moveOver(newPublic->fileName(), publicPath, reason))
        throw Error(
            QStringLiteral("Não foi possível gravar a chave %1: %2").arg(QDir::toNativeSeparators(publicPath), reason));
    // The staged file has already taken the key's name. Auto-removal is switched off so that
    // destroying the QTemporaryFile makes no attempt to delete it.
    newPublic->setAutoRemove(false);
    if (!moveOver(newPrivate->fileName(), privatePath, reason)) {
        if (hadPublic) {
            QString ignored;
            // The old public bytes are staged again as a new temporary file and renamed back. If
            // that restore fails it is ignored, and the private key's own error is thrown.
            const auto restored = stagedKey(dir, kPublicKeyFile, oldPublic);
            if (moveOver(restored->fileName(), publicPath, ignored))
                restored->setAutoRemove(false);
        } else {
            // With no old public key to restore, the new one is removed so that the folder does
            // not keep one half of the new pair.
            QFile::remove(publicPath);
        }
        throw Error(QStringLiteral("Não foi possível gravar a chave %1: %2")
                        .arg(QDir::toNativeSeparators(privatePath), reason));
    }
    newPrivate->setAutoRemove(false);
}

} // namespace jx
