/*
 * Implements the "arquivo" and "chaves" command groups of jxctl. Each handler takes its options
 * out of the argument list first and then checks how many positional words are left. run
 * dispatches on the first word. "gerar" builds an envelope from a header filled from options and
 * from a data text file. Every other action names an existing file, resolves a key folder and a
 * ConsolePrompts instance, and calls one envelope or crypto routine. keysCommand writes a new key
 * pair to a folder, and fileCommands exports both handlers with their usage text as Command
 * entries.
 */
#include "Cli.h"
#include "ConsolePrompts.h"

#include "Error.h"
#include "envelope/DeliveryCrypto.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaKey.h"
#include "platform/ProgramFolder.h"
#include "text/DocumentChecks.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>

namespace jxctl {

namespace {

// Usage text shown by run and generate when arguments are wrong; it names every action run
// accepts.
const QString kFileUsage = QStringLiteral(
    "arquivo gerar SAIDA --dados ARQUIVO [--tipo-identificador T] [--identificador I] [--tipo-arquivo N] "
    "[--data DD/MM/AAAA]\n"
    "  jxctl arquivo carimbar|conferir|protocolo|verificador|dados ARQ\n"
    "  jxctl arquivo criptografar|descriptografar ARQ [--chaves PASTA]");

void requireFile(const QString& path)
{
    // Only existence is checked here; what the path holds is left to the routine that opens it.
    if (!QFile::exists(path))
        throw UsageError(QStringLiteral("Arquivo não encontrado: %1").arg(path));
}

// Text files given to jxctl may be UTF-8 or Latin-1; a valid UTF-8 reading wins.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A stateless decoder converts the whole buffer in one call, so hasError covers every byte.
    // For example, a lone 0xE9 byte (a Latin-1 "é") is invalid UTF-8 and makes the whole file read
    // as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

int generate(QStringList args)
{
    jx::TInfCabecalho header;
    // takeOption removes each option it finds, so only positional words are left for requireCount.
    // When the options are absent, the identifier type defaults to CNPJ and the file type to 6.
    header.tipo_identificador = takeOption(args, QStringLiteral("--tipo-identificador"), QStringLiteral("CNPJ"));
    header.identificador = takeOption(args, QStringLiteral("--identificador"));
    header.tipo_arquivo = takeOption(args, QStringLiteral("--tipo-arquivo"), QStringLiteral("6"));
    header.versao_programa_gerador = QStringLiteral("1.00.01");
    header.indicativo_substituicao = QStringLiteral("N");
    // The default date is written in the same DD/MM/AAAA form that dateIsValid checks and
    // fromString parses below.
    const QString dateText = takeOption(args, QStringLiteral("--data"), QDate::currentDate().toString("dd/MM/yyyy"));
    if (!jx::docs::dateIsValid(dateText))
        throw UsageError(QStringLiteral("Data inválida: \"%1\" (use DD/MM/AAAA).").arg(dateText));
    header.data_inicial = QDate::fromString(dateText, QStringLiteral("dd/MM/yyyy"));
    // The file covers a single day: the final date equals the initial one.
    header.data_final = header.data_inicial;
    const QString dataFile = takeOption(args, QStringLiteral("--dados"));
    if (dataFile.isEmpty())
        throw UsageError(QStringLiteral("Informe o arquivo de dados com --dados ARQUIVO."));
    // After the options are taken, one word must remain: the output path, read as args[0] below.
    requireCount(args, 1, kFileUsage);

    QString text = readText(dataFile);
    // CRLF is reduced to LF before splitting, and every line is rejoined with CRLF. LF-only and
    // CRLF inputs therefore give the same text: "a\nb\n" splits to ["a","b",""], the trailing
    // empty entry is dropped, and the result is "a\r\nb\r\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // Only the single empty entry left by a final newline is dropped; blank lines inside the file
    // are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString dataText;
    for (const QString& line : lines)
        dataText += line + QStringLiteral("\r\n");
    jx::xmlfile::GerarArquivoXML(args[0], header, dataText);
    return 0;
}

int run(const QStringList& argsIn)
{
    QStringList args = argsIn;
    if (args.isEmpty())
        throw UsageError(QStringLiteral("Faltam argumentos. Uso: jxctl ") + kFileUsage);
    // "gerar" parses its own options; every other action shares --chaves and exactly one existing
    // file.
    const QString action = args.takeFirst();
    if (action == QLatin1String("gerar"))
        return generate(args);

    const QString keys = takeOption(args, QStringLiteral("--chaves"), QString());
    requireCount(args, 1, kFileUsage);
    const QString file = args[0];
    requireFile(file);
    ConsolePrompts prompts;
    // Without --chaves, keys are looked for in the program's bin folder.
    const QString keysFolder = keys.isEmpty() ? jx::programFolder::binFolder() : keys;

    if (action == QLatin1String("carimbar"))
        return jx::xmlfile::GravarVerificador(file, prompts) ? 0 : 2;
    if (action == QLatin1String("conferir")) {
        const bool intact = jx::xmlfile::ConferirHash(file);
        out(intact ? QStringLiteral("íntegro") : QStringLiteral("alterado"));
        return intact ? 0 : 1;
    }
    if (action == QLatin1String("criptografar"))
        return jx::DeliveryCrypto(keysFolder, prompts).CriptografarArquivo(file) ? 0 : 2;
    if (action == QLatin1String("descriptografar")) {
        // The trimmed text of <dados> is the ciphertext; an empty result means the section holds
        // no encrypted text. The plaintext is only printed, never written back.
        const QString cipher = jx::xmlfile::RetornarDados(file).trimmed();
        if (cipher.isEmpty())
            throw UsageError(QStringLiteral("A seção <dados> de %1 não está criptografada.").arg(file));
        const QByteArray plain = jx::DeliveryCrypto(keysFolder, prompts).DescriptografarTexto(cipher.toLatin1());
        // DescriptografarTexto reports failure through the prompts rather than through its result,
        // so errorShown decides the exit code.
        if (prompts.errorShown())
            return 2;
        out(QString::fromLatin1(plain));
        return 0;
    }
    if (action == QLatin1String("protocolo")) {
        out(jx::xmlfile::RetornarProtocolo(file));
        return 0;
    }
    if (action == QLatin1String("verificador")) {
        out(jx::xmlfile::RetornarVerificador(file));
        return 0;
    }
    if (action == QLatin1String("dados")) {
        out(jx::xmlfile::RetornarDados(file));
        return 0;
    }
    // Reached only after requireFile, so a missing file is reported before an unknown action.
    throw UsageError(QStringLiteral("Ação desconhecida: \"%1\". Uso: jxctl ").arg(action) + kFileUsage);
}

const QString kKeysUsage = QStringLiteral("chaves gerar PASTA [--substituir]");

// A folder that holds a key keeps it unless --substituir: files encrypted with the old pair
// open with it only (exit 2, nothing written).
int keysCommand(const QStringList& argsIn)
{
    QStringList args = argsIn;
    // The flag is removed first, so it may appear anywhere among the arguments.
    const bool replace = takeFlag(args, QStringLiteral("--substituir"));
    if (args.value(0) != QLatin1String("gerar"))
        throw UsageError(QStringLiteral("Uso: jxctl ") + kKeysUsage);
    // args[0] is "gerar", so the folder is the single word after it.
    requireCount(args.mid(1), 1, kKeysUsage);
    const QString& folder = args[1];
    // Without --substituir an existing key is kept; with it, replace is also passed on to save.
    if (!replace && jx::RsaKeyPair::folderHoldsKeys(folder))
        throw UsageError(
            jx::RsaKeyPair::keysExistText(folder) + QStringLiteral(" Para substituí-la, use --substituir."));
    jx::RsaKeyPair::generate().save(folder, replace);
    out(QStringLiteral("Chaves gravadas em %1").arg(folder));
    return 0;
}

} // namespace

std::vector<Command> fileCommands()
{
    return {
        { QStringLiteral("arquivo"), kFileUsage, run },
        { QStringLiteral("chaves"), kKeysUsage, keysCommand },
    };
}

} // namespace jxctl
