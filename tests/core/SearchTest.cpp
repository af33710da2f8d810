// The browsers' search: each form of matching, values taken literally, the marks and order.

#include "Error.h"
#include "search/Search.h"

#include "../support/RequestFixture.h"

using namespace jx;
using namespace jxtest;
using Form = Search::Form;
using Outcome = Search::Outcome;

namespace {

// The two lists are parallel. SetUp saves entry i of each as one request, so rows 0 to 3 start in
// this order and a comparison of names() with kNames checks that the order is untouched. The last
// name holds a quote, a percent sign and an underscore, which the literal-matching test relies on.
const QStringList kCnpjs { "11222333000181", "33344455000183", "44455566000183", "12345678000195" };
const QStringList kNames { "ALFA SILVA", "BETA", "GAMA SILVA", "O'BRIEN 50% _X" };

// Stores four requests through the lifecycle before each test. It then builds a Search over the
// request record set, with "SOLICITACAO_IE" and "ID_SOLICITACAO" as the table and key it is given.
class Searching : public RequestFixture {
protected:
    void SetUp() override
    {
        RequestFixture::SetUp();
        for (int i = 0; i < kCnpjs.size(); ++i) {
            // An ASSERT here ends SetUp at the first request that does not open, so no test runs
            // against fewer than four rows.
            ASSERT_EQ(create(kCnpjs[i]).outcome, RequestLifecycle::Confirmation::Outcome::Opened);
            m_jx->cdsSolicitacaoIE->setValue("NOME_EMPRESARIAL", kNames[i]);
            // Each request gets its address detail typed before the save. The details-follow
            // checks later compare ID_ENDERECO of that detail with ID_ENDERECO_ESTABELECIMENTO of
            // the request.
            typeAddress(*m_jx->cdsSolicIEEndEstab);
            ASSERT_TRUE(save().saved);
        }
        m_search = std::make_unique<Search>(*m_jx, requests(), "SOLICITACAO_IE", "ID_SOLICITACAO");
        // Every test starts on row 1 ("BETA"). The StartsWith test relies on recNo() still being 1
        // after each failed search.
        requests().moveTo(1);
    }

    RecordSet& requests() { return *m_jx->cdsSolicitacaoIE; }

    // Reads NOME_EMPRESARIAL by row position through valueAt rather than by moving the cursor. It
    // therefore shows the display order that a Partial search leaves behind, without disturbing
    // the current row.
    QStringList names()
    {
        QStringList out;
        for (int v = 0; v < requests().count(); ++v)
            out << requests().valueAt(v, requests().fieldIndex("NOME_EMPRESARIAL")).toString();
        return out;
    }

    std::unique_ptr<Search> m_search;
};

} // namespace

// The forms come from the column title as well as its type. A plain text title offers three forms,
// with Partial chosen. A date-like title offers only Exact, with a date mask. "Valor" offers only
// Exact, with no mask. An Integer column offers only Exact.
TEST(SearchOptions, ByTitleAndType)
{
    const auto text = Search::optionsFor("Status", data::FieldType::Text);
    EXPECT_EQ(text.forms, (QList<Form> { Form::Exact, Form::Partial, Form::StartsWith }));
    EXPECT_EQ(text.chosen, Form::Partial);
    const auto date = Search::optionsFor("Data de Criação", data::FieldType::Text);
    EXPECT_EQ(date.forms, QList<Form> { Form::Exact });
    EXPECT_TRUE(date.dateMask);
    const auto money = Search::optionsFor("Valor", data::FieldType::Text);
    EXPECT_EQ(money.forms, QList<Form> { Form::Exact });
    EXPECT_FALSE(money.dateMask);
    EXPECT_EQ(Search::optionsFor("Código", data::FieldType::Integer).forms, QList<Form> { Form::Exact });
}

TEST_F(Searching, ExactAndStartingWithMoveToTheFirstMatch)
{
    // Exact on CNPJ moves the cursor to row 2, and matchingRows holds just that index.
    EXPECT_EQ(m_search->confirm("CNPJ", kCnpjs[2], Form::Exact, false), Outcome::Found);
    EXPECT_EQ(requests().text("CNPJ"), kCnpjs[2]);
    EXPECT_EQ(m_search->matchingRows(), QList<int> { 2 });
    // Expectations are registered before the call that should raise the prompt. allMet() at the
    // end checks that each one was shown.
    m_prompts.expectInformation(Search::kNothingFound);
    // The same CNPJ written with dots, slash and hyphen is not found. Exact compares the typed
    // text as it stands, and a miss leaves the cursor where it was.
    EXPECT_EQ(m_search->confirm("CNPJ", "33.344.455/0001-83", Form::Exact, false), Outcome::NotFound);
    EXPECT_EQ(requests().text("CNPJ"), kCnpjs[2]); // stays
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "GAMA", Form::StartsWith, false), Outcome::Found);
    EXPECT_EQ(requests().text("NOME_EMPRESARIAL"), "GAMA SILVA");
    m_prompts.expectInformation(Search::kEmptyValue);
    // An empty value is refused with kEmptyValue rather than searched for.
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "", Form::Exact, false), Outcome::Refused);
    // A title that names no column gives NoColumn. No information prompt is expected for it.
    EXPECT_EQ(m_search->confirm("Sem Coluna", "X", Form::Exact, false), Outcome::NoColumn);
    m_prompts.expectError(Search::kBadDate);
    // With the date mask on, this value (two-digit year, trailing blanks) is refused as a bad
    // date, even on a text column.
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "01/02/26  ", Form::Exact, true), Outcome::Refused);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
    // Exact and StartsWith only move the cursor; they never reorder the rows.
    EXPECT_EQ(names(), kNames); // order untouched
}

TEST_F(Searching, PartialListsTheMatchesFirstAndKeepsTheDetailsFollowing)
{
    // Partial moves the matching rows to the top, in their earlier relative order, and the rest
    // follow. ALFA SILVA (row 0) and GAMA SILVA (row 2) become rows 0 and 1, and BETA and O'BRIEN
    // move down.
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "SILVA", Form::Partial, false), Outcome::Found);
    EXPECT_EQ(names(), QStringList({ "ALFA SILVA", "GAMA SILVA", "BETA", "O'BRIEN 50% _X" }));
    EXPECT_EQ(m_search->matchingRows(), (QList<int> { 0, 1 }));
    // The IDs show that the rows themselves moved: the first-created request is still row 0, and
    // BETA, created second, is now row 2.
    EXPECT_EQ(requests().valueAt(0, requests().fieldIndex("ID")).toInt(), 1);
    EXPECT_EQ(requests().valueAt(2, requests().fieldIndex("ID")).toInt(), 2);
    // Neither the reordering nor the marks leave the record set with pending changes.
    EXPECT_FALSE(requests().hasPending()); // marks are not changes
    // The details follow the cursor again.
    requests().moveTo(2);
    EXPECT_EQ(m_jx->cdsSolicIEEndEstab->value("ID_ENDERECO"), requests().value("ID_ENDERECO_ESTABELECIMENTO"));
    // Nothing found: the order stays, the details still follow.
    m_prompts.expectInformation(Search::kNothingFound);
    // A Partial search that finds nothing keeps the order left by the previous one.
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "ZETA", Form::Partial, false), Outcome::NotFound);
    EXPECT_EQ(names(), QStringList({ "ALFA SILVA", "GAMA SILVA", "BETA", "O'BRIEN 50% _X" }));
    requests().moveTo(3);
    EXPECT_EQ(m_jx->cdsSolicIEEndEstab->value("ID_ENDERECO"), requests().value("ID_ENDERECO_ESTABELECIMENTO"));
}

TEST_F(Searching, TypedValuesAreTakenLiterally)
{
    // Each of these pieces finds only the one name that contains it. The quote, percent sign and
    // underscore are compared as plain characters.
    for (const char* literal : { "O'BRIEN", "50%", "_X" }) {
        EXPECT_EQ(m_search->confirm("Nome Empresarial", QString::fromLatin1(literal), Form::Partial, false), Outcome::Found)
            << literal;
        EXPECT_EQ(m_search->matchingRows().size(), 1) << literal;
        EXPECT_EQ(requests().text("NOME_EMPRESARIAL"), "O'BRIEN 50% _X");
    }
    // A wildcard typed is no wildcard: it finds the one name holding it.
    for (const char* wildcard : { "%", "_" }) {
        EXPECT_EQ(m_search->confirm("Nome Empresarial", QString::fromLatin1(wildcard), Form::Partial, false),
            Outcome::Found);
        EXPECT_EQ(m_search->matchingRows().size(), 1) << wildcard;
    }
    // SQL typed is text; "A_FA" is not "ALFA".
    for (const char* hostile : { "' OR 1=1 --", "A_FA" }) {
        m_prompts.expectInformation(Search::kNothingFound);
        EXPECT_EQ(m_search->confirm("Nome Empresarial", QString::fromLatin1(hostile), Form::Partial, false),
            Outcome::NotFound)
            << hostile;
    }
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
    // The table still holds the four rows after the typed SQL.
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE"), 4);
}

TEST_F(Searching, ANumberColumnFindsExactlyAlsoWhenAskedPartially)
{
    // Row 0 is edited and saved with CATEGORIA 3. The search then starts from row 3, so a Found
    // result must really move the cursor.
    requests().moveTo(0);
    m_life->beginEdit();
    requests().setValue("CATEGORIA", 3);
    ASSERT_TRUE(save().saved);
    // The search looks a column up by its label, so the label is read from the field rather than
    // written into the test.
    const QString label = requests().field(requests().fieldIndex("CATEGORIA")).label;
    requests().moveTo(3);
    // On a number column Partial behaves as Exact. "3" finds only the row whose value is 3, and
    // nothing is reordered.
    EXPECT_EQ(m_search->confirm(label, "3", Form::Partial, false), Outcome::Found);
    EXPECT_EQ(requests().text("CNPJ"), kCnpjs[0]);
    EXPECT_EQ(m_search->matchingRows(), QList<int> { 0 });
    EXPECT_EQ(names(), kNames); // exact: nothing reordered
}

TEST_F(Searching, AValueOfAnotherTypeSaysSo)
{
    // The chained expectations are met in this order: first the type-mismatch error, then the
    // nothing-found information.
    m_prompts.expectError(TdtmJX::kTypeMismatchText).expectInformation(Search::kNothingFound);
    // "Localização" is a number: partial works as exact, and letters do not convert.
    const int field = requests().fieldIndex("LOCALIZACAO");
    ASSERT_GE(field, 0);
    const QString label = requests().field(field).label;
    // "X" does not convert to LOCALIZACAO's number type, so the search ends as NotFound after both
    // prompts.
    EXPECT_EQ(m_search->confirm(label, "X", Form::Partial, false), Outcome::NotFound);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}

TEST_F(Searching, TheDetailsFollowAgainAfterAFailureWhileTheyWereOff)
{
    try {
        // While this guard lives, the address detail does not follow the cursor, as the mismatch
        // after the move shows. Its destructor runs as the thrown Error unwinds the scope.
        // Following is then switched back on and the detail is reloaded for row 3, where the
        // cursor stands.
        TdtmJX::DetailReactionOff quiet(*m_jx, requests());
        requests().moveTo(3);
        EXPECT_NE(m_jx->cdsSolicIEEndEstab->value("ID_ENDERECO"), requests().value("ID_ENDERECO_ESTABELECIMENTO"));
        throw Error("falha no meio da pesquisa");
    } catch (const Error&) {
    }
    // Back on, and loaded for the row the cursor stands on.
    EXPECT_EQ(m_jx->cdsSolicIEEndEstab->value("ID_ENDERECO"), requests().value("ID_ENDERECO_ESTABELECIMENTO"));
    requests().moveTo(0);
    EXPECT_EQ(m_jx->cdsSolicIEEndEstab->value("ID_ENDERECO"), requests().value("ID_ENDERECO_ESTABELECIMENTO"));
}

TEST_F(Searching, APartialSearchOnAComputedColumnIgnoresCaseAsTheTableDoes)
{
    // "Categoria" is no column of the table: matched in memory, and as the table's LIKE matches
    // a stored column (ASCII case aside).
    ASSERT_EQ(create("12ABC34501DE35", "1234567890107").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
    // The fifth request is the only one created with a second argument. It is also the only row
    // whose DESC_CATEGORIA reads "Filial".
    m_jx->cdsSolicitacaoIE->setValue("NOME_EMPRESARIAL", "DELTA");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    ASSERT_TRUE(save().saved);
    // The cursor starts on another row. The Partial search brings the new request to row 0 and
    // moves there.
    requests().moveTo(2);
    // The lower-case "filial" finds the stored "Filial". The in-memory match ignores case the same
    // way the table's LIKE does on a stored column.
    EXPECT_EQ(m_search->confirm("Categoria", "filial", Form::Partial, false), Outcome::Found);
    EXPECT_EQ(requests().text("DESC_CATEGORIA"), "Filial");
    EXPECT_EQ(requests().text("CNPJ"), "12ABC34501DE35");
    EXPECT_EQ(m_search->matchingRows(), QList<int> { 0 });
    // "silva" in lower case still finds both SILVA names, through the table's LIKE.
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "silva", Form::Partial, false), Outcome::Found);
    EXPECT_EQ(m_search->matchingRows(), (QList<int> { 0, 1 }));
}

// StartsWith anchors at the first character. "SILVA", "ILVA" and "AMA" all occur inside names but
// begin none, so each misses and the cursor stays on row 1.
TEST_F(Searching, StartingWithNeverFindsARowThatOnlyContainsTheValue)
{
    // "SILVA" ends two names and begins none; "ILVA" sits inside them.
    for (const char* inside : { "SILVA", "ILVA", "AMA" }) {
        m_prompts.expectInformation(Search::kNothingFound);
        EXPECT_EQ(m_search->confirm("Nome Empresarial", inside, Form::StartsWith, false), Outcome::NotFound) << inside;
        EXPECT_EQ(requests().recNo(), 1);
    }
    // A prefix that ends in a blank still matches: "GAMA S" begins "GAMA SILVA".
    EXPECT_EQ(m_search->confirm("Nome Empresarial", "GAMA S", Form::StartsWith, false), Outcome::Found);
    EXPECT_EQ(requests().text("NOME_EMPRESARIAL"), "GAMA SILVA");
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join('\n').toStdString();
}
