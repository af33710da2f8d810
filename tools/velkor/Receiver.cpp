/*
 * Checks one delivery file and, when it is accepted, writes a protocol number, date and time into
 * its header and re-stamps its integrity verifier. receive runs the checks in order. The file must
 * exist and be regular and within the size bound, and its stored verifier must match. It must then
 * parse as an "arquivo" envelope with a protocol element and a data section, carry no protocol
 * number yet, and hold a filing in its data, plain or, when a private key was given, encrypted.
 * Every failure throws a Refusal, caught at the end of receive and turned into a refused line. An
 * accepted file is saved first as a copy in the received folder, then over the original.
 */
#include "Receiver.h"

#include "ProtocolCounter.h"
#include "Texts.h"

#include "Error.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaBlockCipher.h"
#include "envelope/Sha1.h"
#include "envelope/XmlLibraryPass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

namespace velkor {

namespace {

// The header element that stamp removes and then appends again with a fresh digest.
constexpr char kVerifierTag[] = "verificador_integridade";

// A refusal with its reason, thrown inside receive() only.
struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(const QString& reason, const QString& detail = {})
{
    // With a detail, the reason reads "reason: detail"; with none, it is the reason alone.
    throw Refusal { detail.isEmpty() ? reason : reason + QStringLiteral(": ") + detail };
}

bool isFilingRoot(const pugi::xml_node& node)
{
    const std::string_view name = node.name();
    // A filing is recognised only by its root element's name, one of these two.
    return name == "solicitacao" || name == "habilitacao";
}

pugi::xml_node firstElement(const pugi::xml_node& parent)
{
    // Text, comment and other non-element nodes are skipped, so surrounding whitespace does not
    // hide the filing. With no element at all a null node is returned, whose empty name
    // isFilingRoot rejects.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return child;
    }
    return {};
}

QByteArray boundedRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(texts::kUnreadable, file.errorString());
    // One byte past the bound tells a file that grew after it was measured.
    const QByteArray bytes = file.read(Receiver::kMaxFileSize + 1);
    if (bytes.size() > Receiver::kMaxFileSize)
        refuse(texts::kTooLarge);
    // A read that stopped on an error rather than at end of file is told apart here.
    if (file.error() != QFileDevice::NoError)
        refuse(texts::kUnreadable, file.errorString());
    return bytes;
}

void checkPlainSection(const pugi::xml_node& data)
{
    // Plain route: the first element inside <dados> must itself be a filing.
    if (!isFilingRoot(firstElement(data)))
        refuse(texts::kNotFiling);
}

// The diskette route keeps the section encrypted in the file; it is opened here only to see
// what it holds.
void checkEncryptedSection(const pugi::xml_node& data, const jx::RsaKey& privateKey)
{
    // An element child means the section is in plain form, which the encrypted route refuses.
    if (firstElement(data))
        refuse(texts::kNotEncrypted);
    // The ciphertext is the section's text, trimmed of surrounding whitespace.
    const QByteArray cipherText = QByteArray(data.text().get()).trimmed();
    if (cipherText.isEmpty())
        refuse(texts::kNotFiling);
    QByteArray plain;
    try {
        plain = jx::rsa::decrypt(cipherText, privateKey);
    } catch (const jx::Error& e) {
        refuse(texts::kUndecryptable, e.userText());
    }
    // The plaintext is the section's children: several top-level elements, hence a fragment.
    pugi::xml_document section;
    // The decrypted bytes are parsed as Latin-1.
    const pugi::xml_parse_result parsed = section.load_buffer(
        plain.constData(), size_t(plain.size()), pugi::parse_default | pugi::parse_fragment, pugi::encoding_latin1);
    if (!parsed || !isFilingRoot(firstElement(section)))
        refuse(texts::kNotFiling);
}

void setChildText(pugi::xml_node parent, const char* name, const QString& value)
{
    pugi::xml_node child = parent.child(name);
    // A missing child is appended at the end; an existing one keeps its position and only its text
    // changes.
    if (!child)
        child = parent.append_child(name);
    child.text().set(value.toUtf8().constData());
}

// As the program stamps: the digest of what the library writes for the tree without a
// verifier, appended as the last child of the header.
void stamp(pugi::xml_document& document)
{
    pugi::xml_node header = document.document_element().child("cabecalho");
    // Every verifier element is removed, not only the first, so the digest covers a tree with
    // none.
    while (pugi::xml_node old = header.child(kVerifierTag))
        header.remove_child(old);
    // Upper-case hex of the SHA-1 of the bytes the XML library writes for the document.
    const QString digest = jx::sha1::hexUpper(jx::xmlpass::bytesOf(document));
    header.append_child(kVerifierTag).text().set(digest.toLatin1().constData());
}

} // namespace

// The counter is held by reference and must outlive the receiver; the key, when present, selects
// the encrypted route.
Receiver::Receiver(const QString& homeFolder, ProtocolCounter& counter, std::optional<jx::RsaKey> privateKey)
    : m_home(homeFolder)
    , m_counter(counter)
    , m_privateKey(std::move(privateKey))
{
}

QString Receiver::receivedFolder() const
{
    return QDir(m_home).filePath(QStringLiteral("recebidos"));
}

// Names are matched case-insensitively at both ends, so "jx123.XML" is listed. Only plain files in
// the folder itself are considered, sorted by name.
QStringList Receiver::programFiles(const QString& folder)
{
    QStringList result;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(QLatin1String("JX"), Qt::CaseInsensitive)
            && name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            result << dir.filePath(name);
    }
    return result;
}

QString Receiver::receive(const QString& file, Twist twist)
{
    try {
        // Remove deletes the file and returns before any check is made.
        if (twist == Twist::Remove) {
            if (!QFile::remove(file))
                refuse(QStringLiteral("não foi possível remover o arquivo"));
            return texts::removed(file);
        }
        if (twist == Twist::Refuse)
            refuse(texts::kSimulatedRefusal);

        const QFileInfo info(file);
        if (!info.exists())
            refuse(texts::kMissing);
        if (!info.isFile())
            refuse(texts::kNotRegular);
        // A first size check from the file's metadata; boundedRead checks again against the bytes
        // actually read.
        if (info.size() > kMaxFileSize)
            refuse(texts::kTooLarge);
        try {
            // The verifier is checked before the file is parsed here; an error thrown by
            // ConferirHash is reported as invalid XML.
            if (!jx::xmlfile::ConferirHash(file))
                refuse(texts::kVerifierMismatch);
        } catch (const jx::Error&) {
            refuse(texts::kInvalidXml);
        }

        pugi::xml_document document;
        try {
            jx::xmlpass::loadBytes(document, boundedRead(file));
        } catch (const jx::Error&) {
            refuse(texts::kInvalidXml);
        }
        pugi::xml_node root = document.document_element();
        pugi::xml_node protocol = root.child("cabecalho").child("protocolo");
        pugi::xml_node data = root.child("dados");
        if (std::string_view(root.name()) != "arquivo" || !protocol || !data)
            refuse(texts::kNotEnvelope);
        // A file that already carries a protocol number is refused, so the same file is never
        // numbered twice.
        if (!QString::fromUtf8(protocol.child("numero").text().get()).trimmed().isEmpty())
            refuse(texts::kAlreadyProtocolled);
        if (m_privateKey)
            checkEncryptedSection(data, *m_privateKey);
        else
            checkPlainSection(data);

        QString number;
        try {
            // The number is the prefix plus the counter's next value for today's date from the
            // clock. now() is called again below for the written date and time.
            number = numberPrefix + m_counter.next(now().date());
        } catch (const jx::Error& e) {
            refuse(texts::kCounterFailed, e.userText());
        }
        const QDateTime at = now();
        // BlankDateTime writes empty date and time fields but still assigns a number.
        const bool blank = twist == Twist::BlankDateTime;
        const QString date = blank ? QString() : at.toString(QStringLiteral("dd/MM/yyyy"));
        const QString time = blank ? QString() : at.toString(QStringLiteral("hh:mm:ss"));
        setChildText(protocol, "data", date);
        setChildText(protocol, "hora", time);
        setChildText(protocol, "numero", number);
        // Stamping after the three fields are set makes the verifier cover them.
        stamp(document);

        // The copy first: a file that got its protocol always has its copy here.
        const QString copy = QDir(receivedFolder()).filePath(number + u'_' + info.fileName());
        try {
            if (!QDir().mkpath(receivedFolder()))
                throw jx::Error(QStringLiteral("pasta %1").arg(receivedFolder()));
            jx::xmlpass::save(document, copy);
            // BreakVerifier edits the header after stamping and after the copy is saved, so the
            // copy still checks while the original file no longer does.
            if (twist == Twist::BreakVerifier)
                setChildText(root.child("cabecalho"), "complemento", QStringLiteral("alterado depois do verificador"));
            jx::xmlpass::save(document, file);
        } catch (const jx::Error& e) {
            // If either write fails, the copy is removed; the refusal then reports the failure.
            QFile::remove(copy);
            refuse(texts::kWriteFailed, e.userText());
        }
        QString line = texts::accepted(file, number, date, time);
        if (twist == Twist::BreakVerifier)
            line += texts::kBrokenNote;
        return line;
    } catch (const Refusal& refusal) {
        // Every check above ends here as a refused line instead of an exception.
        return texts::refused(file, refusal.reason);
    }
}

} // namespace velkor
