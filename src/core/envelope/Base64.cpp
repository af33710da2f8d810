/*
 * Encodes with Qt's Base64 and decodes with a strict decoder that throws Error on any character
 * outside the alphabet or malformed padding. The decoder strips the padding, checks the length,
 * then maps each character through a lookup table built at compile time.
 */
#include "envelope/Base64.h"

#include "Error.h"

#include <array>

namespace jx::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte maps to -1 except the 64 alphabet characters, which map to their 6-bit values.
constexpr std::array<int, 256> makeValues()
{
    std::array<int, 256> values {};
    for (int& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}
constexpr std::array<int, 256> kValues = makeValues();

[[noreturn]] void invalid()
{
    throw Error(QString::fromLatin1(kInvalidCharacterText));
}

} // namespace

QByteArray encode(const QByteArray& bytes)
{
    // Qt writes the same alphabet and padding; only the decoder has to keep the format's errors.
    return bytes.toBase64();
}

QByteArray decode(const QByteArray& text)
{
    qsizetype end = text.size();
    int padding = 0;
    // At most two '=' are stripped; a third stays in the text and fails as an invalid character.
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    // Padding only completes a final group of four.
    if (padding > 0 && text.size() % 4 != 0)
        invalid();
    // A lone final character holds only 6 bits, too few for a byte; for example, 5 characters
    // leaves 1.
    if (end % 4 == 1)
        invalid();

    QByteArray out;
    out.reserve(end / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const int v = kValues[static_cast<unsigned char>(text[i])];
        if (v < 0)
            invalid();
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        // Leftover bits are dropped: two characters give 12 bits, so one byte comes out and 4 bits
        // are discarded.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace jx::base64
