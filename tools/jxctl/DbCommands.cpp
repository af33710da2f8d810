/*
 * Implements jxctl's "banco" and "referencia" commands and two helpers they share, databaseOption
 * and openDatabase. database dispatches on its first argument: copiar and restaurar go to
 * copyOrRestore, criar makes a new database, and verificar prints "válido" or a reason with status
 * 1. reference opens the database through openDatabase, runs the query for a named reference table
 * and prints the rows as CSV. Both paths take --banco out of the arguments before counting them.
 * Misuse and a database held by another program are thrown as UsageError.
 */
#include "Cli.h"
#include "ConsolePrompts.h"

#include "Error.h"
#include "backup/DatabaseCopy.h"
#include "db/ReferenceData.h"
#include "db/Sqlite.h"
#include "db/TdtmDB.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace jxctl {

namespace {

// Quotes a field only if it holds a comma, a quote or a newline, and doubles any quotes inside.
// Example: a"b,c becomes "a""b,c".
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

const QString kDatabaseUsage = QStringLiteral(
    "banco criar|verificar CAMINHO | banco copiar --pasta PASTA [--banco CAMINHO] | banco restaurar COPIA [--banco "
    "CAMINHO]");

// The copy reads, and the restore writes, the file named: no connection of a running program to close.
int copyOrRestore(const QStringList& argsIn)
{
    QStringList args = argsIn;
    // --banco and its value are removed first, so requireCount sees only the action and its
    // positional arguments.
    const QString path = databaseOption(args);
    ConsolePrompts prompts;
    if (args[0] == QLatin1String("copiar")) {
        // Removing --pasta leaves just "copiar", which is why the count is 1.
        const QString folder = takeOption(args, QStringLiteral("--pasta"));
        if (folder.isEmpty())
            throw UsageError(QStringLiteral("Falta a opção --pasta. Uso: jxctl ") + kDatabaseUsage);
        requireCount(args, 1, kDatabaseUsage);
        // The copy's name comes from the current time. A false result from copyDatabase returns 2,
        // and success prints the copy's absolute path.
        const QString name = jx::dbcopy::copyName(QDateTime::currentDateTime());
        if (!jx::dbcopy::copyDatabase(prompts, path, folder, name))
            return 2;
        out(QDir::toNativeSeparators(QDir(folder).absoluteFilePath(name)));
        return 0;
    }
    // "restaurar" plus the copy's path makes two arguments.
    requireCount(args, 2, kDatabaseUsage);
    // Refused (or not readable) with the database untouched: 1; any other failure throws.
    if (!jx::dbcopy::restoreDatabase(prompts, path, args[1]))
        return 1;
    out(QStringLiteral("Banco de dados restaurado em %1; o anterior ficou em %2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(jx::dbcopy::safetyCopyFile(path))));
    return 0;
}

int database(const QStringList& args)
{
    const QString& usage = kDatabaseUsage;
    // Copy and restore are handled before requireCount because they take options and a different
    // argument count.
    if (!args.isEmpty() && (args[0] == QLatin1String("copiar") || args[0] == QLatin1String("restaurar")))
        return copyOrRestore(args);
    requireCount(args, 2, usage);
    const QString& path = args[1];
    if (args[0] == QLatin1String("criar")) {
        jx::db::createDatabase(path);
        out(QStringLiteral("Banco de dados criado em %1").arg(path));
        return 0;
    }
    if (args[0] == QLatin1String("verificar")) {
        // A missing file is a usage error, not a verdict of "invalid".
        if (!QFileInfo(path).isFile())
            throw UsageError(QStringLiteral("Arquivo não encontrado: %1").arg(path));
        // Read-only is reported with status 1 before any open is tried.
        if (jx::TdtmDB::isReadOnly(path)) {
            out(jx::TdtmDB::readOnlyText(path));
            return 1;
        }
        try {
            jx::db::Connection connection;
            jx::TdtmDB::openValidated(connection, path);
        } catch (const jx::db::DbError& e) {
            // Held by another program: not known to be invalid.
            if (e.isBusy())
                throw UsageError(jx::TdtmDB::inUseText(path).replace(QLatin1String("\r\n"), QLatin1String(" ")));
            out(jx::TdtmDB::invalidText(path));
            return 1;
        }
        out(QStringLiteral("válido"));
        return 0;
    }
    throw UsageError(QStringLiteral("Ação desconhecida: \"%1\". Uso: jxctl ").arg(args[0]) + usage);
}

int reference(const QStringList& argsIn)
{
    QStringList args = argsIn;
    const QString path = databaseOption(args);
    requireCount(args, 1, QStringLiteral("referencia TABELA [--banco CAMINHO]"));
    // Upper-casing makes the table name case-insensitive, while the error message echoes the name
    // as typed.
    const QString table = args[0].toUpper();
    if (!jx::db::referenceTables().contains(table))
        throw UsageError(QStringLiteral("Tabela de referência desconhecida: \"%1\". Tabelas: %2.")
                             .arg(args[0], jx::db::referenceTables().join(u' ')));
    jx::db::Connection connection;
    openDatabase(connection, path);
    jx::db::Statement statement = connection.prepare(jx::db::referenceQuery(table));
    QStringList header;
    for (const QString& name : statement.columnNames())
        header << csvField(name);
    // The header line is printed even when the table has no rows.
    out(header.join(u','));
    while (statement.step()) {
        QStringList fields;
        for (int c = 0; c < statement.columnCount(); ++c) {
            const QVariant v = statement.value(c);
            // Codes held as reals print as the integers they are.
            if (v.typeId() == QMetaType::Double && v.toDouble() == double(qint64(v.toDouble())))
                fields << QString::number(qint64(v.toDouble()));
            else
                fields << csvField(v.toString());
        }
        out(fields.join(u','));
    }
    return 0;
}

} // namespace

QString databaseOption(QStringList& args)
{
    // Without --banco, the database the program itself opens.
    return takeOption(args, QStringLiteral("--banco"), jx::TdtmDB::configuredDatabase(jx::programFolder::path()));
}

void openDatabase(jx::db::Connection& connection, const QString& path)
{
    // A missing file is reported as not found rather than as invalid.
    if (!QFileInfo(path).isFile())
        throw UsageError(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
    try {
        jx::TdtmDB::openValidated(connection, path);
    } catch (const jx::db::DbError& e) {
        const QString text = e.isBusy() ? jx::TdtmDB::inUseText(path) : jx::TdtmDB::invalidText(path);
        // CRLF in the message texts becomes spaces, so the error prints as one console line.
        throw UsageError(QString(text).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    }
}

std::vector<Command> dbCommands()
{
    // Each entry gives the command word, its usage text and its handler.
    return {
        { QStringLiteral("banco"), kDatabaseUsage, database },
        { QStringLiteral("referencia"), QStringLiteral("referencia TABELA [--banco CAMINHO]"), reference },
    };
}

} // namespace jxctl
