// Regression tests for faults that deleted, overwrote or corrupted filings. Each works on
// several filings and acts on one that is neither the first nor the last.

#include "Error.h"
#include "data/RecordSetWriter.h"
#include "envelope/DeliveryCrypto.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaKey.h"
#include "platform/Files.h"
#include "text/Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <utime.h>

#include "../support/RequestFixture.h"

using namespace jx;
using namespace jxtest;
using Outcome = RequestLifecycle::Confirmation::Outcome;

namespace {

// Index 1 is the middle request each DataSafety test acts on. Rows on both sides show whether
// anything else was touched.
const QStringList kCnpjs { "11222333000181", "33344455000183", "44455566000183" };

// The helpers below read the database through their own connection. Their checks therefore see
// what is stored in the file, not what the record sets hold in memory.
class DataSafety : public RequestFixture {
protected:
    // Three saved requests, each with its own establishment address (the street names it).
    void createThree()
    {
        // An ASSERT inside this void helper returns only from the helper. The calling test then
        // goes on with fewer requests than kCnpjs.
        for (const QString& cnpj : kCnpjs) {
            ASSERT_EQ(create(cnpj).outcome, Outcome::Opened);
            typeAddress(*m_jx->cdsSolicIEEndEstab);
            // This overwrites the typed street with "RUA " plus the CNPJ. street() can then tell
            // whose address a row is, as in "RUA 33344455000183" for the middle request.
            m_jx->cdsSolicIEEndEstab->setValue("LOGRADOURO", "RUA " + cnpj);
            ASSERT_TRUE(save().saved);
        }
    }

    // Makes the request with that CNPJ current. A failed locate stops only this helper.
    void moveTo(const QString& cnpj) { ASSERT_TRUE(m_jx->cdsSolicitacaoIE->locate("CNPJ", cnpj)); }

    QString text(const QString& sql)
    {
        // Each call opens a fresh connection with the database key.
        db::Connection c;
        c.open(m_folder.databasePath(), db::kDatabaseKey);
        db::Statement s = c.prepare(sql);
        // Gives a null QString when the query yields no row, and otherwise the first column of the
        // first row.
        return s.step() ? s.text(0) : QString();
    }

    QString street(const QString& cnpj)
    {
        // Follows the request's establishment-address key to its ENDERECO row. The CNPJ is pasted
        // into the SQL with arg, which is enough for the digit-only constants used here.
        return text(QStringLiteral("SELECT E.LOGRADOURO FROM SOLICITACAO_IE S JOIN ENDERECO E "
                                   "ON E.ID_ENDERECO = S.ID_ENDERECO_ESTABELECIMENTO WHERE S.CNPJ = '%1'")
                        .arg(cnpj));
    }

    // Joins the prompt failures with newlines so a failed check shows what went wrong with the
    // scripted prompts.
    void expectPromptsMet() { EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString(); }
};

} // namespace

TEST_F(DataSafety, DeletingTheMiddleRequestDeletesOnlyIt)
{
    createThree();
    moveTo(kCnpjs[1]);
    // Pending edits on the set moved the cursor to the first row before the delete.
    m_jx->cdsSolicitacaoIE->setValue("NOME_FANTASIA", "NAO SALVO");
    // Scripts a yes answer to the delete question. expectPromptsMet then shows that the question
    // was really asked.
    m_prompts.expectYesNo(RequestLifecycle::kDeleteQuestion, true);
    ASSERT_TRUE(m_life->deleteCurrent());
    expectPromptsMet();
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE"), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SOLICITACAO_IE WHERE CNPJ = '%1'").arg(kCnpjs[1])), 0);
    EXPECT_EQ(street(kCnpjs[0]), "RUA " + kCnpjs[0]);
    EXPECT_EQ(street(kCnpjs[2]), "RUA " + kCnpjs[2]);
    // Three addresses existed after createThree. The deleted request's establishment address goes
    // with it, leaving two.
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 2); // nothing orphaned
    // The record set drops the row too, not only the table.
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->count(), 2);
}

TEST_F(DataSafety, EditarOnAnExistingCnpjStoresNoCopyOfTheEstablishment)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    ASSERT_TRUE(save().saved); // leaves the establishment shown as correspondence, unsaved
    // Having the correspondence set in Insert state is the precondition here. The next create must
    // not carry that unsaved row into the request it opens.
    ASSERT_EQ(m_jx->cdsSolicIEEndCorresp->state(), RecordSet::State::Insert);
    ASSERT_EQ(create(kCnpjs[1]).outcome, Outcome::Opened);
    // An empty CEP shows the correspondence set starts clean rather than holding the establishment
    // data left over from before.
    EXPECT_TRUE(m_jx->cdsSolicIEEndCorresp->text("CEP").isEmpty());
    ASSERT_TRUE(save().saved);
    // ENDERECO still holds only the three establishment addresses from createThree.
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE WHERE ID_ENDERECO_CORRESPONDECIA IS NOT NULL"), 0);
    expectPromptsMet();
}

TEST_F(DataSafety, ARefusedNewRequestStopsAndTouchesNoOtherRequest)
{
    createThree();
    moveTo(kCnpjs[1]);
    // Each request's id, CNPJ and status are concatenated into one string. Comparing it at the end
    // shows that neither refused create altered any row.
    const QString before = text("SELECT group_concat(ID_SOLICITACAO || CNPJ || STATUS, ';') FROM SOLICITACAO_IE");

    // Another program holds the write lock.
    db::Connection other;
    other.open(m_folder.databasePath(), db::kDatabaseKey);
    // BEGIN IMMEDIATE takes SQLite's write lock on this second connection, so the program's own
    // writes fail while it is held.
    other.exec("BEGIN IMMEDIATE");
    // Each expected message is registered before the call that should show it.
    m_prompts.expectMessage("O banco de dados está bloqueado por outro processo.");
    const auto locked = create("55566677000183");
    EXPECT_EQ(locked.outcome, Outcome::Refused);
    // The lock is released before the next case so that case fails only on query_only.
    other.rollback();

    // The database file refuses writing.
    m_db->connection().exec("PRAGMA query_only = ON");
    m_prompts.expectMessage("O banco de dados não aceita gravação (somente leitura).");
    EXPECT_EQ(create("55566677000183").outcome, Outcome::Refused);
    m_db->connection().exec("PRAGMA query_only = OFF");

    expectPromptsMet();
    // No transaction is left behind by the refused creates.
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->text("CNPJ"), kCnpjs[1]); // still on the row the user chose
    // The set is in Browse with no pending changes, so a later save has nothing stray to write.
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->state(), RecordSet::State::Browse);
    EXPECT_FALSE(m_jx->cdsSolicitacaoIE->hasPending());
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->count(), 3);
    EXPECT_EQ(text("SELECT group_concat(ID_SOLICITACAO || CNPJ || STATUS, ';') FROM SOLICITACAO_IE"), before);
    // Nothing left in editing that a save could write over another request.
    for (const QString& cnpj : kCnpjs)
        EXPECT_EQ(street(cnpj), "RUA " + cnpj);
}

TEST_F(DataSafety, ASaveRefusedByTheDatabaseCommitsNothing)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    m_jx->cdsSolicitacaoIEComun->setValue("TELEFONE", "6133334444");
    m_jx->cdsSolicIEEndEstab->setValue("LOGRADOURO", "NOVA");
    // Both sets were edited before writes were refused, so the save has two tables to write.
    m_db->connection().exec("PRAGMA query_only = ON");
    m_prompts.expectMessage("O banco de dados não aceita gravação (somente leitura).");
    EXPECT_FALSE(save().saved);
    expectPromptsMet();
    // The refused save must not end the operation.
    EXPECT_EQ(m_ended, 0);
    EXPECT_TRUE(m_db->inTransaction()); // the form stays open with its operation
    m_db->connection().exec("PRAGMA query_only = OFF");
    // No COMUNICACAO row and an unchanged street show that neither of the two edits reached the
    // file.
    EXPECT_EQ(count("SELECT count(*) FROM COMUNICACAO"), 0);
    EXPECT_EQ(street(kCnpjs[1]), "RUA " + kCnpjs[1]);
    // Once the database accepts writing again the same save goes through.
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(street(kCnpjs[1]), "NOVA");
    EXPECT_EQ(count("SELECT count(*) FROM COMUNICACAO"), 1);
}

TEST_F(DataSafety, ANewRequestsDetailsBelongToItsNewKey)
{
    createThree();
    moveTo(kCnpjs[1]);
    ASSERT_EQ(create("55566677000183").outcome, Outcome::Opened);
    // The new request already has its key before it is saved. Detail rows can therefore point at
    // it.
    const QVariant id = m_jx->cdsSolicitacaoIE->value("ID_SOLICITACAO");
    ASSERT_FALSE(id.isNull());
    RecordSet& linked = *m_jx->cdsCNPJ_Estab_Vinc;
    // The two values are the first eight digits of the first and third CNPJs.
    for (const char* nucleo : { "11222333", "44455566" }) {
        linked.append();
        linked.setValue("ID_SOLICITACAO", id);
        linked.setValue("CNPJ_NUCLEO", nucleo);
        linked.post();
    }
    // Writes the linked rows before the request itself is saved.
    ASSERT_TRUE(m_jx->apply(linked, 0, false));
    // Reopening reads the rows back from the database. A count of two shows they were stored under
    // the new key.
    m_jx->openSet(linked);
    EXPECT_EQ(linked.count(), 2); // the list reads the new request's rows
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    ASSERT_TRUE(save().saved);
    // Deleting the new request must also remove its linked rows. The request count then returns to
    // the three from createThree.
    m_prompts.expectYesNo(RequestLifecycle::kDeleteQuestion, true);
    ASSERT_TRUE(m_life->deleteCurrent());
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_CNPJ_VINCULADO"), 0); // nothing orphaned
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE"), 3);
    expectPromptsMet();
}

TEST_F(DataSafety, ARefusedDeletionIsStillOwedByTheNextSave)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    m_jx->cdsSolicitacaoIEComun->setValue("TELEFONE", "6133334444");
    // A saved telephone gives a COMUNICACAO row that the next edit can remove.
    ASSERT_TRUE(save().saved);
    ASSERT_EQ(count("SELECT count(*) FROM COMUNICACAO"), 1);
    m_life->beginEdit();
    // Clearing the telephone leaves the next save owing the deletion of that row.
    m_jx->cdsSolicitacaoIEComun->setValue("TELEFONE", QVariant());
    m_db->connection().exec("PRAGMA query_only = ON");
    m_prompts.expectMessage("O banco de dados não aceita gravação (somente leitura).");
    // The refused save must keep the deletion pending rather than count it as done.
    EXPECT_FALSE(save().saved);
    m_db->connection().exec("PRAGMA query_only = OFF");
    // The save after writes are allowed again performs the owed deletion. The row is gone and no
    // request points at it.
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM COMUNICACAO"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE WHERE ID_COMUNICACAO_EMPRESA IS NOT NULL"), 0);

    // A refused "(limpar endereço)" leaves the address where it was.
    m_life->beginEdit();
    // typeAddress fills in the CEP that is checked below after the refused clearing.
    typeAddress(*m_jx->cdsSolicIEEndCorresp);
    ASSERT_TRUE(save().saved);
    m_life->beginEdit();
    m_db->connection().exec("PRAGMA query_only = ON");
    m_prompts.expectMessage("O banco de dados não aceita gravação (somente leitura).");
    // The clearing runs while writes are refused. Its message is expected, and the address stays
    // in the set.
    m_life->addresses().LimparEndCorrespondencia();
    m_db->connection().exec("PRAGMA query_only = OFF");
    EXPECT_EQ(m_jx->cdsSolicIEEndCorresp->text("CEP"), "70000123");
    ASSERT_TRUE(save().saved);
    // The request is still joined to exactly one correspondence address.
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE S JOIN ENDERECO E ON "
                    "E.ID_ENDERECO = S.ID_ENDERECO_CORRESPONDECIA"),
        1);
    expectPromptsMet();
}

TEST_F(DataSafety, ARefusedValueIsNoConflictAndDoesNotEndTheProgram)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    // Too long for its 10-character column; only the database knows.
    m_jx->cdsSolicitacaoIEComun->setValue("TELEFONE", "61333344445");
    // The message names the field and its limit.
    m_prompts.expectMessage("Valor recusado: TELEFONE com mais de 10 caracteres");
    EXPECT_FALSE(save().saved);
    expectPromptsMet();
    EXPECT_EQ(m_ended, 0);
    // The refused value stays pending so the user can correct it and save again.
    EXPECT_TRUE(m_jx->cdsSolicitacaoIEComun->hasPending());
    m_jx->cdsSolicitacaoIEComun->setValue("TELEFONE", "6133334444");
    ASSERT_TRUE(save().saved);
    // There is only one COMUNICACAO row at this point, so the first row text() reads is the saved
    // one.
    EXPECT_EQ(text("SELECT TELEFONE FROM COMUNICACAO"), "6133334444");
}

TEST_F(DataSafety, ClearingTheCorrespondenceAddressDropsTheLink)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    typeAddress(*m_jx->cdsSolicIEEndCorresp);
    ASSERT_TRUE(save().saved);
    // Before clearing, exactly one request has a correspondence link.
    ASSERT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE WHERE ID_ENDERECO_CORRESPONDECIA IS NOT NULL"), 1);
    m_life->beginEdit();
    m_life->addresses().LimparEndCorrespondencia();
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE WHERE ID_ENDERECO_CORRESPONDECIA IS NOT NULL"), 0);
    // Three establishment addresses plus one correspondence address made four. Back at three, the
    // cleared address row itself is gone, not only the link.
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 3);
    expectPromptsMet();
}

TEST_F(DataSafety, MoneyIsStoredInTenThousandths)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    r.setValue("RECEITA_BRUTA", "5000");
    // "5000" is 5000 × 10000, which is 50000000.
    EXPECT_EQ(r.value("RECEITA_BRUTA").toLongLong(), 50000000);
    r.setValue("RECEITA_BRUTA", "1.500,25");
    // With ',' as the decimal mark, "1.500,25" is 1500.25, and 1500.25 × 10000 is 15002500.
    EXPECT_EQ(r.value("RECEITA_BRUTA").toLongLong(), 15002500);
    // Unparsable text is refused with the field's name and the value stays.
    try {
        r.setValue("RECEITA_BRUTA", "1.50,0");
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        // The error names the field by its label, not by its column name.
        EXPECT_EQ(e.userText(), QStringLiteral("Valor inválido para o campo \"Limite Receita Bruta Anual Prevista\": "
                                               "\"1.50,0\"."));
    }
    EXPECT_EQ(r.value("RECEITA_BRUTA").toLongLong(), 15002500);
    EXPECT_THROW(r.setValue("LOCALIZACAO", "12a"), Error);
    // A refused integer keeps the value the field already had, 1.
    EXPECT_EQ(r.value("LOCALIZACAO").toInt(), 1);
    ASSERT_TRUE(save().saved);
    // count() returns the first column as a number. Here it reads the stored money value.
    EXPECT_EQ(count(QStringLiteral("SELECT RECEITA_BRUTA FROM SOLICITACAO_IE WHERE CNPJ = '%1'").arg(kCnpjs[1])),
        15002500);
    // 15002500 / 10000 is 1500.25. The third argument decides whether a value under one gets its
    // leading zero: false gives ",50" and true gives "0,50".
    EXPECT_EQ(money::format(15002500, 2, false), "1500,25");
    EXPECT_EQ(money::format(5000, 2, false), ",50");
    EXPECT_EQ(money::format(5000, 2, true), "0,50");
    // general() drops trailing zeros. 12345000 becomes 1234.5, and 12340000 becomes "1234" with no
    // comma at all.
    EXPECT_EQ(money::general(12345000), "1234,5");
    EXPECT_EQ(money::general(12340000), "1234");
    // 1234567890000 / 10000 is 123456789, grouped in threes with '.' and given two decimals.
    EXPECT_EQ(money::grouped(1234567890000, 2), "123.456.789,00");
    // 9999950 is 999.995, which rounds to 1000.00 and so gains a group separator.
    EXPECT_EQ(money::grouped(9999950, 2), "1.000,00"); // the rounding reaches the next group
    EXPECT_EQ(money::grouped(9990000, 2), "999,00");
    EXPECT_EQ(money::grouped(-10000000, 2), "-1.000,00");
    EXPECT_EQ(money::grouped(-1000000, 2), "-100,00");
    // 49 is 0.0049, which rounds to zero at two decimals.
    EXPECT_EQ(money::grouped(49, 2), "0,00");
    // Both inputs contain a dot, but "1500.5" reads as 1500.5 while "1.500" reads as 1500.
    EXPECT_EQ(money::parse("1500.5"), 15005000);
    EXPECT_EQ(money::parse("1.500"), 15000000);
    // Five decimal places exceed the four that ten-thousandths can hold.
    EXPECT_FALSE(money::parse("12,34567").has_value());
    EXPECT_FALSE(money::parse("abc").has_value());
}

TEST_F(DataSafety, TextTheDeliveryFilesCannotHoldIsRefusedWhereTyped)
{
    createThree();
    moveTo(kCnpjs[1]);
    m_life->beginEdit();
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    // Accented Latin letters are accepted.
    r.setValue("NOME_EMPRESARIAL", QStringLiteral("AÇÃO LTDA"));
    try {
        r.setValue("NOME_EMPRESARIAL", QStringLiteral("\u201cACAO\u201d \u2013 LTDA"));
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        // The message names the field by its label and lists the characters that were refused.
        EXPECT_TRUE(e.userText().contains("\"Nome Empresarial\"")) << e.userText().toStdString();
        EXPECT_TRUE(e.userText().contains(QStringLiteral("\u201c\u201d\u2013"))) << e.userText().toStdString();
    }
    // The refused text leaves the earlier value in place.
    EXPECT_EQ(r.text("NOME_EMPRESARIAL"), QStringLiteral("AÇÃO LTDA"));
}

TEST(RecordSetCursor, DiscardFilterSortAndDeleteKeepTheCurrentRow)
{
    data::RecordSet set("teste");
    set.openEmpty({ { "ID", data::FieldType::Integer, 0, "ID" }, { "NOME", data::FieldType::Text, 10, "Nome" } });
    for (int i = 1; i <= 4; ++i) {
        set.append();
        set.setValue("ID", i);
        // 'E' - i gives D, C, B, A for IDs 1 to 4, so sorting by NOME reverses the ID order.
        set.setValue("NOME", QString(QChar(u'E' - i)));
        set.post();
    }
    for (int i = 0; i < set.rawCount(); ++i)
        set.markSent({ data::RecordSet::Change::Kind::Insert, i, -1, 0 });
    QSignalSpy moved(&set, &data::RecordSet::currentChanged);
    // Position 2 is the third row.
    ASSERT_TRUE(set.moveTo(2)); // ID 3
    EXPECT_EQ(moved.count(), 1);
    set.setValue("NOME", "X");
    // Dropping the edit, sorting, and hiding ID 1 each leave ID 3 current.
    set.cancelUpdates();
    set.sortBy("NOME");
    set.setFilter([](const data::RecordSet& s, int raw) { return s.rawValue(raw, "ID").toInt() != 1; });
    EXPECT_EQ(set.value("ID").toInt(), 3);
    EXPECT_EQ(moved.count(), 1); // none of these moved it
    set.setFilter([](const data::RecordSet& s, int raw) { return s.rawValue(raw, "ID").toInt() != 3; });
    EXPECT_EQ(moved.count(), 2); // the row went out of view: that is a move
    set.clearFilter();
    set.clearSort();
    ASSERT_TRUE(set.locate("ID", 2));
    const int before = moved.count();
    // Removes ID 2. ID 3 takes its place as the current row.
    set.remove();
    EXPECT_EQ(set.value("ID").toInt(), 3); // the next row took its place
    EXPECT_EQ(moved.count(), before + 1);
    set.cancelUpdates(); // the deleted row comes back in its place; the cursor stays
    EXPECT_EQ(set.value("ID").toInt(), 3);
    // Row 1, column 0 holds ID 2 again once the deletion is undone.
    EXPECT_EQ(set.valueAt(1, 0).toInt(), 2);
    // A new row dropped (refused, cancelled) returns to the row the user was on.
    ASSERT_TRUE(set.locate("ID", 2));
    set.append();
    set.setValue("ID", 9);
    set.post();
    // The unsent insert of ID 9 is dropped, and the cursor goes back to ID 2.
    set.cancelUpdates();
    EXPECT_EQ(set.value("ID").toInt(), 2);
    set.append();
    // Cancelling an append that was never posted also returns to ID 2.
    set.cancel();
    EXPECT_EQ(set.value("ID").toInt(), 2);
}

TEST(RecordSetOpen, AFailedReadKeepsTheRowsAndAnEmptySetRefusesDelete)
{
    TestProgramFolder folder;
    db::Connection connection;
    connection.open(folder.databasePath(), db::kDatabaseKey);
    data::RecordSet set("cdsUF");
    set.setSource("SELECT * FROM UF ORDER BY ID_UF", "UF");
    set.open(connection);
    const int rows = set.count();
    ASSERT_GT(rows, 3);
    {
        // Right after opening, discarding changes on the first row is no move.
        QSignalSpy moved(&set, &data::RecordSet::currentChanged);
        set.cancelUpdates();
        EXPECT_EQ(moved.count(), 0);
    }
    // A middle row makes keeping the place tell apart from a reset to the first row.
    set.moveTo(rows / 2);
    const QVariant sigla = set.value("SIGLA");
    // The statement prepares, then fails on its first step.
    set.setSql("SELECT * FROM UF WHERE abs(:X) > 0");
    // abs() of the smallest 64-bit integer raises SQLite's integer overflow error, so the failure
    // happens after prepare.
    set.setParam("X", std::numeric_limits<qint64>::min());
    EXPECT_THROW(set.open(connection), db::DbError);
    // The rows and the current row survive the failed open, and the set still accepts edits.
    EXPECT_EQ(set.count(), rows);
    EXPECT_EQ(set.value("SIGLA"), sigla);
    set.setValue("SIGLA", "ZZ");
    EXPECT_EQ(set.value("SIGLA").toString(), "ZZ");

    data::RecordSet empty("vazio");
    empty.openEmpty({ { "ID", data::FieldType::Integer, 0, "ID" } });
    // Removing from an empty set throws instead of acting on a row that is not there.
    EXPECT_THROW(empty.remove(), Error);
    empty.cancel();
}

TEST(RecordSetOpen, BindsExactlyTheParametersTheStatementNames)
{
    TestProgramFolder folder;
    db::Connection connection;
    connection.open(folder.databasePath(), db::kDatabaseKey);
    data::RecordSet set("cdsGeral");
    // ":PAR" is part of ":PARTE" but not a parameter of this statement.
    set.setSource("SELECT :PARTE AS X, :AUSENTE AS Z");
    // PAR is set but not named by the statement. It must not bind into the prefix of :PARTE.
    set.setParam("PAR", 1);
    set.setParam("PARTE", 2);
    set.open(connection);
    EXPECT_EQ(set.value("X").toInt(), 2);
    // :AUSENTE has no value set. An unbound SQLite parameter reads as NULL.
    EXPECT_TRUE(set.value("Z").isNull());
}

TEST(AtomicFiles, AFullDiskLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("JXS11222333000181.xml");
    const QByteArray old(3000, 'a');
    // The old content is written before the fork, with no size limit.
    files::replaceContent(path, old);
    // Forking confines the file-size limit to the child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child may write at most 4 KiB per file: the new content does not fit.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 4096, 4096 };
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            // 64 KiB is well past the 4096-byte limit.
            files::replaceContent(path, QByteArray(64 * 1024, 'b'));
        } catch (const Error&) {
            // _exit leaves the child without running the test process's exit handlers. Status 0
            // means the failure was reported, and status 1 means the call returned normally.
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // If the child did not exit normally, a signal ended it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file still holds exactly the 3000 old bytes.
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}

namespace {

// Builds a delivery file with a CNPJ header and two CRLF-terminated lines, then stamps its
// verifier. Callers get a file that ConferirHash should accept.
QString stampedFile(const QTemporaryDir& dir, ScriptedPrompts& prompts)
{
    const QString path = dir.filePath("JXS11222333000181.xml");
    TInfCabecalho header;
    header.tipo_identificador = "CNPJ";
    header.identificador = "11222333000181";
    header.tipo_arquivo = "6";
    xmlfile::GerarArquivoXML(path, header, "<a>1</a>\r\n<b>2</b>\r\n");
    xmlfile::GravarVerificador(path, prompts);
    return path;
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Verifier, TheCheckOnlyReadsAndStampingAgainReplaces)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QString path = stampedFile(dir, prompts);
    // An old modification time shows whether the check wrote the file.
    utimbuf old { 1000000000, 1000000000 };
    // Setting the modification time to a known value lets the check below detect any write.
    ASSERT_EQ(utime(path.toLocal8Bit().constData(), &old), 0);
    const QByteArray before = bytes(path);
    // The check runs twice to show that it can be repeated.
    EXPECT_TRUE(xmlfile::ConferirHash(path));
    EXPECT_TRUE(xmlfile::ConferirHash(path));
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(bytes(path), before);

    ASSERT_TRUE(xmlfile::GravarVerificador(path, prompts));
    // Stamping again replaces the verifier element rather than adding a second one. Unchanged
    // content gives identical bytes.
    EXPECT_EQ(bytes(path).count("<verificador_integridade>"), 1);
    EXPECT_EQ(bytes(path), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(xmlfile::ConferirHash(path));
}

TEST(DeliveryFileSafety, HeaderValuesAreEscapedAndFailuresLeaveNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("saida.xml");
    TInfCabecalho header;
    // '<' and '&' must be escaped in the header. pugixml reads back the original text.
    header.identificador = "A<B & C>";
    xmlfile::GerarArquivoXML(path, header, "<a>1</a>\r\n");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(path.toLocal8Bit().constData()));
    EXPECT_STREQ(document.child("arquivo").child("cabecalho").child("identificador").text().get(), "A<B & C>");

    const QString other = dir.filePath("outro.xml");
    header.identificador = QStringLiteral("EURO \u20ac");
    // A euro sign in the header, typographic quotes in the body and a mismatched tag each throw.
    EXPECT_THROW(xmlfile::GerarArquivoXML(other, header, "<a>1</a>\r\n"), Error);
    header.identificador = "X";
    EXPECT_THROW(xmlfile::GerarArquivoXML(other, header, QStringLiteral("<a>\u201cx\u201d</a>\r\n")), Error);
    EXPECT_THROW(xmlfile::GerarArquivoXML(other, header, "<a>1</b>\r\n"), Error);
    EXPECT_FALSE(QFile::exists(other));
    // The one file left is saida.xml, so none of the failures left a temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(DeliveryFileSafety, AKeyWithoutA128BitModulusIsRefusedBeforeTheFileIsTouched)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QString path = stampedFile(dir, prompts);
    const QByteArray before = bytes(path);
    // A 64-bit modulus: blocks of 16 bytes would not survive it.
    RsaKey small { QByteArray::fromHex("c5a3e1f00b9d7e8b"), QByteArray::fromHex("010001") };
    const QString keys = dir.filePath("keys");
    QDir().mkpath(keys);
    // The same small key is written as both the public and the private key file.
    for (const char* name : { kPublicKeyFile, kPrivateKeyFile }) {
        QFile f(QDir(keys).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(small.serialize());
    }
    prompts.expectError(QString::fromUtf8(kKeySizeText));
    // Encryption refuses the key with the size error and leaves the stamped file byte for byte as
    // it was.
    EXPECT_FALSE(DeliveryCrypto(keys, prompts).CriptografarArquivo(path));
    EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString();
    EXPECT_EQ(bytes(path), before);
    // Keys that the program generates have the 128-bit modulus it requires.
    EXPECT_EQ(RsaKeyPair::generate().publicKey.modulusBits(), 128);
}
