/*
 * Wraps the envelope routines so that callers get a return value instead of an exception: each
 * call reads the private and public key files from the keys folder, passes the needed key to the
 * XML or RSA code, and shows any thrown jx::Error through the shared UserPrompts, which must
 * outlive this object.
 */
#include "envelope/DeliveryCrypto.h"

#include "Error.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaBlockCipher.h"
#include "envelope/RsaKey.h"
#include "platform/UserPrompts.h"

#include <QDir>

namespace jx {

namespace {

struct Keys {
    RsaKey privateKey;
    RsaKey publicKey;
};

// The private key first, then the public one, as the installed program always has.
Keys loadKeys(const QString& folder)
{
    Keys keys;
    keys.privateKey = RsaKey::load(QDir(folder).filePath(QString::fromLatin1(kPrivateKeyFile)));
    keys.publicKey = RsaKey::load(QDir(folder).filePath(QString::fromLatin1(kPublicKeyFile)));
    return keys;
}

} // namespace

DeliveryCrypto::DeliveryCrypto(const QString& keysFolder, UserPrompts& prompts)
    : m_keysFolder(keysFolder)
    , m_prompts(prompts)
{
}

bool DeliveryCrypto::CriptografarArquivo(const QString& file)
{
    try {
        // Both key files are read on every call even though only the public key is used here; an
        // Error from either load ends the call with false.
        const Keys keys = loadKeys(m_keysFolder);
        xmlfile::CriptografarDados(file, keys.publicKey);
        return true;
    } catch (const Error& e) {
        m_prompts.error(e.userText());
        return false;
    }
}

bool DeliveryCrypto::seal(QByteArray& bytes, const QString& file)
{
    try {
        const Keys keys = loadKeys(m_keysFolder);
        // The assignment is the last step, so an Error from loading or sealing leaves the caller's
        // bytes untouched.
        bytes = xmlfile::sealedBytes(bytes, keys.publicKey, file);
        return true;
    } catch (const Error& e) {
        m_prompts.error(e.userText());
        return false;
    }
}

QByteArray DeliveryCrypto::DescriptografarTexto(const QByteArray& cipherText)
{
    try {
        const Keys keys = loadKeys(m_keysFolder);
        return rsa::decrypt(cipherText, keys.privateKey);
    } catch (const Error& e) {
        m_prompts.error(e.userText());
        return {};
    }
}

} // namespace jx
