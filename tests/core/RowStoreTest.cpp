/*
 * Checks the row store at several levels. The packed cell encoding behind each row is tested
 * through cells::fromValues, value, set, width, bytes and nulls. RecordSet editing, locating,
 * reopening, name look-up and appending are tested over a seeded COMUNICACAO table. Further tests
 * cover cached statements of a Connection, detail sets that a move of a master set in TdtmJX
 * reads, and when a look-up list must be read again. Fixtures seed a fresh test program folder
 * first, then open sets or build TdtmDB and TdtmJX over it. A second Connection to the same file
 * plays another program committing meanwhile.
 */
#include "Error.h"
#include "data/RecordSet.h"
#include "data/RecordSetWriter.h"
#include "data/RowCells.h"
#include "data/TdtmJX.h"
#include "db/Schema.h"
#include "db/Sqlite.h"
#include "platform/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "../support/TestDatabase.h"

using namespace jx;
using namespace jxtest;
using data::RecordSet;
namespace cells = data::cells;

// Seven values of different kinds go in, and each must come out with its kind intact: an empty
// QString stays a string rather than a null, the blob keeps its embedded zero byte, and 2^60
// survives beyond 32 bits.
TEST(RowCells, EveryKindOfValueComesBackAsTheEngineGaveIt)
{
    const QVector<QVariant> values { QVariant(), QVariant(qint64(-7)), QVariant(33.25), QVariant(QString()),
        QVariant(QStringLiteral("AÇÃO é")), QVariant(QByteArray("a\0b", 3)), QVariant(qint64(1) << 60) };
    const QByteArray row = cells::fromValues(values);
    ASSERT_EQ(cells::width(row), 7);
    EXPECT_TRUE(cells::value(row, 0).isNull());
    // -7 must come back as a 64-bit LongLong, not as a narrower integer type.
    EXPECT_EQ(cells::value(row, 1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(cells::value(row, 1).toLongLong(), -7);
    EXPECT_EQ(cells::value(row, 2).toDouble(), 33.25);
    EXPECT_EQ(cells::value(row, 3).typeId(), QMetaType::QString);
    EXPECT_TRUE(cells::value(row, 3).toString().isEmpty());
    EXPECT_EQ(cells::value(row, 4).toString(), QStringLiteral("AÇÃO é"));
    EXPECT_EQ(cells::value(row, 5).toByteArray(), QByteArray("a\0b", 3));
    EXPECT_EQ(cells::value(row, 6).toLongLong(), qint64(1) << 60);
    EXPECT_TRUE(cells::value(row, 7).isNull()); // past the last cell
}

// Rows share their bytes with copies, so an edit must detach before writing, and the encoding must
// not depend on the edit history.
TEST(RowCells, ACellChangedAndChangedBackGivesTheSameBytesAndLeavesTheSharedOriginal)
{
    const QByteArray original = cells::fromValues({ QVariant(qint64(1)), QVariant(QStringLiteral("PRIMEIRO")),
        QVariant(QStringLiteral("MEIO")), QVariant(2.5) });
    QByteArray row = original; // shared, as a freshly read row is
    cells::set(row, 0, qint64(9)); // in place: the shared bytes must be copied first
    EXPECT_EQ(cells::value(original, 0).toLongLong(), 1);
    // A longer text grows cell 2 and shifts cell 3 along. The checks below show the neighbours
    // survive that move and the shared original is still untouched.
    cells::set(row, 2, QStringLiteral("UM TEXTO BEM MAIS LONGO"));
    EXPECT_EQ(cells::value(original, 2).toString(), QStringLiteral("MEIO"));
    EXPECT_EQ(cells::value(original, 0).toLongLong(), 1);
    EXPECT_EQ(cells::value(row, 1).toString(), QStringLiteral("PRIMEIRO"));
    EXPECT_EQ(cells::value(row, 3).toDouble(), 2.5);
    cells::set(row, 2, QStringLiteral("MEIO"));
    cells::set(row, 0, qint64(1));
    // Putting back the old values gives byte-equal rows, so a row's bytes depend only on its
    // values.
    EXPECT_EQ(row, original);
    // Changing a cell's kind to null and back to the double also restores the exact bytes.
    cells::set(row, 3, QVariant());
    cells::set(row, 3, 2.5);
    EXPECT_EQ(row, original);
}

namespace {

// Each test gets four seeded rows, so visible rows 0 to 3 hold IDs 10, 20, 30 and 40 in key order.
class RowStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_c.open(m_folder.databasePath(), db::kDatabaseKey);
        // Four rows; the phone of the second and the fourth is the same.
        m_c.exec("INSERT INTO COMUNICACAO (ID_COMUNICACAO, TELEFONE, EMAIL) VALUES (10, '611', 'a@b.com'), "
                 "(20, '622', NULL), (30, '633', 'c@d.com'), (40, '622', 'e@f.com')");
        // Besides the statement, the set is told the table and key field its rows belong to,
        // before open reads them.
        m_set.setSource("SELECT * FROM COMUNICACAO ORDER BY ID_COMUNICACAO", "COMUNICACAO", "ID_COMUNICACAO");
        m_set.open(m_c);
    }

    TestProgramFolder m_folder;
    db::Connection m_c;
    // Declared after the connection, so C++ destroys the set before the connection it read from.
    RecordSet m_set { "cdsTeste" };
};

} // namespace

TEST_F(RowStore, AnEditTurnedBackIsNoChangeAndARealOneKeepsItsOriginal)
{
    ASSERT_TRUE(m_set.moveTo(2));
    // Changing EMAIL away and back before post must leave no pending change, as checked at 88.
    m_set.setValue("EMAIL", "outro@d.com");
    m_set.setValue("EMAIL", "c@d.com");
    m_set.post();
    EXPECT_EQ(m_set.pendingCount(), 0);

    m_set.setValue("EMAIL", "novo@d.com");
    m_set.post();
    ASSERT_EQ(m_set.pendingCount(), 1);
    // originalValues and isModified take the raw storage row, not the visible position, so the
    // position is mapped first.
    const int raw = m_set.rawRowAt(2);
    EXPECT_EQ(m_set.originalValues(raw).value(m_set.fieldIndex("EMAIL")).toString(), QStringLiteral("c@d.com"));
    EXPECT_TRUE(m_set.isModified(raw, m_set.fieldIndex("EMAIL")));
    EXPECT_FALSE(m_set.isModified(raw, m_set.fieldIndex("TELEFONE")));
    // The other rows are untouched.
    EXPECT_EQ(m_set.valueAt(1, m_set.fieldIndex("EMAIL")), QVariant());
    EXPECT_EQ(m_set.valueAt(3, m_set.fieldIndex("EMAIL")).toString(), QStringLiteral("e@f.com"));

    // Dropping the pending change puts the original email back in the visible row.
    m_set.cancelUpdates();
    EXPECT_EQ(m_set.valueAt(2, m_set.fieldIndex("EMAIL")).toString(), QStringLiteral("c@d.com"));
}

TEST_F(RowStore, LocateFindsTheFirstVisibleEqualNumberAfterEveryChangeOfRowsOrValues)
{
    EXPECT_TRUE(m_set.locate("ID_COMUNICACAO", 30));
    EXPECT_EQ(m_set.recNo(), 2);
    EXPECT_TRUE(m_set.locate("ID_COMUNICACAO", 20.0)); // a whole double equals the integer
    EXPECT_EQ(m_set.recNo(), 1);
    // A failed locate leaves the current row where it was, still on row 1.
    EXPECT_FALSE(m_set.locate("ID_COMUNICACAO", 25));
    EXPECT_EQ(m_set.recNo(), 1);

    // The key changed in a row: the old value is gone, the new one found.
    ASSERT_TRUE(m_set.moveTo(2));
    // Row 2's key goes from 30 to 35, so any index of key values must follow the edit.
    m_set.setValue("ID_COMUNICACAO", 35);
    m_set.post();
    EXPECT_FALSE(m_set.locate("ID_COMUNICACAO", 30));
    EXPECT_TRUE(m_set.locate("ID_COMUNICACAO", 35));
    EXPECT_EQ(m_set.recNo(), 2);

    // Filtered out rows are not found; sorted, the first visible equal row is.
    m_set.setFilter([](const RecordSet& s, int raw) { return s.rawValue(raw, "ID_COMUNICACAO").toInt() != 35; });
    EXPECT_FALSE(m_set.locate("ID_COMUNICACAO", 35));
    m_set.clearFilter();
    m_set.sortBy("EMAIL"); // nulls first: 20 leads
    EXPECT_TRUE(m_set.locate("ID_COMUNICACAO", 20));
    // In email order the rows run 20 (null), 10, 35, 40, so ID 20 is visible row 0.
    EXPECT_EQ(m_set.recNo(), 0);

    // A text among numbers in the field still compares as before.
    m_set.setValue("TELEFONE", "622");
    m_set.post();
    EXPECT_TRUE(m_set.locate("TELEFONE", 622));
    EXPECT_EQ(m_set.value("ID_COMUNICACAO").toInt(), 20);
}

// Reopening with the same statement keeps labels and memory fields; only a new statement rebuilds
// the field layout.
TEST_F(RowStore, AReopenKeepsLabelsAndMemoryFieldsAndANewStatementLaysTheFieldsOutAgain)
{
    m_set.setLabel("TELEFONE", "Telefone da empresa");
    m_set.open(m_c);
    EXPECT_EQ(m_set.field(m_set.fieldIndex("TELEFONE")).label, QStringLiteral("Telefone da empresa"));
    EXPECT_EQ(m_set.count(), 4);

    RecordSet marked("cdsMarcado");
    marked.setSource("SELECT * FROM COMUNICACAO ORDER BY ID_COMUNICACAO", "COMUNICACAO", "ID_COMUNICACAO");
    // A field held only in memory, not read from the query, added before open.
    marked.addMemoryField("ID", data::FieldType::Integer, 0, "ID");
    marked.open(m_c);
    // Marks give raw row 2 the value 1 and every other row 2, without counting as pending changes.
    marked.setMarks("ID", [](int raw) { return QVariant(raw == 2 ? 1 : 2); });
    EXPECT_EQ(marked.pendingCount(), 0);
    marked.open(m_c);
    EXPECT_TRUE(marked.valueAt(2, marked.fieldIndex("ID")).isNull()); // marks go with the rows read
    EXPECT_EQ(marked.valueAt(2, marked.fieldIndex("ID_COMUNICACAO")).toInt(), 30);

    // With a new statement the fields are laid out from its columns: two fields, TELEFONE gone,
    // and the NULL-email row left out, so 3 rows remain.
    m_set.setSql("SELECT EMAIL, ID_COMUNICACAO FROM COMUNICACAO WHERE EMAIL IS NOT NULL ORDER BY ID_COMUNICACAO");
    m_set.open(m_c);
    EXPECT_EQ(m_set.fieldCount(), 2);
    EXPECT_EQ(m_set.fieldIndex("TELEFONE"), -1);
    EXPECT_EQ(m_set.fieldIndex("EMAIL"), 0);
    EXPECT_EQ(m_set.count(), 3);
    // Visible row 1 is now ID 30, since ID 20 has no email; column 1 is ID_COMUNICACAO.
    EXPECT_EQ(m_set.valueAt(1, 1).toInt(), 30);
}

TEST_F(RowStore, ACachedStatementIsNeverSharedAndComesBackWithoutItsBindings)
{
    // With the second parameter bound to 0, only the row whose ID equals the first parameter
    // matches. Unbound parameters are NULL in SQLite, so "? IS NULL" then matches all four rows.
    const QString sql = QStringLiteral("SELECT TELEFONE FROM COMUNICACAO WHERE ID_COMUNICACAO = ? OR ? IS NULL "
                                       "ORDER BY ID_COMUNICACAO");
    {
        db::Statement outer = m_c.cached(sql);
        outer.bind(1, 20);
        outer.bind(2, 0);
        ASSERT_TRUE(outer.step());
        db::Statement inner = m_c.cached(sql); // while the first is in use: one of its own
        inner.bind(1, 40);
        inner.bind(2, 0);
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(outer.text(0), QStringLiteral("622"));
        // Only ID 20 matched the outer binding, so its second step ends the results; the inner
        // statement must not have disturbed it.
        EXPECT_FALSE(outer.step());
        EXPECT_TRUE(inner.step() == false);
    }
    db::Statement again = m_c.cached(sql); // unbound: every row
    int rows = 0;
    while (again.step())
        ++rows;
    EXPECT_EQ(rows, 4);
}

TEST_F(RowStore, AStatementThatOutlivesItsConnectionIsFinalizedSafely)
{
    // The statement is taken and stepped while the connection is open, then outlives its close.
    db::Statement held = m_c.cached(QStringLiteral("SELECT COUNT(*) FROM COMUNICACAO"));
    ASSERT_TRUE(held.step());
    EXPECT_EQ(held.int64(0), 4);
    m_c.close(); // the engine keeps the handle until the statement goes
}

namespace {

// Three requests, each with two partners whose ID_SOCIO is id*10 and id*10+1; request 2, for
// example, has partners 20 and 21.
class DetailReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Connection c;
        c.open(m_folder.databasePath(), db::kDatabaseKey);
        for (int id = 1; id <= 3; ++id) {
            c.exec(QStringLiteral("INSERT INTO SOLICITACAO_IE (ID_SOLICITACAO, CNPJ, NOME_EMPRESARIAL, STATUS) VALUES "
                                  "(%1, '11222333000181', 'EMPRESA %1', 'I')")
                       .arg(id));
            c.exec(QStringLiteral("INSERT INTO SOLICITACAO_IE_SOCIO (ID_SOLICITACAO, ID_SOCIO, IDENTIFICACAO, "
                                  "TIPO_IDENTIFICACAO) VALUES (%1, %2, '52998224725', 4), (%1, %3, '11144477735', 4)")
                       .arg(id)
                       .arg(id * 10)
                       .arg(id * 10 + 1));
        }
        m_db = std::make_unique<TdtmDB>(m_folder.path(), m_prompts, [] {});
        m_jx = std::make_unique<TdtmJX>(*m_db, m_prompts, [] {}, m_folder.path());
    }

    TestProgramFolder m_folder;
    ScriptedPrompts m_prompts;
    std::unique_ptr<TdtmDB> m_db;
    std::unique_ptr<TdtmJX> m_jx;
};

} // namespace

TEST_F(DetailReads, AMoveReadsTheDetailsInATransactionOfItsOwnButNeverEndsTheCallers)
{
    RecordSet& requests = *m_jx->cdsSolicitacaoIE;
    db::Connection& c = m_db->connection();
    // Visible row 1 is request 2, whose first partner is 20. The move must not leave a transaction
    // open.
    ASSERT_TRUE(requests.moveTo(1));
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(m_jx->cdsSolicitacao_IE_Socio->count(), 2);
    EXPECT_EQ(m_jx->cdsSolicitacao_IE_Socio->value("ID_SOCIO").toInt(), 20);

    // A write of the caller's, then a move: the write stays the caller's to commit or undo.
    {
        db::Transaction work(c);
        c.exec("UPDATE SOLICITACAO_IE SET NOME_EMPRESARIAL = 'DESFEITA' WHERE ID_SOLICITACAO = 3");
        ASSERT_TRUE(requests.moveTo(2));
        // Moving inside the caller's transaction must leave that transaction open.
        EXPECT_TRUE(c.inTransaction());
        // Row 2 is request 3, whose first partner is 30.
        EXPECT_EQ(m_jx->cdsSolicitacao_IE_Socio->value("ID_SOCIO").toInt(), 30);
    }
    EXPECT_FALSE(c.inTransaction());
    db::Statement name = c.prepare("SELECT NOME_EMPRESARIAL FROM SOLICITACAO_IE WHERE ID_SOLICITACAO = 3");
    ASSERT_TRUE(name.step());
    EXPECT_EQ(name.text(0), QStringLiteral("EMPRESA 3"));
}

TEST_F(DetailReads, AnotherConnectionsCommitIsSeenByTheNextMove)
{
    RecordSet& requests = *m_jx->cdsSolicitacaoIE;
    ASSERT_TRUE(requests.moveTo(1));
    db::Connection other;
    other.open(m_folder.databasePath(), db::kDatabaseKey);
    // This commit happens on a separate connection while request 2 is current, so the move to
    // request 3 must read the partner anew.
    other.exec("UPDATE SOLICITACAO_IE_SOCIO SET IDENTIFICACAO = '12345678909' WHERE ID_SOCIO = 30");
    ASSERT_TRUE(requests.moveTo(2));
    EXPECT_EQ(m_jx->cdsSolicitacao_IE_Socio->text("IDENTIFICACAO"), QStringLiteral("12345678909"));
}

TEST(RowCells, TextsOfEveryReachAreEncodedWhateverBufferTheyPassThrough)
{
    // Latin-1 texts go through a shared buffer; one past 1 KiB makes it grow mid-row, and
    // characters past U+07FF take Qt's own encoder.
    const QString longText = QString(700, u'Ç') + QStringLiteral("FIM");
    const QVector<QVariant> values { QVariant(QStringLiteral("AÇÃO")), QVariant(longText),
        QVariant(QStringLiteral("日本 e ção")), QVariant(qint64(5)), QVariant(QStringLiteral("ÚLTIMO")) };
    const QByteArray row = cells::fromValues(values);
    ASSERT_EQ(cells::width(row), 5);
    EXPECT_EQ(cells::value(row, 0).toString(), QStringLiteral("AÇÃO"));
    EXPECT_EQ(cells::value(row, 1).toString(), longText);
    EXPECT_EQ(cells::value(row, 2).toString(), QStringLiteral("日本 e ção"));
    EXPECT_EQ(cells::value(row, 3).toLongLong(), 5);
    EXPECT_EQ(cells::value(row, 4).toString(), QStringLiteral("ÚLTIMO"));
    // A text cell's raw bytes are the UTF-8 of its text.
    EXPECT_EQ(cells::bytes(row, 0), QByteArrayView(QStringLiteral("AÇÃO").toUtf8()));
    // Canonical: the same cells written one by one give the same bytes.
    QByteArray piecewise = cells::nulls(5);
    for (int c = 0; c < 5; ++c)
        cells::set(piecewise, c, values[c]);
    EXPECT_EQ(piecewise, row);
}

TEST_F(RowStore, ANameInABufferThatLaterHoldsAnotherNameFindsEachField)
{
    ASSERT_TRUE(m_set.moveTo(2));
    char name[32];
    std::strcpy(name, "TELEFONE");
    EXPECT_EQ(m_set.value(name).toString(), QStringLiteral("633"));
    std::strcpy(name, "EMAIL");
    EXPECT_EQ(m_set.value(name).toString(), QStringLiteral("c@d.com"));
    // Look-up ignores case: "email" finds EMAIL.
    std::strcpy(name, "email");
    EXPECT_EQ(m_set.value(name).toString(), QStringLiteral("c@d.com"));
    EXPECT_EQ(m_set.fieldIndex("TELEFONE"), 1);
    std::strcpy(name, "NENHUM");
    // An unknown name throws Error rather than returning a null.
    EXPECT_THROW(m_set.value(name), Error);
    // A new layout moves the fields: names found before, in a buffer or spelled in the code,
    // are looked up again.
    std::strcpy(name, "email");
    // Under the SELECT * layout EMAIL is field 3. After the reopen below it is field 0, so a stale
    // index cached for the same name would read the wrong column.
    EXPECT_EQ(m_set.fieldIndex(name), 3);
    m_set.setSql("SELECT EMAIL, ID_COMUNICACAO, TELEFONE FROM COMUNICACAO ORDER BY ID_COMUNICACAO");
    m_set.open(m_c);
    ASSERT_TRUE(m_set.moveTo(2));
    EXPECT_EQ(m_set.fieldIndex(name), 0);
    EXPECT_EQ(m_set.value(name).toString(), QStringLiteral("c@d.com"));
    EXPECT_EQ(m_set.value("TELEFONE").toString(), QStringLiteral("633"));
    EXPECT_EQ(m_set.fieldIndex("TELEFONE"), 2);
    // cell gives the tag and a view of the raw bytes without turning them into a QVariant.
    const auto cell = m_set.cell("EMAIL");
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->tag, cells::Tag::Text);
    EXPECT_EQ(cell->bytes, QByteArrayView("c@d.com"));
}

TEST(RecordSetAppendRow, IsAppendSetValuesAndPostInOneAndARefusedValueChangesNothing)
{
    const QVector<data::Field> fields { { "Local", data::FieldType::Text, 100, "Local" },
        { "Pendencia", data::FieldType::Text, 250, "Pendência" }, { "Linha", data::FieldType::Integer, 0, "Linha" } };
    RecordSet byParts("cdsPartes");
    RecordSet inOne("cdsUma");
    byParts.openEmpty(fields);
    inOne.openEmpty(fields);
    for (int i = 0; i < 3; ++i) {
        byParts.append();
        byParts.setValue("Local", QStringLiteral("Sócios"));
        byParts.setValue("Pendencia", QStringLiteral("item %1").arg(i));
        // Row 1 leaves Linha unset, and inOne passes a null QVariant for it, so both must end up
        // null (checked at 348).
        if (i != 1)
            byParts.setValue("Linha", i);
        byParts.post();
        inOne.appendRow({ { "Local", QStringLiteral("Sócios") }, { "Pendencia", QStringLiteral("item %1").arg(i) },
            { "Linha", i != 1 ? QVariant(i) : QVariant() } });
    }
    // A row being edited is posted first, as append posts it.
    for (RecordSet* set : { &byParts, &inOne }) {
        // Row 0 is left being edited, unposted, in both sets.
        set->moveTo(0);
        set->setValue("Local", QStringLiteral("Responsáveis"));
    }
    byParts.append();
    byParts.setValue("Pendencia", QStringLiteral("último"));
    byParts.post();
    // appendRow must post row 0's edit first, as append does for byParts, then add and post the
    // new row.
    inOne.appendRow({ { "Pendencia", QStringLiteral("último") } });
    // Afterwards there are four rows, the new row 3 is current, and the set is back in Browse.
    ASSERT_EQ(inOne.count(), 4);
    EXPECT_EQ(inOne.recNo(), 3);
    EXPECT_EQ(inOne.state(), RecordSet::State::Browse);
    EXPECT_EQ(inOne.pendingCount(), byParts.pendingCount());
    for (int v = 0; v < 4; ++v) {
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(inOne.valueAt(v, f), byParts.valueAt(v, f)) << v << ' ' << f;
            EXPECT_EQ(inOne.isModified(inOne.rawRowAt(v), f), byParts.isModified(byParts.rawRowAt(v), f)) << v << ' ' << f;
        }
    }
    EXPECT_TRUE(inOne.valueAt(1, 2).isNull());
    EXPECT_EQ(inOne.valueAt(0, 0).toString(), QStringLiteral("Responsáveis"));
    // Collects the raw row of each pending change in order. There are four, one per appended row,
    // since row 0's edit folds into its own pending append.
    const auto changes = [](const RecordSet& set) {
        QList<int> rows;
        for (const RecordSet::Change& change : set.pendingChanges())
            rows << change.rawRow;
        return rows;
    };
    EXPECT_EQ(changes(inOne), changes(byParts));
    EXPECT_EQ(changes(inOne).size(), 4);

    // A value the field refuses and a name with no field both throw, and count, current row and
    // state must stay as before.
    EXPECT_THROW(inOne.appendRow({ { "Local", QStringLiteral("Sócios") }, { "Pendencia", QStringLiteral("日本") } }),
        Error);
    EXPECT_THROW(inOne.appendRow({ { "Inexistente", 1 } }), Error);
    EXPECT_EQ(inOne.count(), 4);
    EXPECT_EQ(inOne.recNo(), 3);
    EXPECT_EQ(inOne.state(), RecordSet::State::Browse);
}

namespace {

// The look-up lists of a request's CNAE-F entries, read through the data module.
class LookUpLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TdtmDB>(m_folder.path(), m_prompts, [] {});
        m_jx = std::make_unique<TdtmJX>(*m_db, m_prompts, [] {}, m_folder.path());
    }

    // The CAE list of a CNAE-F entry: its descriptions, and whether this refresh read them.
    QStringList refresh(qint64 cnaef, bool* read = nullptr)
    {
        RecordSet& list = *m_jx->cdsCAE;
        const quint64 before = list.readGeneration();
        list.setParam("PAR", cnaef);
        m_jx->refreshList(list);
        if (read)
            *read = list.readGeneration() != before;
        // After a refresh the list sits on its first row, or -1 when empty.
        EXPECT_EQ(list.recNo(), list.isEmpty() ? -1 : 0);
        QStringList out;
        for (int v = 0; v < list.count(); ++v)
            out << list.valueAt(v, list.fieldIndex("DESCRICAO")).toString();
        return out;
    }

    TestProgramFolder m_folder;
    ScriptedPrompts m_prompts;
    std::unique_ptr<TdtmDB> m_db;
    std::unique_ptr<TdtmJX> m_jx;
};

} // namespace

TEST_F(LookUpLists, AListIsReadAgainWheneverWhatItWouldReadMayDiffer)
{
    bool read = false;
    // Entry 496 has two CAE rows, and the first refresh must read them.
    const QStringList of496 = refresh(496, &read);
    ASSERT_EQ(of496.size(), 2);
    EXPECT_TRUE(read);
    // Moving to row 1 and refreshing the same entry must not read again; it only returns to row 0.
    m_jx->cdsCAE->moveTo(1);
    EXPECT_EQ(refresh(496, &read), of496);
    EXPECT_FALSE(read); // nothing changed: kept, back on its first row

    // Another program's commit.
    db::Connection other;
    other.open(m_folder.databasePath(), db::kDatabaseKey);
    // A commit from another connection must make the next refresh read again, and the following
    // refresh must not.
    other.exec("UPDATE CAE SET DESCRICAO = 'MUDADA POR OUTRO' WHERE ID_CAE IN (SELECT ID_CAE FROM CNAEF_CAE WHERE "
               "ID_CNAEF = 496)");
    EXPECT_EQ(refresh(496, &read), QStringList({ "MUDADA POR OUTRO", "MUDADA POR OUTRO" }));
    EXPECT_TRUE(read);
    EXPECT_EQ(refresh(496, &read).size(), 2);
    EXPECT_FALSE(read);

    // A change of this connection's own, even one taken back.
    {
        // This change is rolled back when the block ends, yet the refresh must still read again.
        db::Transaction undone(m_db->connection());
        m_db->connection().exec("UPDATE CAE SET DESCRICAO = 'DESFEITA' WHERE ID_CAE = 1");
    }
    refresh(496, &read);
    EXPECT_TRUE(read);
    m_db->connection().exec("UPDATE CAE SET DESCRICAO = 'MUDADA AQUI' WHERE ID_CAE IN (SELECT ID_CAE FROM "
                            "CNAEF_CAE WHERE ID_CNAEF = 496)");
    EXPECT_EQ(refresh(496, &read).value(0), QStringLiteral("MUDADA AQUI"));
    EXPECT_TRUE(read);

    // Another entry, then the rows replaced behind the list's back with the same entry set.
    const QStringList of324 = refresh(324, &read);
    EXPECT_TRUE(read);
    EXPECT_NE(of324, refresh(496));
    // Reopening the list directly for 324 changes its rows behind refresh, so asking again for 496
    // must read rather than trust the last refresh.
    m_jx->cdsCAE->setParam("PAR", 324);
    m_jx->openSet(*m_jx->cdsCAE);
    EXPECT_EQ(refresh(496, &read).value(0), QStringLiteral("MUDADA AQUI"));
    EXPECT_TRUE(read);
    // A closed list must be read again as well.
    m_jx->cdsCAE->close();
    EXPECT_EQ(refresh(496, &read).size(), 2);
    EXPECT_TRUE(read);
}

TEST_F(LookUpLists, AReopenedConnectionOrARollbackMeansAnotherRead)
{
    bool read = false;
    refresh(496);
    // A new connection starts its counts afresh; another program commits meanwhile.
    m_db->closeConnection();
    db::Connection other;
    other.open(m_folder.databasePath(), db::kDatabaseKey);
    other.exec("UPDATE CAE SET DESCRICAO = 'NOVA' WHERE ID_CAE IN (SELECT ID_CAE FROM CNAEF_CAE WHERE ID_CNAEF = 496)");
    EXPECT_EQ(refresh(496, &read).value(0), QStringLiteral("NOVA"));
    EXPECT_TRUE(read);

    // Read while this connection's own uncommitted change stands, then that change undone, by a
    // rollback and by a rollback to a savepoint.
    db::Connection& c = m_db->connection();
    // Runs once with a full rollback and once with a rollback to a savepoint inside the
    // transaction.
    for (const bool toSavepoint : { false, true }) {
        {
            db::Transaction work(c);
            std::optional<db::Savepoint> step;
            if (toSavepoint)
                step.emplace(c, QStringLiteral("PASSO"));
            c.exec("UPDATE CAE SET DESCRICAO = 'DESFEITA' WHERE ID_CAE IN (SELECT ID_CAE FROM CNAEF_CAE WHERE "
                   "ID_CNAEF = 496)");
            EXPECT_EQ(refresh(324).size(), 1); // another entry in between
            EXPECT_EQ(refresh(496, &read).value(0), QStringLiteral("DESFEITA"));
            EXPECT_TRUE(read);
            if (toSavepoint) {
                step.reset(); // rolled back to, the transaction goes on
                EXPECT_EQ(refresh(496, &read).value(0), QStringLiteral("NOVA"));
                EXPECT_TRUE(read);
                c.exec("UPDATE CAE SET DESCRICAO = 'DESFEITA' WHERE ID_CAE IN (SELECT ID_CAE FROM CNAEF_CAE WHERE "
                       "ID_CNAEF = 496)");
                EXPECT_EQ(refresh(496).value(0), QStringLiteral("DESFEITA"));
            }
        }
        // The transaction ends without a commit, so the change is rolled back and the refresh must
        // read NOVA again.
        EXPECT_EQ(refresh(496, &read).value(0), QStringLiteral("NOVA"));
        EXPECT_TRUE(read);
    }
}
