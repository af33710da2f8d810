/*
 * Tests the request lifecycle through the RequestFixture helpers: create opens a request, then
 * save, cancel and delete follow. create takes a CNPJ, a head-office registration and an answer
 * for an existing request. ScriptedPrompts holds the error and yes/no prompts each test expects.
 * allMet confirms that every expected prompt was shown, and inTransaction shows whether an
 * operation is still open. count returns the first value of a query, so it also reads single ids.
 * Further tests cover the address checks and the scratch row behind the address form.
 */
#include "requests/RequestLifecycle.h"
#include "data/TdtmJX.h"
#include "requests/LinkedEstablishments.h"
#include "db/Schema.h"
#include "db/Sqlite.h"
#include "platform/ScriptedPrompts.h"
#include "platform/StateRegistrationCheck.h"

#include <gtest/gtest.h>

#include "../support/RequestFixture.h"

using namespace jx;
using namespace jxtest;
using data::RecordSet;
using Requests = RequestFixture;
using Answer = RequestLifecycle::ExistingAnswer;
using Outcome = RequestLifecycle::Confirmation::Outcome;


TEST_F(Requests, ConfirmationRefusesBadInputWithFocus)
{
    // The three messages are expected in the order the three create calls below raise them.
    m_prompts.expectError("CNPJ deve ser preenchido!")
        .expectError("CNPJ Inválido!")
        .expectError("Inscrição Estadual da Matriz/Principal inválida!");
    EXPECT_EQ(create("").focus, RequestLifecycle::Field::Cnpj);
    EXPECT_EQ(create("11222333000182").focus, RequestLifecycle::Field::Cnpj);
    const auto bad = create("11222333000181", "1234567890108");
    EXPECT_EQ(bad.outcome, Outcome::Refused);
    EXPECT_EQ(bad.focus, RequestLifecycle::Field::MatrizIe);
    // No refused request leaves a row behind.
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE"), 0);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, NewRequestGetsItsDefaultsAndCategory)
{
    // A CNPJ without a head-office registration opens with category 1; with one, it opens with
    // category 3, as below.
    const auto single = create("11222333000181");
    ASSERT_EQ(single.outcome, Outcome::Opened);
    EXPECT_TRUE(single.created);
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    EXPECT_EQ(r.value("CATEGORIA").toInt(), 1);
    EXPECT_EQ(r.value("VINCULO").toInt(), 1);
    EXPECT_EQ(r.text("INSCRICAO_UNICA"), "N");
    EXPECT_EQ(r.text("IND_LIVROS_FISCAIS"), "N");
    EXPECT_EQ(r.value("LOCALIZACAO").toInt(), 1);
    EXPECT_FALSE(r.value("DATACRIACAO").isNull());
    // The establishment address set is left in Insert state, ready for the address to be typed.
    EXPECT_EQ(m_jx->cdsSolicIEEndEstab->state(), RecordSet::State::Insert);
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    ASSERT_TRUE(save().saved);
    // A saved request whose data is only partly filled gets STATUS "I".
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->text("STATUS"), "I"); // half-filled: the rules find errors

    const auto branch = create("12345678000195", "1234567890107");
    ASSERT_EQ(branch.outcome, Outcome::Opened);
    EXPECT_EQ(r.value("CATEGORIA").toInt(), 3);
    EXPECT_EQ(r.text("MATRIZ_IE"), "1234567890107");
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, AlphanumericCnpjIsStoredAsTypedAndLinksItsBranches)
{
    // The masked edit turns typed letters upper case; lower case from anywhere else is refused.
    m_prompts.expectError(RequestLifecycle::kCnpjInvalid);
    // Lower-case letters are refused. The upper-case spelling is then accepted and stored exactly
    // as typed.
    EXPECT_EQ(create("12abc34501de35").focus, RequestLifecycle::Field::Cnpj);
    const auto opened = create("12ABC34501DE35");
    ASSERT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_TRUE(opened.created);
    // The shown form punctuates the 14 characters as 2.3.3/4-2, letters included.
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->text("DESC_CNPJ"), "12.ABC.345/01DE-35");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE WHERE CNPJ = '12ABC34501DE35'"), 1);

    // The duplicate search finds it by its stored text.
    const auto again = create("12ABC34501DE35", "", Answer::Edit);
    ASSERT_EQ(again.outcome, Outcome::Opened);
    EXPECT_FALSE(again.created);

    // Branches share the first eight characters, letters included.
    LinkedEstablishments linked(*m_jx, m_prompts);
    linked.beginAddCnpj();
    // A different first eight characters are refused, and so is the request's own CNPJ. The same
    // eight with another branch part are accepted.
    EXPECT_EQ(linked.addCnpj("AB1CD2EF000170").message, LinkedEstablishments::kCnpjOtherRoot);
    EXPECT_EQ(linked.addCnpj("12ABC34501DE35").message, LinkedEstablishments::kCnpjIsTheRequests);
    EXPECT_TRUE(linked.addCnpj("12ABC345000269").ok());
    linked.beginAddCnpj();
    EXPECT_TRUE(linked.addCnpj("12ABC34501DF16").ok());
    // Branches are located by the four characters after the eight-character root.
    ASSERT_TRUE(linked.cnpjs().locate("CNPJ_FILIAL", "01DF"));
    EXPECT_EQ(linked.cnpjs().text("DESC_CNPJ"), "12.ABC.345/01DF-16");
    ASSERT_TRUE(save().saved);
    // A linked CNPJ is stored in three parts: the 8-character root, the 4-character branch and the
    // 2-character check part.
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_CNPJ_VINCULADO WHERE CNPJ_NUCLEO = '12ABC345' AND "
                    "CNPJ_FILIAL = '01DF' AND CNPJ_DV = '16'"),
        1);

    // Ordering by the CNPJ column, shown with its punctuation, is the order of the stored text.
    for (const char* cnpj : { "AB1CD2EF000170", "11222333000181" }) {
        ASSERT_EQ(create(QLatin1String(cnpj)).outcome, Outcome::Opened);
        typeAddress(*m_jx->cdsSolicIEEndEstab);
        ASSERT_TRUE(save().saved);
    }
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    m_jx->sortByColumn(r, "DESC_CNPJ");
    QStringList order;
    for (int i = 0; i < r.count(); ++i)
        order << r.valueAt(i, r.fieldIndex("CNPJ")).toString();
    // Sorting on the punctuated column gives the order of the stored text, so digits sort before
    // letters.
    EXPECT_EQ(order, QStringList({ "11222333000181", "12ABC34501DE35", "AB1CD2EF000170" }));
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, ExistingCnpjEditsOrCancels)
{
    create("11222333000181");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    ASSERT_TRUE(save().saved);
    const QVariant id = m_jx->cdsSolicitacaoIE->value("ID_SOLICITACAO");

    const auto cancelled = create("11222333000181", "", Answer::Cancel);
    // Cancelling the duplicate prompt leaves no transaction open.
    EXPECT_EQ(cancelled.outcome, Outcome::Cancelled);
    EXPECT_FALSE(m_db->inTransaction());

    // The head-office registration is checked before the duplicate search.
    m_prompts.expectError(RequestLifecycle::kMatrizInvalid);
    // The bad head-office registration is refused even though the answer is Edit, which shows it
    // is checked before the duplicate search.
    EXPECT_EQ(create("11222333000181", "1234567890108", Answer::Edit).outcome, Outcome::Refused);
    const auto opened = create("11222333000181", "", Answer::Edit);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_FALSE(opened.created);
    // Editing reopens the same row, and no second row is created.
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->value("ID_SOLICITACAO"), id);
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE"), 1);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, CancellingANewRequestLeavesNoRow)
{
    create("11222333000181");
    m_prompts.expectYesNo(RequestLifecycle::kCancelQuestion, false)
        .expectYesNo(RequestLifecycle::kCancelQuestion, true);
    // Answering no to the question keeps the operation and its transaction open.
    EXPECT_FALSE(m_life->cancel());
    EXPECT_TRUE(m_db->inTransaction());
    // Answering yes discards the new row, leaving the table and the set empty.
    EXPECT_TRUE(m_life->cancel());
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE"), 0);
    EXPECT_TRUE(m_jx->cdsSolicitacaoIE->isEmpty());
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, SaveStopsOnBadDateOrMissingAddress)
{
    create("11222333000181");
    m_prompts.expectError("Data Inválida!").expectError("Endereço do estabelecimento deve ser informado.");
    // save takes three date texts. Here the second date is impossible, and the focus goes to
    // ProcessoDataInicio.
    const auto badDate = m_life->save({ "01/01/2005", "31/02/2005", "" });
    EXPECT_FALSE(badDate.saved);
    EXPECT_EQ(badDate.focus, RequestLifecycle::Field::ProcessoDataInicio);
    // With no address typed, save stops on the address message and the transaction stays open.
    EXPECT_FALSE(save().saved);
    EXPECT_TRUE(m_db->inTransaction());
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, SaveNormalisesTheDaeAndStoresAddressesAndContact)
{
    create("11222333000181");
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    r.setValue("NUMERO_DAE", "123");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    // As the comment says, a fax alone is enough for the establishment's contact row to be stored.
    m_jx->cdsSolicitacaoIEComun->setValue("FAX", "6133334444"); // a fax alone counts for the establishment
    // An empty masked date, "  /  /    ", is accepted as no date.
    ASSERT_TRUE(m_life->save({ "07/03/2005", "  /  /    ", "" }).saved);
    EXPECT_FALSE(m_db->inTransaction());
    // The DAE is zero-padded on the left to 12 characters, so "123" becomes "000000000123".
    EXPECT_EQ(r.text("NUMERO_DAE"), "000000000123");
    // The date is stored as yyyy-MM-dd.
    EXPECT_EQ(r.text("DATA_INICIO_ATIVIDADE"), "2005-03-07");
    EXPECT_EQ(count("SELECT count(*) FROM COMUNICACAO"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 1); // blank correspondence CEP: nothing stored
    // Each side is a one-row query, so count compares the establishment link with the id of the
    // only address row.
    EXPECT_EQ(
        count("SELECT ID_ENDERECO_ESTABELECIMENTO FROM SOLICITACAO_IE"), count("SELECT ID_ENDERECO FROM ENDERECO"));
    EXPECT_TRUE(count("SELECT ID_ENDERECO_CORRESPONDECIA IS NULL FROM SOLICITACAO_IE"));
    // The correspondence block shows the establishment until the request is reloaded.
    EXPECT_EQ(m_jx->cdsSolicIEEndCorresp->text("LOGRADOURO"), "DAS FLORES");

    // Editing again does not store the displayed copy as a correspondence address.
    m_life->beginEdit();
    // beginEdit reloads the request, and the correspondence block shows empty again, since nothing
    // is stored for it.
    EXPECT_TRUE(m_jx->cdsSolicIEEndCorresp->text("CEP").isEmpty());
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 1);

    // Blanking every contact field removes the stored row and the link.
    m_life->beginEdit();
    m_jx->cdsSolicitacaoIEComun->setValue("FAX", QVariant());
    // Clearing the last contact value deletes the contact row and blanks the request's link to it.
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM COMUNICACAO"), 0);
    EXPECT_TRUE(count("SELECT ID_COMUNICACAO_EMPRESA IS NULL FROM SOLICITACAO_IE"));
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Requests, DeleteRemovesEveryDependentRow)
{
    create("11222333000181");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    m_jx->cdsSolicitacaoIEComun->setValue("TELEFONE", "6133334444");
    ASSERT_TRUE(save().saved);
    const qint64 id = m_jx->cdsSolicitacaoIE->value("ID_SOLICITACAO").toLongLong();
    {
        // A second connection inserts rows the lifecycle never touched: two partners and one
        // responsible person, each with its own address and contact, plus a delivery and a linked
        // registration. The scope ends c before the set is reopened.
        db::Connection c;
        c.open(m_folder.databasePath(), db::kDatabaseKey);
        for (int i = 0; i < 3; ++i) {
            c.exec("INSERT INTO ENDERECO (LOGRADOURO) VALUES ('X')");
            const qint64 address = c.lastInsertId();
            c.exec("INSERT INTO COMUNICACAO (TELEFONE) VALUES ('1')");
            const qint64 contact = c.lastInsertId();
            c.exec(QStringLiteral("INSERT INTO %1 (ID_SOLICITACAO, ID_ENDERECO, ID_COMUNICACAO) VALUES (%2, %3, %4)")
                       .arg(i < 2 ? "SOLICITACAO_IE_SOCIO" : "SOLICITACAO_IE_RESPONSAVEL")
                       .arg(id)
                       .arg(address)
                       .arg(contact));
        }
        c.exec(QStringLiteral("INSERT INTO ENTREGAS (SOLICITACAO_ID) VALUES (%1)").arg(id));
        c.exec(QStringLiteral("INSERT INTO SOLICITACAO_IE_VINCULADO VALUES (%1, '1234567890107')").arg(id));
    }
    // The set is reopened after the direct inserts, before the delete runs.
    m_jx->openSet(*m_jx->cdsSolicitacaoIE);
    m_prompts.expectYesNo(RequestLifecycle::kDeleteQuestion, false)
        .expectYesNo(RequestLifecycle::kDeleteQuestion, true);
    EXPECT_FALSE(m_life->deleteCurrent());
    EXPECT_TRUE(m_life->deleteCurrent());
    // Every table is empty afterwards, including the addresses and contacts that belonged to the
    // partners and the responsible person.
    for (const char* table : { "SOLICITACAO_IE", "SOLICITACAO_IE_SOCIO", "SOLICITACAO_IE_RESPONSAVEL", "ENDERECO",
             "COMUNICACAO", "ENTREGAS", "SOLICITACAO_IE_VINCULADO" })
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table;
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST(AddressChecks, OrderAndTexts)
{
    TestProgramFolder folder;
    ScriptedPrompts prompts;
    // The lambdas do nothing; the database and data module are built here without the fixture.
    TdtmDB database(folder.path(), prompts, [] {});
    TdtmJX jx(
        database, prompts, [] {}, folder.path());
    RecordSet& a = *jx.cdsEnderco;
    a.append();
    auto message = [&] { return Addresses::check(a).message; };
    // Checks run in a fixed order: CEP, UF, municipality, street type, then street. Each test step
    // fills one field and expects the next message.
    a.setValue("CEP", "700001");
    EXPECT_EQ(message(), QStringLiteral("CEP inválido!"));
    a.setValue("CEP", "7000012"); // seven characters pass
    EXPECT_EQ(message(), QStringLiteral("A UF deve ser informada!"));
    a.setValue("ID_UF", 10);
    EXPECT_EQ(message(), QStringLiteral("O Município deve ser informado!"));
    a.setValue("LOCALIDADE", "CIDADE");
    EXPECT_EQ(message(), QStringLiteral("O Tipo do Logradouro deve ser informado!"));
    a.setValue("TIPO_LOGRADOURO", 1);
    EXPECT_EQ(message(), QStringLiteral("O Logradouro deve ser informado!"));
    a.setValue("LOGRADOURO", "X");
    EXPECT_TRUE(Addresses::check(a).ok());

    a.setValue("COD_TIPO_COMPLEMENTO1", "AP");
    a.setValue("COMPLEMENTO1", "101");
    a.setValue("COD_TIPO_COMPLEMENTO3", "BL");
    // A complement type without its text is reported, and so is text without its type.
    EXPECT_EQ(message(), QStringLiteral("O Complemento 3 deve ser informado!"));
    a.setValue("COD_TIPO_COMPLEMENTO1", QVariant());
    EXPECT_EQ(message(), QStringLiteral("O Tipo de Complemento 1 deve ser informado!"));
    a.setValue("COD_TIPO_COMPLEMENTO1", "AP");
    a.setValue("COMPLEMENTO3", "A");
    a.setValue("COMPLEMENTO6", "Z");
    // focusField names the column the form should focus, here the missing type column.
    EXPECT_EQ(message(), QStringLiteral("O Tipo Complemento 6 deve ser informado!"));
    EXPECT_EQ(Addresses::check(a).focusField, QStringLiteral("COD_TIPO_COMPLEMENTO6"));
    // typedText upper-cases by default, writes & as E and turns angle brackets into parentheses.
    // Passing false keeps the case, as for e-mail.
    EXPECT_EQ(Addresses::typedText("rua a&b <x>"), QStringLiteral("RUA AEB (X)"));
    EXPECT_EQ(Addresses::typedText("x&y@a.com", false), QStringLiteral("xey@a.com"));
}

TEST_F(Requests, AddressFormScratchRowNeverReachesTheDatabase)
{
    create("11222333000181");
    Addresses& addresses = m_life->addresses();
    RecordSet& estab = *m_jx->cdsSolicIEEndEstab;
    // CarregarEndereco fills the scratch set from the given link, and DevolverEndereco copies the
    // scratch back into the target set only. No address row is written until save.
    addresses.CarregarEndereco(m_jx->cdsSolicitacaoIE->value("ID_ENDERECO_ESTABELECIMENTO"), estab);
    typeAddress(*m_jx->cdsEnderco);
    addresses.DevolverEndereco(estab);
    EXPECT_EQ(estab.text("LOGRADOURO"), "DAS FLORES");
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 0);
    // Cancelled form: nothing copied.
    addresses.CarregarEndereco(QVariant(), estab);
    m_jx->cdsEnderco->setValue("LOGRADOURO", "OUTRA");
    // discardScratch drops the edited scratch without copying it back to the target.
    addresses.discardScratch();
    EXPECT_EQ(estab.text("LOGRADOURO"), "DAS FLORES");
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 1);
}

TEST_F(Requests, TheScratchRowIsTheOwnersStoredAddressAndNoOtherRowIsEverRead)
{
    // Three stored addresses; the middle one is the owner's.
    for (const char* street : { "PRIMEIRA", "SEGUNDA", "TERCEIRA" })
        m_db->connection().exec(QStringLiteral("INSERT INTO ENDERECO (LOGRADOURO, CEP) VALUES ('%1', '70000123')")
                                    .arg(QLatin1String(street)));
    const qint64 middle = count("SELECT ID_ENDERECO FROM ENDERECO WHERE LOGRADOURO = 'SEGUNDA'");
    // Opening the scratch set reads none of the three stored rows.
    m_jx->openSet(*m_jx->cdsEnderco);
    EXPECT_EQ(m_jx->cdsEnderco->count(), 0);
    EXPECT_EQ(m_jx->cdsComunicacao->count(), 0);

    create("11222333000181");
    Addresses& addresses = m_life->addresses();
    RecordSet& scratch = *m_jx->cdsEnderco;
    RecordSet& estab = *m_jx->cdsSolicIEEndEstab;
    estab.append();
    estab.setValue("LOGRADOURO", "DIGITADA");
    addresses.CarregarEndereco(middle, estab);
    EXPECT_EQ(scratch.state(), RecordSet::State::Edit);
    EXPECT_EQ(scratch.count(), 1);
    EXPECT_EQ(scratch.value("ID_ENDERECO").toLongLong(), middle);
    // Loading puts the owner's stored row in Edit state, with the target's unsaved values laid
    // over the stored ones.
    EXPECT_EQ(scratch.text("LOGRADOURO"), "DIGITADA"); // the target's values, over the stored ones
    addresses.discardScratch();
    // No link, or a link to a row that is gone: a new scratch row.
    for (const QVariant& link : { QVariant(), QVariant(0), QVariant(middle + 100) }) {
        addresses.CarregarEndereco(link, estab);
        EXPECT_EQ(scratch.state(), RecordSet::State::Insert);
        EXPECT_EQ(scratch.count(), 1);
        addresses.discardScratch();
        EXPECT_EQ(scratch.count(), 0);
    }
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 3);
}

TEST_F(Requests, ClearingTheCorrespondenceAddress)
{
    create("11222333000181");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    typeAddress(*m_jx->cdsSolicIEEndCorresp);
    ASSERT_TRUE(save().saved);
    EXPECT_EQ(count("SELECT count(*) FROM ENDERECO"), 2);
    Addresses& addresses = m_life->addresses();
    EXPECT_TRUE(addresses.canClearCorrespondence());
    m_life->beginEdit();
    // LimparEndCorrespondencia deletes the stored correspondence address straight away inside the
    // open operation. A query on the same connection therefore sees one row before any save.
    addresses.LimparEndCorrespondencia();
    // Deleted at once inside the open operation, before any save.
    db::Statement inside = m_db->connection().prepare("SELECT count(*) FROM ENDERECO");
    inside.step();
    EXPECT_EQ(inside.int64(0), 1);
    // Once the address is cleared, there is nothing left to clear.
    EXPECT_FALSE(addresses.canClearCorrespondence());
}
