/*
 * Checks how an envelope file is sealed. The data section is RSA-encrypted, and the header gets an
 * upper-case hex SHA-1 verifier. The results are compared byte for byte with layouts written out
 * by hand. The helpers share one key pair across all tests, convert LF to CR LF, compute the
 * digest and cut out the text between two tags. stampedTwice is the reference for stamping: it
 * writes the pugixml tree once to take the digest, then writes it again with the verifier added.
 * stampedBytes and GravarVerificador, which write only once, must match it. Each case goes through
 * both the in-memory route and the file route.
 */
#include "Error.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaBlockCipher.h"
#include "envelope/RsaKey.h"
#include "envelope/XmlLibraryPass.h"
#include "platform/ScriptedPrompts.h"

#include <QTemporaryDir>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "../support/TestFiles.h"

using namespace jx;
using namespace jxtest;

namespace {

const RsaKeyPair& keys()
{
    // A function-local static builds the pair on first use, so every test in the run shares one
    // key instead of generating its own.
    static const RsaKeyPair pair = RsaKeyPair::generate();
    return pair;
}

QByteArray crLf(QByteArray text)
{
    // Every LF becomes CR LF. Text that already holds CR LF would come out with a doubled CR, so
    // callers pass LF-only text.
    return text.replace("\n", "\r\n");
}

QByteArray sha1Upper(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest sets length to the digest size, 20 bytes for SHA-1. toHex turns that into 40
    // characters, upper-cased to match the stored verifier.
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha1(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex().toUpper();
}

QByteArray between(const QByteArray& bytes, const char* open, const char* close)
{
    // The search for close starts after the open tag, so an earlier close tag is skipped. If open
    // is absent, indexOf gives -1 and from becomes strlen(open) - 1, so callers must pass text
    // that holds the open tag.
    const qsizetype from = bytes.indexOf(open) + qsizetype(strlen(open));
    return bytes.mid(from, bytes.indexOf(close, from) - from);
}

// Stamping the way the library pass defines it, written twice: the digest of the tree without
// a verifier, then the tree with it.
QByteArray stampedTwice(const QByteArray& content)
{
    pugi::xml_document document;
    // The content is parsed into the tree, and the serialisation below comes from that tree, not
    // from the input bytes.
    xmlpass::loadBytes(document, content);
    pugi::xml_node header = document.document_element().child("cabecalho");
    // The loop removes every verifier directly under the header, not just the first, so a header
    // stamped twice ends up with exactly one.
    while (pugi::xml_node old = header.child("verificador_integridade"))
        header.remove_child(old);
    // This first writing, which has no verifier, is the text the digest covers.
    const QByteArray digest = sha1Upper(xmlpass::bytesOf(document));
    // The verifier goes in as the header's last child, after any trailing text or CDATA node.
    header.append_child("verificador_integridade").text().set(digest.constData());
    return xmlpass::bytesOf(document);
}

} // namespace

TEST(EnvelopeSeal, SealedFileIsTheHandWrittenLayout)
{
    TInfCabecalho header;
    header.tipo_identificador = QStringLiteral("CNPJ");
    header.identificador = QStringLiteral("11222333000181");
    header.tipo_arquivo = QStringLiteral("6");
    header.versao_programa_gerador = QStringLiteral("1.00.01");
    header.data_inicial = header.data_final = QDate(2005, 3, 7);
    header.indicativo_substituicao = QStringLiteral("N");
    // The nested data text is passed with CR LF line ends and a non-ASCII name, so the test covers
    // both re-indentation and the file's encoding.
    const QByteArray plain = xmlfile::fileBytes(
        header, QStringLiteral("<socios>\r\n<socio><nome>JOÃO</nome></socio>\r\n</socios>\r\n"));
    const QByteArray sealed = xmlfile::sealedBytes(plain, keys().publicKey, QStringLiteral("f.xml"));

    const QByteArray cipher = between(sealed, "<dados>", "</dados>");
    // The decrypted section is written back by the library with nested indentation and CR LF
    // between lines, with no line end at the close. The non-ASCII letter appears as its single
    // ISO-8859-1 byte, matching the declared encoding.
    EXPECT_EQ(rsa::decrypt(cipher, keys().privateKey),
        crLf("<socios>\n      <socio>\n        <nome>JO\xC3O</nome>\n      </socio>\n    </socios>"));
    // The template holds two "@@" marks. The first, just before the closing header tag, is where
    // the verifier line goes. The second, inside dados, is where the cipher text goes. Dates are
    // written as dd/MM/yyyy, and empty elements keep separate open and close tags.
    const QByteArray unstamped = crLf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                      "<arquivo>\n"
                                      "  <cabecalho>\n"
                                      "    <tipo_identificador>CNPJ</tipo_identificador>\n"
                                      "    <identificador>11222333000181</identificador>\n"
                                      "    <tipo_arquivo>6</tipo_arquivo>\n"
                                      "    <versao_programa_gerador>1.00.01</versao_programa_gerador>\n"
                                      "    <periodo_referencia>\n"
                                      "      <data_inicial>07/03/2005</data_inicial>\n"
                                      "      <data_final>07/03/2005</data_final>\n"
                                      "    </periodo_referencia>\n"
                                      "    <substituicao>\n"
                                      "      <indicativo_substituicao>N</indicativo_substituicao>\n"
                                      "      <protocolo_substituicao></protocolo_substituicao>\n"
                                      "    </substituicao>\n"
                                      "    <protocolo>\n"
                                      "      <data></data>\n"
                                      "      <hora></hora>\n"
                                      "      <numero></numero>\n"
                                      "    </protocolo>\n"
                                      "    <complemento></complemento>\n"
                                      "@@  </cabecalho>\n"
                                      "  <dados>@@</dados>\n"
                                      "</arquivo>\n");
    QByteArray withoutVerifier = unstamped;
    // The longer mark is replaced first; replacing the bare "@@" first would hit both marks. This
    // gives the file as it stands without a verifier, cipher included.
    withoutVerifier.replace("@@  </cabecalho>", "  </cabecalho>").replace("@@", cipher);
    QByteArray expected = unstamped;
    // The expected verifier is the SHA-1 of the whole file without it, cipher text included. It is
    // written on its own line with a four-space indent, as the header's last child.
    expected.replace("@@  </cabecalho>",
                "    <verificador_integridade>" + sha1Upper(withoutVerifier)
                    + "</verificador_integridade>\r\n  </cabecalho>")
        .replace("@@", cipher);
    EXPECT_EQ(sealed, expected);

    // The file route writes the same layout, and what it writes checks.
    QTemporaryDir dir;
    const QString file = dir.filePath("f.xml");
    // writeFile comes from the test support files; the file is written here so the check below
    // reads it back from disk.
    ASSERT_TRUE(writeFile(file, sealed));
    // ConferirHash recomputes the digest from the file on disk and compares it with the stored
    // verifier.
    EXPECT_TRUE(xmlfile::ConferirHash(file));
}

TEST(EnvelopeSeal, OneWritingStampsAsTwoWould)
{
    // The comment's CDATA reproduces, character for character, a verifier line and the closing
    // header tag. The 40 zeros are the length of a hex SHA-1. The stamp must still be placed by
    // the tree, not by finding this text in the bytes.
    const QByteArray verifierLookAlike = "<complemento><![CDATA[\r\n    <verificador_integridade>"
        + QByteArray(40, '0') + "</verificador_integridade>\r\n  </cabecalho>]]></complemento>";
    const QByteArray cases[] = {
        // As generated, and stamped before (the old verifier goes).
        "<arquivo><cabecalho><a>1</a></cabecalho><dados><x>1</x></dados></arquivo>",
        "<arquivo><cabecalho><a>1</a><verificador_integridade>AB</verificador_integridade>"
        "<verificador_integridade>CD</verificador_integridade></cabecalho><dados>x</dados></arquivo>",
        // Text last in the header, or nothing but text, or nothing at all.
        "<arquivo><cabecalho><a>1</a>texto</cabecalho><dados>x</dados></arquivo>",
        "<arquivo><cabecalho>texto</cabecalho><dados>x</dados></arquivo>",
        "<arquivo><cabecalho><![CDATA[dado]]></cabecalho><dados>x</dados></arquivo>",
        "<arquivo><cabecalho></cabecalho><dados>x</dados></arquivo>",
        "<arquivo><cabecalho><verificador_integridade>AB</verificador_integridade></cabecalho></arquivo>",
        // The verifier's own line written elsewhere by the library.
        "<arquivo><cabecalho><a>1</a>" + verifierLookAlike + "</cabecalho></arquivo>",
        "<arquivo><cabecalho>" + verifierLookAlike + "</cabecalho></arquivo>",
        // A header further down, a look-alike header nested, attributes, a deeper verifier.
        "<arquivo><outro><cabecalho><a>1</a></cabecalho></outro><cabecalho t=\"1\"><b>2</b>"
        "<c><verificador_integridade>X</verificador_integridade></c></cabecalho></arquivo>",
    };
    for (const QByteArray& content : cases) {
        // Each case must come out exactly as the two-pass reference would write it. On failure the
        // case text is printed.
        EXPECT_EQ(xmlfile::stampedBytes(content, QStringLiteral("f.xml")), stampedTwice(content)) << content.constData();
        // The file route writes the same.
        QTemporaryDir dir;
        const QString file = dir.filePath("f.xml");
        ASSERT_TRUE(writeFile(file, content));
        // The prompts object is given no expectations.
        ScriptedPrompts prompts;
        ASSERT_TRUE(xmlfile::GravarVerificador(file, prompts));
        // contentOf reads back the file that GravarVerificador rewrote in place, and it must match
        // the in-memory reference.
        EXPECT_EQ(contentOf(file), stampedTwice(content)) << content.constData();
    }
    // A root with no cabecalho child makes stampedBytes throw. errorOf returns the message, which
    // names the file passed in.
    EXPECT_EQ(errorOf([] { xmlfile::stampedBytes("<arquivo><dados>x</dados></arquivo>", QStringLiteral("f.xml")); }),
        QStringLiteral("O arquivo f.xml não tem cabeçalho."));
}

TEST(EnvelopeSeal, DataSectionReadAsTheLinesGive)
{
    // Each pair is a file's content and the plain text expected inside its data section. Each
    // section is trimmed at both ends, and inner line indentation is kept. Text before the start
    // tag on the same line is kept. The line holding the end tag is dropped, including text before
    // that tag. A section whose only content is white space yields empty text.
    const std::pair<QByteArray, QByteArray> cases[] = {
        { "<arquivo>\r\n  <dados>\r\n    <a>1</a>\r\n    <b>2</b>\r\n  </dados>\r\n</arquivo>\r\n",
            "<a>1</a>\r\n    <b>2</b>" },
        // Other line ends become CR LF.
        { "<arquivo>\n<dados>\n<a>1</a>\n<b>2</b>\n</dados>\n</arquivo>\n", "<a>1</a>\r\n<b>2</b>" },
        { "<arquivo>\r<dados>\r<a>1</a>\r<b>2</b>\r</dados>\r</arquivo>\r", "<a>1</a>\r\n<b>2</b>" },
        { "<arquivo>\r\n<dados>\r\n<a>1</a>\n<b>2</b>\r\n</dados>\r\n</arquivo>\r\n", "<a>1</a>\r\n<b>2</b>" },
        { "<arquivo>\r\n<dados><a>1</a>\n<b>2</b>\r\n</dados>\r\n</arquivo>\r\n", "<a>1</a>\r\n<b>2</b>" },
        // What stands before the start tag is kept; what stands before the end tag is not.
        { "<arquivo>\r\n<x/> <dados>abc\r\n<d/>\r\nfim</dados>\r\n</arquivo>\r\n", "<x/> abc\r\n<d/>" },
        // A section on one line.
        { "<arquivo>\r\n  <dados>  texto </dados>\r\n</arquivo>\r\n", "texto" },
        { "<arquivo>\r\n<x/><dados>abc</dados>\r\n</arquivo>\r\n", "<x/>abc" },
        { "<arquivo>\r\n  <dados>\r\n  </dados>\r\n</arquivo>\r\n", "" },
    };
    for (const auto& [content, plain] : cases) {
        // encryptedBytes replaces the data section with cipher text. Decrypting it with the
        // private key must give the plain text of the pair.
        const QByteArray encrypted = xmlfile::encryptedBytes(content, keys().publicKey);
        const QByteArray cipher = between(encrypted, "<dados>", "</dados>");
        EXPECT_EQ(rsa::decrypt(cipher, keys().privateKey), plain) << content.constData();
        const qsizetype headerEnd = content.indexOf("<dados>");
        // Everything up to and including the last LF before the start tag is kept unchanged. For
        // the "<arquivo>\r..." case no LF exists, so the result is -1 + 1 = 0. That gives an empty
        // prefix, and the fallback then cuts at the last CR, giving "<arquivo>\r".
        QByteArray before = content.left(content.lastIndexOf('\n', headerEnd) + 1);
        if (before.isEmpty())
            before = content.left(content.lastIndexOf('\r', headerEnd) + 1);
        // Every line end is first reduced to LF, so that crLf expands each one exactly once.
        before.replace("\r\n", "\n").replace('\r', '\n');
        // Whatever follows the end tag in the input is replaced by the fixed closing lines shown
        // here.
        EXPECT_EQ(encrypted, crLf(before) + "<dados>" + cipher + "</dados>\r\n</arquivo>\r\n") << content.constData();
    }
    for (const QByteArray& unfinished :
        { QByteArray("<arquivo>\r\n<dados>\r\n<x>1</x>\r\n"), QByteArray("<arquivo>\n<dados>\n<x>1</x>\n"),
            QByteArray("<arquivo>\r\n</arquivo>\r\n") }) {
        // A section with no end tag, with either style of line end, and a file with no section at
        // all, each raise the same text.
        EXPECT_EQ(errorOf([&] { xmlfile::encryptedBytes(unfinished, keys().publicKey); }), xmlfile::kNoDataSectionText)
            << unfinished.constData();
    }
}
