// velkor: the authority's transmitter, stood in. It takes delivery files, checks them as the
// authority would and writes a protocol into those it accepts; with --devolver it plays the
// authority returning a diskette. Test switches steer it by environment, since JX starts it
// with bare file paths.

#include "Invocation.h"
#include "ProtocolCounter.h"
#include "Receiver.h"
#include "Texts.h"

#include "Error.h"
#include "envelope/RsaKey.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& line)
{
    // Each line is flushed at once, so output reaches the caller in order even when stdout and
    // stderr are mixed.
    std::fputs((line + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

QString homeFolder(const QProcessEnvironment& environment)
{
    const QString home = environment.value(QStringLiteral("VELKOR_HOME"));
    // A VELKOR_HOME that is only whitespace counts as unset; otherwise it is made absolute.
    if (!home.trimmed().isEmpty())
        return QDir(home).absolutePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("velkor"));
}

velkor::Receiver::Twist twistAt(const velkor::Invocation& invocation, int position)
{
    using Twist = velkor::Receiver::Twist;
    // Each position gets one twist. When a position is listed under several, Remove wins, then
    // Refuse, then BreakVerifier, then BlankDateTime.
    if (invocation.remove.contains(position))
        return Twist::Remove;
    if (invocation.refuse.contains(position))
        return Twist::Refuse;
    if (invocation.breakVerifier.contains(position))
        return Twist::BreakVerifier;
    if (invocation.blankDateTime.contains(position))
        return Twist::BlankDateTime;
    return Twist::None;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    velkor::Invocation invocation;
    try {
        // A parse error prints the message and the usage and exits 2.
        invocation = velkor::Invocation::parse(app.arguments().mid(1), environment);
    } catch (const jx::Error& e) {
        print(stderr, QStringLiteral("velkor: ") + e.userText());
        print(stderr, velkor::texts::kUsage);
        return 2;
    }
    if (invocation.help) {
        print(stdout, velkor::texts::kUsage);
        return 0;
    }
    if (invocation.doNothing)
        return 0;

    QStringList files = invocation.files;
    std::optional<jx::RsaKey> privateKey;
    // With a return folder, a private key is loaded, which switches the receiver to the encrypted
    // route. The files named as arguments are replaced by the program files found in that folder.
    if (!invocation.returnFolder.isEmpty()) {
        if (!QFileInfo(invocation.returnFolder).isDir()) {
            print(stderr, QStringLiteral("velkor: ") + velkor::texts::kNoFolder.arg(invocation.returnFolder));
            return 2;
        }
        // Without an explicit keys folder, the bin folder derived from this executable's own
        // directory is used.
        const QString keys = invocation.keysFolder.isEmpty()
            ? jx::programFolder::binFolderOf(QCoreApplication::applicationDirPath())
            : invocation.keysFolder;
        try {
            privateKey = jx::RsaKey::load(QDir(keys).filePath(QString::fromLatin1(jx::kPrivateKeyFile)));
        } catch (const jx::Error& e) {
            print(stderr, QStringLiteral("velkor: chave privada em %1: %2").arg(keys, e.userText()));
            return 2;
        }
        files = velkor::Receiver::programFiles(invocation.returnFolder);
    }

    // The counter and the receiver share the same home folder, where the received copies also go.
    velkor::ProtocolCounter counter(homeFolder(environment));
    velkor::Receiver receiver(homeFolder(environment), counter, std::move(privateKey));
    receiver.numberPrefix = invocation.numberPrefix;
    // The moment is read as a date in its first ten characters and a time from index 11, the form
    // "DD/MM/AAAA hh:mm:ss".
    if (!invocation.moment.isEmpty()) {
        // In UTC, so that an hour the local clock skips is written as given.
        const QDateTime pinned(QDate::fromString(invocation.moment.left(10), QStringLiteral("dd/MM/yyyy")),
            QTime::fromString(invocation.moment.mid(11), QStringLiteral("hh:mm:ss")), Qt::UTC);
        receiver.now = [pinned] { return pinned; };
    }
    // Twist positions are 1-based, matching the files' order on the command line or in the folder
    // listing.
    for (int i = 0; i < files.size(); ++i)
        print(stdout, receiver.receive(files[i], twistAt(invocation, i + 1)));
    // Refused files do not change the exit code; it comes only from the invocation, 0 by default.
    return invocation.exitCode.value_or(0);
}
