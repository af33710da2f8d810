// A key pair from jxctl chaves gerar and from jx-keygen: a folder holding a key keeps it unless
// the user asks to replace it, and a replacement that fails half-way leaves the old pair.

#include "CtlRunner.h"

#include "envelope/RsaBlockCipher.h"
#include "envelope/RsaKey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace jxtest;

namespace {

// Runs the jx-keygen binary, waits up to 60 seconds, and maps an abnormal exit to status -1, so a
// crash can never pass for 0 or for the refusal code 2. Standard error is decoded as UTF-8 because
// the tests search it for Portuguese messages.
CtlRun keygen(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(KEYGEN_PATH), args);
    process.waitForFinished(60000);
    CtlRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Pairs a label for SCOPED_TRACE with a callable that runs one generator. This lets each test body
// run unchanged against both tools with the same folder and options.
struct KeyTool {
    const char* name;
    std::function<CtlRun(const QStringList&)> run;
};

const std::vector<KeyTool>& tools()
{
    // Built once. The jxctl entry prefixes "chaves gerar" so that both tools take the folder, and
    // then --substituir, in the same argument positions.
    static const std::vector<KeyTool> all {
        { "jxctl",
            [](const QStringList& args) {
                return jxctl(QStringList { "chaves", "gerar" } + args);
            } },
        { "jx-keygen", keygen },
    };
    return all;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields the marker "<ausente>" rather than empty bytes. A key
    // that vanished therefore never compares equal to the content saved earlier.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<ausente>");
}

QStringList entriesOf(const QString& folder)
{
    // Hidden entries are included and the list is sorted by name. Any extra file left in the
    // folder, even a hidden one, makes the comparison with a fixed expected list fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool pairWorks(const QString& folder)
{
    const jx::RsaKey publicKey = jx::RsaKey::load(folder + "/PublicKey.dat");
    const jx::RsaKey privateKey = jx::RsaKey::load(folder + "/PrivateKey.dat");
    // A round trip: text encrypted with the loaded public key must decrypt with the loaded private
    // key. It succeeds only if the two files hold halves of one pair.
    return jx::rsa::decrypt(jx::rsa::encrypt("Habilitação", publicKey), privateKey) == QByteArray("Habilitação");
}

} // namespace

TEST(KeyGeneration, AFolderHoldingAKeyKeepsItUnlessReplacing)
{
    for (const KeyTool& tool : tools()) {
        SCOPED_TRACE(tool.name);
        QTemporaryDir dir;
        const QString keys = dir.filePath("chaves");
        // ASSERT rather than EXPECT, because every later step compares against this first pair.
        ASSERT_EQ(tool.run({ keys }).status, 0);
        EXPECT_TRUE(pairWorks(keys));
        const QByteArray publicKey = contentOf(keys + "/PublicKey.dat");
        const QByteArray privateKey = contentOf(keys + "/PrivateKey.dat");

        const CtlRun again = tool.run({ keys });
        // Exit code 2 is the refusal, and both key files must keep their exact bytes.
        EXPECT_EQ(again.status, 2);
        EXPECT_TRUE(again.err.contains("já tem uma chave (PublicKey.dat ou PrivateKey.dat); nada foi gravado."))
            << again.err.toStdString();
        EXPECT_TRUE(again.err.contains("--substituir")) << again.err.toStdString();
        EXPECT_EQ(contentOf(keys + "/PublicKey.dat"), publicKey);
        EXPECT_EQ(contentOf(keys + "/PrivateKey.dat"), privateKey);

        // Either key alone is reason enough.
        ASSERT_TRUE(QFile::remove(keys + "/PublicKey.dat"));
        // With only PrivateKey.dat left, the run is still refused, and no new PublicKey.dat
        // appears beside it.
        EXPECT_EQ(tool.run({ keys }).status, 2);
        EXPECT_EQ(entriesOf(keys), QStringList { "PrivateKey.dat" });
        EXPECT_EQ(contentOf(keys + "/PrivateKey.dat"), privateKey);

        const CtlRun replaced = tool.run({ keys, "--substituir" });
        EXPECT_EQ(replaced.status, 0) << replaced.err.toStdString();
        EXPECT_EQ(entriesOf(keys), QStringList({ "PrivateKey.dat", "PublicKey.dat" }));
        // The private key differs from the one saved, so it was replaced rather than kept.
        // pairWorks then confirms that both new files belong together.
        EXPECT_NE(contentOf(keys + "/PrivateKey.dat"), privateKey);
        EXPECT_TRUE(pairWorks(keys));
    }
}

TEST(KeyGeneration, AReplacementThatFailsHalfWayLeavesTheOldKey)
{
    for (const KeyTool& tool : tools()) {
        SCOPED_TRACE(tool.name);
        QTemporaryDir dir;
        const QString keys = dir.filePath("chaves");
        ASSERT_EQ(tool.run({ keys }).status, 0);
        const QByteArray publicKey = contentOf(keys + "/PublicKey.dat");
        // The private key's name cannot be taken: the new public key must not stay either.
        ASSERT_TRUE(QFile::remove(keys + "/PrivateKey.dat"));
        // A directory with a child now sits at the private key's path, so writing that file fails
        // while the public key's path stays writable.
        ASSERT_TRUE(QDir(keys).mkpath("PrivateKey.dat/dentro"));

        const CtlRun run = tool.run({ keys, "--substituir" });
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains("Não foi possível gravar a chave")) << run.err.toStdString();
        // The old public key's bytes are still there, so a new public key written before the
        // failure must have been rolled back.
        EXPECT_EQ(contentOf(keys + "/PublicKey.dat"), publicKey);
        // The folder still holds only the two names, so no temporary file is left behind.
        EXPECT_EQ(entriesOf(keys), QStringList({ "PrivateKey.dat", "PublicKey.dat" }));
    }
}
