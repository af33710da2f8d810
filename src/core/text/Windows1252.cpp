#include "text/Windows1252.h"

namespace jx::text {

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHighHalf[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
    0x203A, 0x0153, 0, 0x017E, 0x0178 };

} // namespace

QByteArray windows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        int byte = -1;
        for (int k = 0; k < 32 && byte < 0; ++k) {
            if (kHighHalf[k] == c || (kHighHalf[k] == 0 && c == 0x80 + k))
                byte = 0x80 + k;
        }
        if (byte >= 0) {
            out += static_cast<char>(byte);
            continue;
        }
        out += '?';
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t mapped = b >= 0x80 && b < 0xA0 ? kHighHalf[b - 0x80] : 0;
        // The five undefined bytes read as the control characters of the same value, as the
        // system's own conversion does, and are written back unchanged.
        out += QChar(mapped != 0 ? mapped : char16_t(b));
    }
    return out;
}

} // namespace jx::text
