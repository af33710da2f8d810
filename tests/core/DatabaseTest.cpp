/*
 * Exercises the encrypted database layer and the TdtmDB module through Google Test cases, each
 * built on a throwaway program folder holding a fresh copy of one database created once per run.
 * Store cases open db::Connection directly to check the key, column limits, key growth,
 * transactions and index use. ReferenceWindow cases check the date-window query on reference
 * tables. LocateDatabase cases drive TdtmDB::locateDatabase with ScriptedPrompts, whose queued
 * expectations are checked afterwards with allMet. DatabaseModule cases build TdtmDB itself,
 * through moduleEnds when a refusal should end the program, to check messages, reconnection,
 * commit waiting and file locking between instances.
 */
#include "config/IniFile.h"
#include "db/ReferenceData.h"
#include "db/Schema.h"
#include "db/Sqlite.h"
#include "db/TdtmDB.h"
#include "platform/ScriptedPrompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "../support/TestFiles.h"

using namespace jx;
using namespace jxtest;

namespace {

// A program folder with a fresh database copy (built once per run).
class ProgramFolder {
public:
    ProgramFolder()
    {
        // The function-local static runs createDatabase only for the first ProgramFolder in the
        // process; later folders copy the same file, so every test starts from identical contents
        // without rebuilding it.
        static const QString shipped = [] {
            // Static so the generated file outlives the lambda and stays on disk until the process
            // exits; a plain local QTemporaryDir would delete it on return.
            static QTemporaryDir store;
            const QString path = store.filePath("JX.mdb");
            db::createDatabase(path);
            return path;
        }();
        // Banco must exist before the copy because QFile::copy does not create missing
        // directories; BIN is not made here, so tests that need an INI either create BIN
        // themselves or rely on locateDatabase to write it.
        QDir(m_dir.path()).mkpath("Banco");
        QFile::copy(shipped, databasePath());
    }
    QString path() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath("Banco/JX.mdb"); }
    // Holds the FILEPATH value under section BANCO; the file does not exist until a test or
    // locateDatabase creates it.
    QString ini() const { return m_dir.filePath("BIN/JX.INI"); }

private:
    // Owns the whole folder, so destroying the ProgramFolder removes the database and INI with it.
    QTemporaryDir m_dir;
};

// Counts calls to the module's termination hook, so a test can tell the program was ended exactly
// once.
struct Ended {
    int calls = 0;
    TerminationHook hook()
    {
        // Captures this, so the Ended must outlive any module holding the hook; in these tests
        // both live in the same scope.
        return [this] { ++calls; };
    }
};

// Builds the module and reports whether it ended the program.
bool moduleEnds(const QString& folder, ScriptedPrompts& prompts, Ended& ended)
{
    // If construction returns, the module accepted the folder; a ProgramEnd means it gave up, and
    // the result is true only if the hook was also called exactly once.
    try {
        TdtmDB module(folder, prompts, ended.hook());
        return false;
    } catch (const ProgramEnd&) {
        return ended.calls == 1;
    }
}

// Steps the statement until it has no more rows and collects column col of each as text; a
// count(*) query gives a one-element list such as {"0"}.
QStringList column(db::Connection& c, const QString& sql, int col = 0)
{
    db::Statement s = c.prepare(sql);
    QStringList out;
    while (s.step())
        out << s.text(col);
    return out;
}

} // namespace

TEST(Store, FileIsEncryptedAndNeedsTheKey)
{
    ProgramFolder folder;
    // An unencrypted SQLite file starts with this header, so its absence shows the stored bytes
    // are not plain SQLite.
    EXPECT_FALSE(contentOf(folder.databasePath()).startsWith("SQLite format 3"));
    db::Connection wrong;
    // A different key is expected to fail already at open, not later at the first query.
    EXPECT_THROW(wrong.open(folder.databasePath(), "outra-senha"), db::DbError);
    db::Connection right;
    right.open(folder.databasePath(), db::kDatabaseKey);
    EXPECT_EQ(column(right, "SELECT count(*) FROM SOLICITACAO_IE"), QStringList { "0" });
    EXPECT_EQ(column(right, "SELECT count(*) FROM PENDENCIAS"), QStringList { "0" });
    // User tables start empty while CNAEF arrives filled with the shipped reference rows.
    EXPECT_EQ(column(right, "SELECT count(*) FROM CNAEF"), QStringList { "2417" });
}

TEST(Store, TextSizesAreEnforcedAndKeysOnlyIncrease)
{
    ProgramFolder folder;
    db::Connection c;
    c.open(folder.databasePath(), db::kDatabaseKey);
    db::Statement ok = c.prepare("INSERT INTO COMUNICACAO (TELEFONE) VALUES (?)");
    // Ten characters pass and eleven are refused, so the test expects TELEFONE to be limited to
    // ten.
    ok.bind(1, QString(10, '1'));
    ok.run();
    const qint64 first = c.lastInsertId();
    db::Statement tooLong = c.prepare("INSERT INTO COMUNICACAO (TELEFONE) VALUES (?)");
    tooLong.bind(1, QString(11, '1'));
    EXPECT_THROW(tooLong.run(), db::DbError);
    // Accented letters count as one character each.
    db::Statement accents = c.prepare("INSERT INTO COMUNICACAO (EMAIL) VALUES (?)");
    // 0xE7 takes two bytes in UTF-8, so these 50 characters are 100 bytes; passing shows the EMAIL
    // limit counts the 50 characters.
    accents.bind(1, QString(50, QChar(0xE7)));
    accents.run();
    // The accented row got key first + 1; deleting it leaves that key as the highest one ever
    // used, the case where plain rowid reuse would hand it out again.
    c.exec(QStringLiteral("DELETE FROM COMUNICACAO WHERE ID_COMUNICACAO = %1").arg(c.lastInsertId()));
    db::Statement again = c.prepare("INSERT INTO COMUNICACAO (TELEFONE) VALUES ('1')");
    again.run();
    EXPECT_EQ(c.lastInsertId(), first + 2); // a deleted key is never handed out again
    // The test expects 70000 to be refused for TIPO_IDENTIFICACAO, so that column carries a bound
    // of its own besides the text lengths.
    db::Statement small = c.prepare("INSERT INTO SOLICITACAO_CONTAB (TIPO_IDENTIFICACAO) VALUES (70000)");
    EXPECT_THROW(small.run(), db::DbError);
}

TEST(Store, FlatTransactions)
{
    ProgramFolder folder;
    db::Connection c;
    c.open(folder.databasePath(), db::kDatabaseKey);
    c.begin();
    c.begin(); // does nothing
    c.exec("INSERT INTO COMUNICACAO (TELEFONE) VALUES ('1')");
    EXPECT_TRUE(c.inTransaction());
    // A single rollback undoes the insert and closes the transaction, so the second begin did not
    // open a nested level needing its own rollback.
    c.rollback();
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(column(c, "SELECT count(*) FROM COMUNICACAO"), QStringList { "0" });
}

TEST(ReferenceWindow, ExpiredRowsGoFutureRowsWithoutEndStay)
{
    ProgramFolder folder;
    db::Connection c;
    c.open(folder.databasePath(), db::kDatabaseKey);
    // Dates are computed from today so the window edges hold whenever the test runs: a row ending
    // yesterday is out, one ending today is still in.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    c.exec(QStringLiteral("INSERT INTO FUNCAO_RESPONSAVEL VALUES (901, 'ONTEM', '2000-01-01', '%1')").arg(yesterday));
    c.exec(QStringLiteral("INSERT INTO FUNCAO_RESPONSAVEL VALUES (902, 'HOJE', '2000-01-01', '%1')").arg(today));
    // A start far in the future with a NULL end is still expected in the list, so a start after
    // today does not exclude a row.
    c.exec("INSERT INTO FUNCAO_RESPONSAVEL VALUES (903, 'FUTURO', '2999-01-01', NULL)");
    // Column 1 is the name inserted second in each row, and the results are also expected in
    // ascending order of it.
    const QStringList rows = column(c, db::referenceQuery("FUNCAO_RESPONSAVEL"), 1);
    EXPECT_FALSE(rows.contains("ONTEM"));
    EXPECT_TRUE(rows.contains("HOJE"));
    EXPECT_TRUE(rows.contains("FUTURO"));
    EXPECT_TRUE(std::is_sorted(
        rows.begin(), rows.end(), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; }));
}

TEST(ReferenceWindow, ShippedDataKeepsItsOrderAndExpiries)
{
    ProgramFolder folder;
    db::Connection c;
    c.open(folder.databasePath(), db::kDatabaseKey);
    // The CNAE-F tree comes back in file order, not key order.
    QStringList ids;
    for (const QString& id : column(c, db::referenceQuery("CNAEF")))
        ids << QString::number(id.toDouble());
    ASSERT_GT(ids.size(), 2400);
    EXPECT_EQ(ids[0], "1");
    // 2001 directly after 1 shows the result is not in numeric key order.
    EXPECT_EQ(ids[1], "2001");
    EXPECT_FALSE(ids.contains("1133")); // expired subclass
    EXPECT_TRUE(ids.contains("1716")); // future start, no end
    // The first VINCULO row is expected to be the accented NÃO, so accented text comes back
    // intact.
    EXPECT_EQ(column(c, db::referenceQuery("VINCULO"), 1).first(), QStringLiteral("NÃO"));
}

TEST(LocateDatabase, FirstRunAtTheDefaultLocationCreatesTheIni)
{
    ProgramFolder folder;
    ScriptedPrompts prompts;
    // With no INI yet, the database at the default Banco location is taken without any prompt, and
    // the INI is written with that relative path and CRLF line ends.
    const QString path = TdtmDB::locateDatabase(folder.path(), prompts);
    EXPECT_EQ(path, folder.databasePath());
    EXPECT_EQ(contentOf(folder.ini()), QByteArray("[BANCO]\r\nFILEPATH = \"Banco/JX.mdb\"\r\n"));
    EXPECT_TRUE(prompts.allMet());
    // The second call reads the INI just written and returns the same path, still without
    // prompting.
    EXPECT_EQ(TdtmDB::locateDatabase(folder.path(), prompts), folder.databasePath());
}

TEST(LocateDatabase, MovedFileFallsBackToTheDefaultAndUpdatesTheIni)
{
    ProgramFolder folder;
    QDir().mkpath(folder.path() + "/BIN");
    // The INI names a path that does not exist; the default copy in Banco is found instead and the
    // stored value rewritten.
    ini::createFile(folder.ini(), "BANCO", "\"/lugar/antigo/JX.mdb\"");
    ScriptedPrompts prompts;
    EXPECT_EQ(TdtmDB::locateDatabase(folder.path(), prompts), folder.databasePath());
    EXPECT_EQ(ini::readValue(folder.ini(), "BANCO", "FILEPATH"), "Banco/JX.mdb");
    // After the rewrite the raw line has no spaces around the equals sign and keeps the quotes,
    // which readValue strips.
    EXPECT_TRUE(contentOf(folder.ini()).contains("FILEPATH=\"Banco/JX.mdb\""));
    EXPECT_TRUE(prompts.allMet());
}

TEST(LocateDatabase, ACopiedFolderReadsItsOwnDatabaseAndAPathElsewhereStaysWhole)
{
    ProgramFolder original;
    ScriptedPrompts prompts;
    // This first run writes BIN/JX.INI in the original folder, so the copy below carries an INI
    // with a relative path.
    ASSERT_EQ(TdtmDB::locateDatabase(original.path(), prompts), original.databasePath());
    // The whole folder copied elsewhere (another desk, a USB stick): its own Banco is read.
    QTemporaryDir desk;
    const QString copy = desk.filePath("JX");
    for (const char* sub : { "BIN", "Banco" }) {
        QDir().mkpath(copy + u'/' + QLatin1String(sub));
        const QString from = original.path() + u'/' + QLatin1String(sub);
        for (const QString& name : QDir(from).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from + u'/' + name, copy + u'/' + QLatin1String(sub) + u'/' + name));
    }
    // The stored relative path resolves against the copy's own folder, and the result uses native
    // separators.
    EXPECT_EQ(TdtmDB::locateDatabase(copy, prompts), QDir::toNativeSeparators(copy + "/Banco/JX.mdb"));
    // A relative path of another spelling hangs from the program folder too.
    ini::writeValue(copy + "/BIN/JX.INI", "BANCO", "FILEPATH", "\"./Banco/../Banco/JX.mdb\"");
    EXPECT_EQ(TdtmDB::locateDatabase(copy, prompts), QDir::toNativeSeparators(copy + "/Banco/JX.mdb"));
    // A database outside the program folder keeps its whole path.
    QTemporaryDir share;
    ASSERT_TRUE(QFile::copy(original.databasePath(), share.filePath("JX.mdb")));
    ini::writeValue(copy + "/BIN/JX.INI", "BANCO", "FILEPATH", u'"' + share.filePath("JX.mdb") + u'"');
    // An absolute path outside the program folder is returned as stored.
    EXPECT_EQ(TdtmDB::locateDatabase(copy, prompts), share.filePath("JX.mdb"));
    QFile::remove(share.filePath("JX.mdb"));
    // Gone: back to the folder's own, written relative again.
    EXPECT_EQ(TdtmDB::locateDatabase(copy, prompts), QDir::toNativeSeparators(copy + "/Banco/JX.mdb"));
    // After the fallback the INI holds the relative form again, not the copy's absolute path.
    EXPECT_EQ(ini::readValue(copy + "/BIN/JX.INI", "BANCO", "FILEPATH"), "Banco/JX.mdb");
    EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString();
}

TEST(LocateDatabase, FolderQuestionLoop)
{
    ProgramFolder folder;
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath("vazia");
    QDir(elsewhere.path()).mkpath("certa");
    // Moving the file under the name jx.MDB means the folder search is expected to accept it
    // whatever the case of its name.
    QFile::rename(folder.databasePath(), elsewhere.filePath("certa/jx.MDB"));
    QDir().mkpath(folder.path() + "/BIN");
    ini::createFile(folder.ini(), "BANCO", "\"/lugar/antigo/JX.mdb\"");

    ScriptedPrompts prompts;
    // The scripted dialogue: a not-found notice, a folder without the file, a yes that brings the
    // folder question back, a cancelled choice that also returns to it, and finally the folder
    // holding the file.
    prompts.expectInformation(TdtmDB::kNotFoundInfo)
        .expectFolder(TdtmDB::kFolderCaption, elsewhere.filePath("vazia"))
        .expectYesNo(TdtmDB::kNotInFolder, true)
        .expectFolder(TdtmDB::kFolderCaption, QString()) // cancelled: the question comes back
        .expectYesNo(TdtmDB::kNotInFolder, true)
        .expectFolder(TdtmDB::kFolderCaption, elsewhere.filePath("certa"));
    const QString path = TdtmDB::locateDatabase(folder.path(), prompts);
    EXPECT_EQ(path, elsewhere.filePath("certa/jx.MDB"));
    // A database found outside the program folder is stored in the INI as its full path.
    EXPECT_EQ(ini::readValue(folder.ini(), "BANCO", "FILEPATH"), path);
    EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString();
}

TEST(LocateDatabase, GivingUpEndsTheProgram)
{
    ProgramFolder folder;
    // With the file gone, both ways of giving up are tried: cancelling the folder question, and
    // answering no after picking a folder without the file.
    QFile::remove(folder.databasePath());
    {
        ScriptedPrompts prompts;
        prompts.expectInformation(TdtmDB::kNotFoundInfo)
            .expectFolder(TdtmDB::kFolderCaption, QString())
            .expectInformation(TdtmDB::kProgramEnds);
        Ended ended;
        EXPECT_TRUE(moduleEnds(folder.path(), prompts, ended));
        EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString();
    }
    {
        ScriptedPrompts prompts;
        prompts.expectInformation(TdtmDB::kNotFoundInfo)
            .expectFolder(TdtmDB::kFolderCaption, folder.path())
            .expectYesNo(TdtmDB::kNotInFolder, false)
            .expectInformation(TdtmDB::kProgramEnds);
        Ended ended;
        EXPECT_TRUE(moduleEnds(folder.path(), prompts, ended));
        EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString();
    }
    // Neither way of giving up leaves an INI behind.
    EXPECT_FALSE(QFile::exists(folder.ini()));
}

TEST(DatabaseModule, RefusedFilesEachGiveTheirMessage)
{
    // Each case spoils the fresh database in its own way and says whether the read-only message is
    // expected instead of the invalid-file one.
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
        bool readOnly;
    };
    const std::vector<Case> cases {
        { "senha errada",
            [](const QString& path) {
                QFile::remove(path);
                db::Connection c;
                // A new file under a different key, even one holding a table with the expected
                // name, must still be refused.
                c.open(path, "outra", true);
                c.exec("CREATE TABLE SOLICITACAO_IE (ID_SOLICITACAO INTEGER PRIMARY KEY)");
            },
            false },
        { "SQLite comum",
            [](const QString& path) {
                QFile::remove(path);
                sqlite3* plain = nullptr;
                // A plain SQLite file made through the C API with no key at all.
                sqlite3_open(path.toUtf8().constData(), &plain);
                sqlite3_exec(plain, "CREATE TABLE SOLICITACAO_IE (ID_SOLICITACAO INTEGER)", nullptr, nullptr, nullptr);
                sqlite3_close(plain);
            },
            false },
        { "sem SOLICITACAO_IE",
            [](const QString& path) {
                db::Connection c;
                c.open(path, db::kDatabaseKey);
                c.exec("DROP TABLE SOLICITACAO_IE");
            },
            false },
        { "sem a chave",
            [](const QString& path) {
                db::Connection c;
                c.open(path, db::kDatabaseKey);
                c.exec("DROP TABLE SOLICITACAO_IE");
                // The table exists by name but lacks the ID_SOLICITACAO column, which the module
                // is expected to notice.
                c.exec("CREATE TABLE SOLICITACAO_IE (CNPJ TEXT)");
            },
            false },
        { "texto qualquer", [](const QString& path) { writeFile(path, QByteArray(5000, 'x')); }, false },
        { "somente leitura",
            [](const QString& path) { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup); },
            true },
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        // The spoil acts on this iteration's own folder, so the cases cannot affect one another.
        c.spoil(folder.databasePath());
        ScriptedPrompts prompts;
        prompts.expectError(
            c.readOnly ? TdtmDB::readOnlyText(folder.databasePath()) : TdtmDB::invalidText(folder.databasePath()));
        Ended ended;
        EXPECT_TRUE(moduleEnds(folder.path(), prompts, ended)) << c.what;
        EXPECT_TRUE(prompts.allMet()) << c.what << ": " << prompts.failures().join('\n').toStdString();
    }
}

TEST(DatabaseModule, ReconnectsAfterTheConnectionWasClosed)
{
    ProgramFolder folder;
    ScriptedPrompts prompts;
    Ended ended;
    TdtmDB module(folder.path(), prompts, ended.hook());
    EXPECT_EQ(ended.calls, 0);
    // With the connection closed, beginTransaction is expected to reopen it rather than fail.
    module.closeConnection();
    module.beginTransaction();
    EXPECT_TRUE(module.inTransaction());
    module.rollbackTransaction();
    // The text is compared exactly, CRLF break included, because the cases above pass it to the
    // scripted prompts as the expected message.
    EXPECT_EQ(TdtmDB::readOnlyText("/x/JX.mdb"),
        QStringLiteral("O arquivo de Banco de Dados (/x/JX.mdb) está como 'Somente Leitura'\r\ne não poderá ser "
                       "usado. O Programa será finalizado."));
}

TEST(DatabaseModule, ACommitWaitsWhileAnotherConnectionReadsAndIsWrittenForPowerLoss)
{
    ProgramFolder folder;
    // AtPath builds the module for a known file, with no folder search and no prompts.
    TdtmDB module(TdtmDB::AtPath { folder.databasePath() });
    db::Connection& c = module.connection();
    // Delete journal mode with FULL synchronous is expected, so a commit is flushed to disk before
    // returning.
    EXPECT_EQ(column(c, "PRAGMA journal_mode"), QStringList { "delete" });
    EXPECT_EQ(column(c, "PRAGMA synchronous"), QStringList { "2" }); // FULL

    // Another program reads inside a transaction for a second: the commit waits for it.
    std::promise<void> reading;
    // The reader keeps a read transaction open for one second; the promise is fulfilled only after
    // it has read, so the commit below starts while its lock is held.
    std::thread reader([&] {
        db::Connection other;
        other.open(folder.databasePath(), db::kDatabaseKey);
        other.begin();
        column(other, "SELECT count(*) FROM ENDERECO");
        reading.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.commit();
    });
    reading.get_future().wait();
    module.beginTransaction();
    c.exec("INSERT INTO ENDERECO (CEP) VALUES ('70000123'), ('70000456'), ('70000789')");
    QElapsedTimer waited;
    waited.start();
    EXPECT_NO_THROW(module.commitTransaction());
    // At least 500 ms shows the commit waited for the reader's commit instead of failing as busy.
    EXPECT_GE(waited.elapsed(), 500);
    reader.join();
    db::Connection after;
    after.open(folder.databasePath(), db::kDatabaseKey);
    EXPECT_EQ(column(after, "SELECT CEP FROM ENDERECO ORDER BY ID_ENDERECO"),
        QStringList({ "70000123", "70000456", "70000789" }));
}

TEST(DatabaseModule, AFileAnotherProgramHoldsIsInUseNotForeign)
{
    ProgramFolder folder;
    const QString path = folder.databasePath();
    EXPECT_EQ(TdtmDB::inUseText("/x/JX.mdb"),
        QStringLiteral("O arquivo de Banco de Dados (/x/JX.mdb) está em uso por outro programa (outra cópia do JX, por "
                       "exemplo).\r\nFeche o outro programa e tente novamente."));
    // Opens with no prompts and reports "ocupado" for a busy error, the error message for any
    // other failure, or "aberto" on success.
    const auto headlessOpen = [&path] {
        try {
            TdtmDB module(TdtmDB::AtPath { path });
        } catch (const db::DbError& e) {
            return e.isBusy() ? QStringLiteral("ocupado") : e.message();
        }
        return QStringLiteral("aberto");
    };
    {
        // Another program writing holds the file past the wait.
        db::Connection other;
        other.open(path, db::kDatabaseKey);
        // The exclusive transaction stays in effect until other is destroyed at the end of this
        // block.
        other.exec("BEGIN EXCLUSIVE");
        ScriptedPrompts prompts;
        // The in-use text is followed by the program-ends line, joined with CRLF.
        prompts.expectError(TdtmDB::inUseText(path) + "\r\nO Programa será finalizado.");
        Ended ended;
        EXPECT_TRUE(moduleEnds(folder.path(), prompts, ended));
        EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString();
        EXPECT_EQ(headlessOpen(), "ocupado");
    }
    {
        // A restore replacing the file: refused at once.
        DatabaseFileLock restoring;
        ASSERT_EQ(restoring.acquire(path, DatabaseFileLock::Mode::Exclusive), DatabaseFileLock::Outcome::Held);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(headlessOpen(), "ocupado");
        // Under one second shows the open is refused at once, without the busy wait.
        EXPECT_LT(waited.elapsed(), 1000);
    }
    EXPECT_EQ(headlessOpen(), "aberto");
    // Program instances share the file; a restore cannot take it from them.
    TdtmDB first(TdtmDB::AtPath { path });
    TdtmDB second(TdtmDB::AtPath { path });
    DatabaseFileLock restoring;
    EXPECT_EQ(restoring.acquire(path, DatabaseFileLock::Mode::Exclusive), DatabaseFileLock::Outcome::InUse);
    first.closeConnection();
    EXPECT_EQ(restoring.acquire(path, DatabaseFileLock::Mode::Exclusive), DatabaseFileLock::Outcome::InUse);
    second.closeConnection();
    EXPECT_EQ(restoring.acquire(path, DatabaseFileLock::Mode::Exclusive), DatabaseFileLock::Outcome::Held);
}

TEST(Store, AProtocolIsFoundThroughItsIndexWhateverItsPadding)
{
    ProgramFolder folder;
    db::Connection c;
    c.open(folder.databasePath(), db::kDatabaseKey);
    // Values with trailing spaces and different zero padding; after RTRIM only the first equals
    // the searched number.
    for (const char* number : { "0000000000001    ", "00000000000000002", "0000000000003" })
        c.exec(QStringLiteral("INSERT INTO ENTREGAS (NUMEROPROTOCOLO) VALUES ('%1')").arg(QLatin1String(number)));
    // The two look-ups of the capture and of the delivery run, as they are written there.
    for (const char* select : { "SELECT * FROM ENTREGAS WHERE RTRIM(NUMEROPROTOCOLO) = RTRIM(:NUMERO)",
             "SELECT 1 FROM ENTREGAS WHERE RTRIM(NUMEROPROTOCOLO) = RTRIM(:NUMERO)" }) {
        // The last column of EXPLAIN QUERY PLAN describes each step; the index name must appear
        // there, so the RTRIM comparison is served by IX_ENTREGAS_PROTOCOLO.
        db::Statement plan = c.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(select));
        QString steps;
        while (plan.step())
            steps += plan.text(plan.columnCount() - 1) + u'\n';
        EXPECT_TRUE(steps.contains(QStringLiteral("IX_ENTREGAS_PROTOCOLO"))) << steps.toStdString();
        db::Statement find = c.prepare(QLatin1String(select));
        // Exactly one row is expected, the one stored with trailing spaces, since the other two
        // differ in padding or digits.
        find.bind(QStringLiteral(":NUMERO"), QStringLiteral("0000000000001"));
        EXPECT_TRUE(find.step());
        EXPECT_FALSE(find.step());
    }
}
