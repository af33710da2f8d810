// The data sections of the delivery files and the generation of the files themselves.

#include "Error.h"
#include "enablements/EnablementLifecycle.h"
#include "envelope/DeliveryCrypto.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaKey.h"
#include "layouts/DataLayouts.h"
#include "layouts/FileGeneration.h"
#include "requests/Persons.h"
#include "verification/Verification.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "../support/RequestFixture.h"

using namespace jx;
using namespace jxtest;
using L = DataLayouts;

namespace {

// Joins with newlines into a std::string, so gtest compares whole layouts as one value and prints
// them readably on failure.
std::string joined(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// The text of every leaf, in order, as "path=value", read back by an XML reader.
QStringList readBack(const QStringList& lines)
{
    // The lines are a fragment that can hold several top-level elements, a request followed by its
    // deliveries, so a dados root is wrapped around them; it is then dropped from every path.
    QXmlStreamReader xml(QStringLiteral("<dados>") + lines.join(u'\n') + QStringLiteral("</dados>"));
    QStringList path;
    QStringList out;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            // Text gathered before a child element starts belongs to no leaf and is discarded
            // here.
            text.clear();
        } else if (xml.isCharacters()) {
            // The reader hands back unescaped text, so "&amp;" reads as "&" and the leaves compare
            // with the values as stored.
            text += xml.text();
        } else if (xml.isEndElement()) {
            // Whitespace-only text, such as the newline between lines, is not a leaf, but a real
            // value is kept untrimmed: "<a>\n<b>x</b>\n</a>" gives only "a/b=x".
            if (!text.trimmed().isEmpty())
                out << path.mid(1).join(u'/') + u'=' + text;
            // Clearing after each end keeps a parent's closing tag from reporting its last child's
            // text again.
            text.clear();
            path.removeLast();
        }
    }
    // A stray "&" or "<" in the lines makes the reader fail, and that fails the calling test here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Adds a Persons editor for partners and responsibles on top of the request fixture.
class Layouts : public RequestFixture {
protected:
    void SetUp() override
    {
        RequestFixture::SetUp();
        // Made after the base SetUp, because it needs the program state and the lifecycle's
        // addresses that SetUp builds.
        m_persons = std::make_unique<Persons>(*m_jx, m_prompts, m_life->addresses());
    }

    // Adds and stores one partner of identification type 4 with the given share. A failed store
    // ends only this helper, since gtest's fatal assertions return from the function they are in.
    void addPartner(const QString& id, const QVariant& share)
    {
        m_persons->beginAdd(Persons::Kind::Partner);
        RecordSet& p = *m_jx->cdsSolicitacao_IE_Socio;
        p.setValue("TIPO_IDENTIFICACAO", 4);
        p.setValue("IDENTIFICACAO", id);
        p.setValue("RESPONSAVEL_MASTER", "N");
        p.setValue("PARTICIPACAO", share);
        p.setValue("PARTICIPACAO_DATA_INICIO", QDate(2005, 2, 1));
        typeAddress(*m_jx->cdsIESocioEnd);
        ASSERT_TRUE(m_persons->store(Persons::Kind::Partner));
    }

    QStringList lines()
    {
        // Each call makes a fresh DataLayouts, so the lines reflect the record sets as they stand
        // now.
        DataLayouts layouts(*m_jx);
        return layouts.MontarDadosSolicitacao();
    }

    std::unique_ptr<Persons> m_persons;
};

} // namespace

TEST(ValueForms, AtTheirEdges)
{
    EXPECT_EQ(L::wholeText(QVariant()), "");
    EXPECT_EQ(L::wholeText(qint64(1147)), "1147");
    // Whole numbers come out without decimals, whether they are stored as an integer or as a
    // double.
    EXPECT_EQ(L::wholeText(1147.0), "1147");
    // Reals use a decimal comma and drop trailing zeros; 33.333333333333336 keeps 15 significant
    // digits, "33,3333333333333".
    EXPECT_EQ(L::realText(50.0), "50");
    EXPECT_EQ(L::realText(12.5), "12,5");
    EXPECT_EQ(L::realText(33.333333333333336), "33,3333333333333");
    EXPECT_EQ(L::realText(QVariant()), "");
    // Money is an integer count of ten-thousandths: 1 gives "0,0001", 12345000 is 1234.5 and is
    // written "1234,5", and -15000 gives "-1,5".
    EXPECT_EQ(L::moneyText(qint64(1)), "0,0001");
    EXPECT_EQ(L::moneyText(qint64(12345000)), "1234,5");
    EXPECT_EQ(L::moneyText(qint64(10000000)), "1000");
    EXPECT_EQ(L::moneyText(qint64(-15000)), "-1,5");
    EXPECT_EQ(L::moneyText(QVariant()), "");
    // A moment at midnight is written as the date alone; any other time, even one second past
    // midnight, is written in full.
    EXPECT_EQ(L::dateTimeText("2026-12-09 00:00:00"), "09/12/2026");
    EXPECT_EQ(L::dateTimeText("2026-12-09 00:00:01"), "09/12/2026 00:00:01");
    EXPECT_EQ(L::dateTimeText("2026-12-09"), "09/12/2026");
    EXPECT_EQ(L::dateTimeText(QDateTime(QDate(2026, 1, 2), QTime(23, 5, 9))), "02/01/2026 23:05:09");
    // dateText drops the time, whatever it is.
    EXPECT_EQ(L::dateText("2026-12-09 10:11:12"), "09/12/2026");
    EXPECT_EQ(L::dateTimeText(QVariant()), "");
    // N drops accents and brackets; N1 keeps accents and escapes; raw values escape.
    EXPECT_EQ(L::normalised(QStringLiteral("São João & <Cia>")), "Sao Joao &amp; (Cia)");
    EXPECT_EQ(L::receiptText(QStringLiteral("Recibo: São & <x>")), "Recibo: São &amp; &lt;x&gt;");
    EXPECT_EQ(L::escaped(QStringLiteral("</cnpj><cnpj>1 & 2")), "&lt;/cnpj&gt;&lt;cnpj&gt;1 &amp; 2");
    // Text where a number belongs (a file of another program) is escaped too.
    EXPECT_EQ(L::wholeText(QStringLiteral("1</cae><cae>2")), "1&lt;/cae&gt;&lt;cae&gt;2");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so whole numbers must not pass
    // through floating point.
    EXPECT_EQ(L::wholeText(qint64(9007199254740993)), "9007199254740993");
}

TEST(ValueForms, MidnightStaysMidnightWhereTheClockSkipsIt)
{
    // 3 October 1999 began at 01:00 in Brasília: the date must not gain an hour.
    const QByteArray before = qgetenv("TZ");
    // Setting TZ and calling tzset makes the C library's local-time conversions use that zone. The
    // earlier value is restored below, and only EXPECT checks come in between, so the restore
    // always runs.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    EXPECT_EQ(L::dateTimeText("1999-10-03"), "03/10/1999");
    EXPECT_EQ(L::dateTimeText("1999-10-03 00:00:00"), "03/10/1999");
    EXPECT_EQ(L::dateTimeText("2018-11-04 00:30:00"), "04/11/2018 00:30:00");
    // The 14 digits are year, month, day, hours, minutes and seconds, and midnight stays 000000.
    EXPECT_EQ(L::momentDigits("1999-10-03"), "19991003000000");
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}

TEST_F(Layouts, ANewRequestHasEveryAlwaysElementAndNoOptionalOne)
{
    ASSERT_EQ(create("11222333000181").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    r.setValue("DATACRIACAO", QDateTime(QDate(2026, 12, 9), QTime(10, 20, 30)));
    // The typed "1234,50" comes out as "1234,5".
    r.setValue("RECEITA_BRUTA", "1234,50");
    const QStringList l = lines();
    // The data and status attributes are empty, and the creation moment keeps its time because it
    // is not midnight.
    EXPECT_EQ(l.first(), "<solicitacao data=\"\" status=\"\" datacriacao=\"09/12/2026 10:20:30\">");
    EXPECT_TRUE(l.contains("<cnpj>11222333000181</cnpj>"));
    EXPECT_TRUE(l.contains("<localizacao>QZ</localizacao>"));
    EXPECT_TRUE(l.contains("<nire></nire>"));
    EXPECT_TRUE(l.contains("<desmembramento_cnaef_principal></desmembramento_cnaef_principal>"));
    EXPECT_TRUE(l.contains("<limite_receita_bruta_anual_prevista>1234,5</limite_receita_bruta_anual_prevista>"));
    EXPECT_TRUE(l.contains("<nome_fantasia></nome_fantasia>"));
    EXPECT_TRUE(l.filter("natureza_juridica").isEmpty());
    EXPECT_TRUE(l.filter("nome_empresarial").isEmpty());
    EXPECT_TRUE(l.filter("ident_contabilista").isEmpty());
    EXPECT_TRUE(l.filter("situacao_especial").isEmpty());
    EXPECT_TRUE(l.filter("correspondencia").isEmpty());
    EXPECT_TRUE(l.filter("socio").isEmpty());
    EXPECT_TRUE(l.filter("entrega").isEmpty());
    EXPECT_TRUE(l.filter("ie_incorporadas").isEmpty());
    EXPECT_EQ(l.filter("<comunicacao>").size(), 1); // the establishment's, even empty
    EXPECT_EQ(l.last(), "</solicitacao>");
    // Each of these five address elements appears once: only the establishment's address is
    // written, with no correspondence address.
    EXPECT_EQ(l.filter(QRegularExpression("^<(cep|uf|municipio|numero|des_complemento6)>")).size(), 5);
    // The vínculo is written by its description, the localisation by its name.
    EXPECT_EQ(l.filter("<incorporacao_fusao_cisao_total>").size(), 1);
    EXPECT_FALSE(l.contains("<incorporacao_fusao_cisao_total></incorporacao_fusao_cisao_total>"));
    // 99 is written as "Outra UF", and 98 gives an empty vínculo element.
    r.setValue("LOCALIZACAO", 99);
    r.setValue("VINCULO", 98);
    const QStringList other = lines();
    EXPECT_TRUE(other.contains("<localizacao>Outra UF</localizacao>"));
    EXPECT_TRUE(other.contains("<incorporacao_fusao_cisao_total></incorporacao_fusao_cisao_total>"));
    // Called only for its check that the lines are well-formed XML.
    readBack(other);
}

TEST_F(Layouts, PartnersResponsiblesLinkedRowsAndDeliveriesInTheirOrder)
{
    ASSERT_EQ(create("11222333000181").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    // The business name is normalised: read back, the accent is gone, the brackets are parentheses
    // and the ampersand is a plain one.
    r.setValue("NOME_EMPRESARIAL", QStringLiteral("SÃO & <FILHOS>"));
    // Raw fields are escaped, so even text that looks like closing tags reads back exactly as
    // stored.
    r.setValue("ORGAO_LICENCIADOR", "QZ</x><y>");
    r.setValue("ID_SITUACAO_ESPESCIAL", 2);
    r.setValue("PROCESSO_NUMERO", "12&3");
    r.setValue("PROCESSO_DATA_INICIO", QDate(2026, 1, 2));
    r.setValue("DOCUMENTO_CONTABILISTA_TIPO", 4);
    r.setValue("DOCUMENTO_CONTABILISTA_NUMERO", "52998224725");
    r.setValue("ID_DESMEMBRAMENTO1", 7);
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    // The municipality comes from LOCALIDADE, trimmed and without accents: "BRASILIA".
    m_jx->cdsSolicIEEndEstab->setValue("LOCALIDADE", QStringLiteral("  BRASÍLIA  "));
    m_jx->cdsSolicIEEndEstab->setValue("NUMERO", "1&<2");
    ASSERT_TRUE(save().saved) << m_prompts.shown().join('\n').toStdString();
    m_life->beginEdit();
    // Partners are written in the order they were added; their shares give "50", "12,5", and an
    // empty percentual for the null one.
    for (const auto& [id, share] : { std::pair { "52998224725", QVariant(50.0) },
             std::pair { "11144477735", QVariant(12.5) }, std::pair { "39053344705", QVariant() } })
        addPartner(QString::fromLatin1(id), share);
    m_persons->beginAdd(Persons::Kind::Responsible);
    m_jx->cdsSolicitacao_IE_Responsavel->setValue("IDENTIFICACAO", "87748248800");
    m_jx->cdsSolicitacao_IE_Responsavel->setValue("ID_FUNCAO", 1);
    ASSERT_TRUE(m_persons->store(Persons::Kind::Responsible));
    const qint64 id = r.value("ID_SOLICITACAO").toLongLong();
    {
        db::Statement s = m_db->connection().prepare(
            "INSERT INTO ENTREGAS (SOLICITACAO_ID, NUMEROPROTOCOLO, FORMAENTREGA, DATAHORAPROTOCOLO, RECIBO) VALUES "
            "(?, ?, ?, ?, ?)");
        // The statement is reset and rebound for each row. The first protocol moment is at
        // midnight, the second one second past eight.
        for (int n = 1; n <= 2; ++n) {
            s.reset();
            s.bind(1, id);
            s.bind(2, QStringLiteral("P%1").arg(n));
            s.bind(3, n == 1 ? "D" : "T");
            s.bind(4, n == 1 ? "2026-12-09 00:00:00" : "2026-12-09 08:00:01");
            // The receipt is bound as bytes, not as a QString, so the layout has to convert its
            // encoding itself; it also carries a CRLF, an "&" and a "<".
            s.bind(5, QByteArray("Recebido em Bras\xEDlia \x96 \x93" "ZKF\x94 & <x>\r\nfim"));
            s.run();
        }
        // A delivery of another request, id + 1, which must not appear among this request's lines.
        db::Statement other = m_db->connection().prepare("INSERT INTO ENTREGAS (SOLICITACAO_ID) VALUES (?)");
        other.bind(1, id + 1);
        other.run();
    }
    m_jx->cdsSolicitacao_IE_Socio->moveTo(0); // the walk starts from the first whatever the cursor

    const QStringList l = lines();
    const QStringList leaves = readBack(l);
    EXPECT_TRUE(leaves.contains("solicitacao/identificacao/nome_empresarial=SAO & (FILHOS)")) << joined(leaves);
    EXPECT_TRUE(leaves.contains(
        "solicitacao/qualificacao/numero_registro_orgao_licenciador=QZ</x><y>"));
    EXPECT_TRUE(leaves.contains("solicitacao/identificacao/situacao_especial/numero_processo=12&3"));
    EXPECT_TRUE(l.contains("<situacao_especial situacao=\"2\">"));
    EXPECT_TRUE(leaves.contains("solicitacao/dados_iniciais/ident_contabilista_empresa_contabil/numero=52998224725"));
    EXPECT_TRUE(l.contains("<desmembramento_cnaef_principal>7</desmembramento_cnaef_principal>"));
    EXPECT_TRUE(leaves.contains("solicitacao/endereco_comunicacao/estabelecimento/municipio=BRASILIA"));
    EXPECT_TRUE(leaves.contains("solicitacao/endereco_comunicacao/estabelecimento/numero=1&<2"));
    EXPECT_TRUE(leaves.contains("solicitacao/endereco_comunicacao/estabelecimento/uf=QZ"));
    EXPECT_EQ(leaves.filter("socio/dados_cadastrais/identificacao/numero=").join(u','),
        "solicitacao/socio/dados_cadastrais/identificacao/numero=52998224725,"
        "solicitacao/socio/dados_cadastrais/identificacao/numero=11144477735,"
        "solicitacao/socio/dados_cadastrais/identificacao/numero=39053344705");
    // Filtering the raw lines rather than the read-back leaves keeps the empty percentual visible.
    EXPECT_EQ(l.filter("<percentual>").join(u','), "<percentual>50</percentual>,<percentual>12,5</percentual>,<percentual></percentual>");
    EXPECT_EQ(l.filter("<socio>").size(), 3);
    EXPECT_EQ(l.filter("<responsavel>").size(), 1);
    EXPECT_TRUE(leaves.contains("solicitacao/responsavel/cpf=87748248800"));
    // Deliveries after the request, its own only, in their order; the receipt, stored in
    // Windows-1252, keeps its accents and typographic marks.
    const int end = int(l.indexOf("</solicitacao>"));
    EXPECT_EQ(l.filter("<entrega>").size(), 2);
    // The first delivery comes straight after the request's closing line.
    EXPECT_EQ(l.indexOf("<entrega>"), end + 1);
    EXPECT_EQ(l.filter("<num_protocolo>").join(u','), "<num_protocolo>P1</num_protocolo>,<num_protocolo>P2</num_protocolo>");
    // The midnight protocol moment shows the date alone, and the other shows its time.
    EXPECT_TRUE(l.contains("<data_hora_protocolo>09/12/2026</data_hora_protocolo>"));
    EXPECT_TRUE(l.contains("<data_hora_protocolo>09/12/2026 08:00:01</data_hora_protocolo>"));
    EXPECT_TRUE(l.join(u'\n').contains(QStringLiteral("<recibo>Recebido em Brasília – “ZKF” &amp; &lt;x&gt;\r\nfim</recibo>")));
    m_persons->discard(Persons::Kind::Partner);
}

TEST_F(Layouts, AControlCharacterRefusesTheFilingNotTheFile)
{
    ASSERT_EQ(create("11222333000181").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
    // A control character in any text refuses the whole request with an Error, and no lines are
    // returned.
    m_jx->cdsSolicitacaoIE->setValue("NOME_FANTASIA", QStringLiteral("A\x01B"));
    DataLayouts layouts(*m_jx);
    EXPECT_THROW(layouts.MontarDadosSolicitacao(), Error);
    // Cleared so that the same layouts object can be used again below.
    m_jx->cdsSolicitacaoIE->setValue("NOME_FANTASIA", QVariant());
    // A quote cannot add an attribute.
    m_jx->cdsSolicitacaoIE->setValue("STATUS", "\"");
    // The first line normally holds three attributes, six quotes; still six means the quote in
    // STATUS was escaped rather than closing its attribute.
    EXPECT_EQ(layouts.MontarDadosSolicitacao().first().count(u'"'), 6);
}

TEST_F(Layouts, AnEnablementWithAndWithoutAddressAndContact)
{
    EnablementLifecycle life(*m_jx, m_prompts, Verification::check(*m_jx));
    ASSERT_TRUE(life.beginNew());
    RecordSet& e = *m_jx->cdsSolicitacao_Contab;
    e.setValue("TIPO_IDENTIFICACAO", 3);
    e.setValue("IDENTIFICACAO", "11222333000181");
    // The e-mail is normalised: the accent is dropped and the ampersand escaped.
    e.setValue("EMAIL_RESPONSAVEL", QStringLiteral("joão&maria@x.com"));
    // A midnight creation moment shows as the date alone in the first line.
    e.setValue("DATACRIACAO", QDateTime(QDate(2026, 12, 9), QTime(0, 0)));
    // Cancelling the pending rows leaves no contact and no address, so neither group is written.
    m_jx->cdsSolicitacao_Contab_Com->cancelUpdates();
    m_jx->cdsSolicitacao_Contab_End->cancelUpdates();
    DataLayouts layouts(*m_jx);
    const QStringList bare = layouts.MontarDadosHabilitacao();
    EXPECT_EQ(joined(bare),
        joined({ "<habilitacao data=\"\" status=\"\" datacriacao=\"09/12/2026\">", "<identificacao>", "<tipo>3</tipo>",
            "<numero>11222333000181</numero>", "</identificacao>", "<crc>", "<uf></uf>", "<numero></numero>",
            "<identificador></identificador>", "</crc>", "<responsavel>", "<cpf></cpf>",
            "<e_mail>joao&amp;maria@x.com</e_mail>", "<data_nascimento></data_nascimento>", "</responsavel>",
            "</habilitacao>" }));
    m_jx->cdsSolicitacao_Contab_End->append();
    m_jx->cdsSolicitacao_Contab_Com->append();
    const QStringList full = layouts.MontarDadosHabilitacao();
    EXPECT_EQ(full.filter("<endereco>").size(), 1);
    EXPECT_EQ(full.filter("<comunicacao>").size(), 1);
    // One row each adds the endereco container (2 lines) with 21 address leaves and the
    // comunicacao container (2 lines) with 5 contact leaves: 30 lines in all.
    EXPECT_EQ(full.size(), bare.size() + 2 + 21 + 2 + 5);
    life.abandon();
}

TEST_F(Layouts, GenerationWritesVerifiedFilingsAndRefusesTheOthers)
{
    // Generation needs a key pair in the BIN folder; the end of the test removes the private key
    // to show this.
    RsaKeyPair::generate().save(m_folder.path() + "/BIN");
    // Three requests; the middle one complete enough to pass, the others not.
    for (const char* cnpj : { "11222333000181", "33344455000183", "44455566000183" }) {
        // All three requests get a state registration and an address but no activity data, so only
        // the request completed below can pass verification.
        ASSERT_EQ(create(QString::fromLatin1(cnpj), "1234567890107").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
        typeAddress(*m_jx->cdsSolicIEEndEstab);
        ASSERT_TRUE(save().saved);
    }
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    ASSERT_TRUE(r.locate("CNPJ", "33344455000183"));
    m_life->beginEdit();
    typeActivityEssentials();
    // Saving with its start date leaves the middle request at status C.
    ASSERT_TRUE(m_life->save({ "01/02/2005", "", "" }).saved);
    ASSERT_EQ(r.text("STATUS"), "C");
    const QString middle = r.value("ID_SOLICITACAO").toString();

    m_jx->TipoAtual = 1;
    FileGeneration generation(*m_jx, m_folder.path());
    QStringList ids;
    QStringList failures;
    // The indexes are given out of order. One file results, for the middle request, while the two
    // that fail are listed and set to status I.
    const QStringList files = generation.GerarArquivos({ 2, 1, 0 }, ids, QString(), failures);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ids, QStringList { middle });
    EXPECT_EQ(failures.size(), 2);
    EXPECT_FALSE(failures.contains(middle));
    EXPECT_EQ(count("SELECT count(*) FROM SOLICITACAO_IE WHERE STATUS = 'I'"), 2);
    // The middle request's own creation moment: the walk leaves the cursor elsewhere, on a request
    // that may have been created a second earlier.
    ASSERT_TRUE(r.locate("ID_SOLICITACAO", middle.toLongLong()));
    // The name is the prefix, the CNPJ, the creation moment as 14 digits, then ".xml".
    const QString expectedName = QStringLiteral("JXSCNPJ33344455000183")
        + QDateTime::fromString(r.value("DATACRIACAO").toString(), "yyyy-MM-dd HH:mm:ss").toString("yyyyMMddHHmmss")
        + ".xml";
    EXPECT_EQ(QFileInfo(files.first()).fileName(), expectedName);
    // The file is written to the Temp subfolder of the program folder.
    EXPECT_EQ(QFileInfo(files.first()).absolutePath(), QFileInfo(m_folder.path() + "/Temp").absoluteFilePath());
    // The file carries the header of a branch and the data lines, plain.
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("<tipo_identificador>IE</tipo_identificador>"));
    EXPECT_TRUE(bytes.contains("<identificador>1234567890107</identificador>"));
    // Before encryption, the header identifies the branch by its IE and carries the file type as
    // checked here.
    EXPECT_TRUE(bytes.contains("<tipo_arquivo>8</tipo_arquivo>"));
    EXPECT_TRUE(bytes.contains("<cnpj>33344455000183</cnpj>"));
    TInfArquivo info;
    // The name generation builds is one that LerNomeArquivo accepts.
    EXPECT_TRUE(LerNomeArquivo(expectedName, info));

    // Again: the same name, the file replaced. Encrypted, it decrypts to the data lines.
    ASSERT_TRUE(r.locate("CNPJ", "33344455000183"));
    ids.clear();
    failures.clear();
    // An empty selection, with the cursor on the middle request, generates that request again and
    // replaces the file under the same name.
    EXPECT_EQ(generation.GerarArquivos({}, ids, QString(), failures), files);
    EXPECT_TRUE(failures.isEmpty());
    DataLayouts layouts(*m_jx);
    const QStringList dataLines = layouts.MontarDadosSolicitacao();
    ASSERT_TRUE(m_jx->crypto().CriptografarArquivo(files.first()));
    const QByteArray plain = m_jx->crypto().DescriptografarTexto(xmlfile::RetornarDados(files.first()).toLatin1());
    // The library's pass indents the lines by depth; they are otherwise the layout's.
    QStringList decrypted = QString::fromLatin1(plain).trimmed().split(QStringLiteral("\r\n"));
    for (QString& line : decrypted)
        line = line.trimmed();
    EXPECT_EQ(joined(decrypted), joined(dataLines));

    // Pending changes elsewhere in the set: refused, nothing written or applied.
    ASSERT_TRUE(r.locate("CNPJ", "11222333000181"));
    r.setValue("NOME_FANTASIA", "TYPED");
    // A pending edit on another request of the set makes generation throw before anything is
    // written or applied. The edit is cancelled afterwards so the set is clean again.
    EXPECT_THROW(generation.GerarArquivos({}, ids, QString(), failures), Error);
    r.cancelUpdates();
    ASSERT_TRUE(r.locate("CNPJ", "33344455000183"));

    // Without the keys nothing is written.
    QFile::remove(m_folder.path() + "/BIN/PrivateKey.dat");
    ids.clear();
    failures.clear();
    // Without the private key no file comes back, the middle request lands in the failures, and no
    // id is reported.
    EXPECT_TRUE(generation.GerarArquivos({}, ids, QString(), failures).isEmpty());
    EXPECT_EQ(failures, QStringList { middle });
    EXPECT_TRUE(ids.isEmpty());
}

TEST(FileNames, RecognisedAndRefused)
{
    TInfArquivo info;
    // The parts are "JX", the kind letter, the identifier type, the identifier, 8 date digits and
    // 6 time digits, then the extension.
    ASSERT_TRUE(LerNomeArquivo("JXSCNPJ1122233300018120261209102030.xml", info));
    EXPECT_EQ(info.tipoIdentificador, "CNPJ");
    EXPECT_EQ(info.identificador, "11222333000181");
    EXPECT_EQ(info.tipo, "S");
    EXPECT_EQ(info.extensao, ".xml");
    EXPECT_EQ(info.data, "09/12/2026");
    EXPECT_EQ(info.hora, "10:20:30");
    // The extension is matched in any case and reported in lower case.
    ASSERT_TRUE(LerNomeArquivo("JXHCPF5299822472520261209102030.XML", info));
    EXPECT_EQ(info.tipo, "H");
    EXPECT_EQ(info.identificador, "52998224725");
    EXPECT_EQ(info.extensao, ".xml");
    EXPECT_TRUE(LerNomeArquivo("JXSCNPJ0000000000000020261209102030.xml", info)); // only the check digits count
    // Only the last check digit differs from the name accepted above.
    EXPECT_FALSE(LerNomeArquivo("JXSCNPJ1122233300018220261209102030.xml", info)); // wrong check digit
    // The date and time digits must form a real moment.
    EXPECT_FALSE(LerNomeArquivo("JXSCNPJ1122233300018120260231102030.xml", info)); // 31/02
    EXPECT_FALSE(LerNomeArquivo("JXSCNPJ1122233300018120261209246030.xml", info)); // 24:60
    EXPECT_FALSE(LerNomeArquivo("JXSCNPJ1122233300018120261209102030.txt", info));
    EXPECT_FALSE(LerNomeArquivo("XXSCNPJ1122233300018120261209102030.xml", info));
    // The backup form is "JX", 14 digits and ".bkp", reported with kind B and its date.
    ASSERT_TRUE(LerNomeArquivo("JX20261209102030.bkp", info));
    EXPECT_EQ(info.tipo, "B");
    EXPECT_EQ(info.data, "09/12/2026");
    // The 14-digit form is a backup only with the .bkp extension.
    EXPECT_FALSE(LerNomeArquivo("JX20261209102030.xml", info));
    EXPECT_FALSE(LerNomeArquivo("JX2026120910.bkp", info));
    // Exactly the prefix, 14 digits and the extension: a kind letter or more text is no copy.
    for (const char* other : { "JX20051225101112S.bkp", "JX20051225101112H.bkp", "JX20051225101112 (2).bkp",
             "JX200512251011123.bkp", "JX20051225101112.bkp.bkp" })
        EXPECT_FALSE(LerNomeArquivo(QString::fromLatin1(other), info)) << other;
    // An alphanumeric CNPJ may hold an S, an H or "CNPJ": the kind is read where it is written.
    ASSERT_TRUE(LerNomeArquivo("JXHCNPJ12ABC34501DE3520261209102030.xml", info));
    EXPECT_EQ(info.tipo, "H");
    EXPECT_EQ(info.tipoIdentificador, "CNPJ");
    // The identifier keeps its letters; changing its last check digit, as below, gets the name
    // refused.
    EXPECT_EQ(info.identificador, "12ABC34501DE35");
    EXPECT_FALSE(LerNomeArquivo("JXHCNPJ12ABC34501DE3620261209102030.xml", info));
    // Every truncated beginning of a name, down to the empty string, is refused.
    for (const char* odd : { "", "J", "JX", "JXS", "JXH", "JXSCNPJ", "JXHCPF1" })
        EXPECT_FALSE(LerNomeArquivo(QString::fromLatin1(odd), info)) << odd;
}

namespace {

// Every element's path, in document order, containers included.
QStringList elementPaths(const QStringList& lines)
{
    QXmlStreamReader xml(QStringLiteral("<dados>") + lines.join(u'\n') + QStringLiteral("</dados>"));
    QStringList path;
    QStringList out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            // The dados root itself is left out, while every element below it is listed,
            // containers and repeated elements included.
            if (path.size() > 1)
                out << path.mid(1).join(u'/');
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Prefixes each child with the parent and a slash: under("a", {"b"}) gives "a/b".
QStringList under(const QString& parent, const QStringList& children)
{
    QStringList out;
    for (const QString& child : children)
        out << parent + u'/' + child;
    return out;
}

// The 21 leaves of every address, in the order the layout writes them.
const QStringList kAddressGroup { "cep", "uf", "municipio", "distrito_povoado", "bairro", "tipo_logradouro",
    "nome_tipo_logradouro", "logradouro", "numero", "cod_complemento1", "des_complemento1", "cod_complemento2",
    "des_complemento2", "cod_complemento3", "des_complemento3", "cod_complemento4", "des_complemento4",
    "cod_complemento5", "des_complemento5", "cod_complemento6", "des_complemento6" };
const QStringList kContactGroup { "telefone", "fax", "e_mail", "cep_caixa_postal", "caixa_postal" };
// A delivery is a top-level element after the request, with its container listed first.
const QStringList kDelivery { "entrega", "entrega/num_protocolo", "entrega/data_hora_protocolo",
    "entrega/versao_jx_transmitida", "entrega/forma_entrega", "entrega/nome_arquivo",
    "entrega/verificador_integridade", "entrega/identificador_disquete", "entrega/recibo" };

// The container path followed by its 21 address leaves.
QStringList addressAt(const QString& at)
{
    return QStringList { at } + under(at, kAddressGroup);
}

QStringList contactAt(const QString& at)
{
    return QStringList { at } + under(at, kContactGroup);
}

} // namespace

TEST_F(Layouts, AFilledRequestWritesEveryElementInItsPlace)
{
    ASSERT_EQ(create("11222333000181", "1234567890107").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    typeActivityEssentials();
    r.setValue("NOME_EMPRESARIAL", "EMPRESA");
    // The legal nature takes the id of the lookup set's first row, so it matches whatever that
    // table holds.
    r.setValue("ID_NATUREZA_JURIDICA", m_jx->cdsNatureza_Juridica->valueAt(0, m_jx->cdsNatureza_Juridica->fieldIndex("ID_NATUREZAJUD")));
    r.setValue("IE_ESTADO_ORIGEM", "123");
    r.setValue("MATRIZ_IE", "1234567890107");
    r.setValue("ID_SITUACAO_ESPESCIAL", 2);
    r.setValue("PROCESSO_NUMERO", "P1");
    r.setValue("DOCUMENTO_CONTABILISTA_TIPO", 4);
    r.setValue("DOCUMENTO_CONTABILISTA_NUMERO", "52998224725");
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    typeAddress(*m_jx->cdsSolicIEEndCorresp);
    // Saved first, so the request has an id for the partner, responsible and linked rows added
    // below.
    ASSERT_TRUE(save().saved) << m_prompts.shown().join('\n').toStdString();
    m_life->beginEdit();
    m_persons->beginAdd(Persons::Kind::Partner);
    RecordSet& p = *m_jx->cdsSolicitacao_IE_Socio;
    p.setValue("TIPO_IDENTIFICACAO", 4);
    p.setValue("IDENTIFICACAO", "52998224725");
    typeAddress(*m_jx->cdsIESocioEnd);
    m_jx->cdsIESocioCom->setValue("TELEFONE", "6133334444");
    ASSERT_TRUE(m_persons->store(Persons::Kind::Partner));
    m_persons->beginAdd(Persons::Kind::Responsible);
    m_jx->cdsSolicitacao_IE_Responsavel->setValue("IDENTIFICACAO", "87748248800");
    typeAddress(*m_jx->cdsIERespEnd);
    m_jx->cdsIERespCom->setValue("TELEFONE", "6133334444");
    ASSERT_TRUE(m_persons->store(Persons::Kind::Responsible));
    const QString id = r.value("ID_SOLICITACAO").toString();
    db::Connection& c = m_db->connection();
    // Two incorporated IEs make the ie element appear twice in the expected list; one linked CNPJ
    // and one delivery complete the parts.
    c.exec("INSERT INTO SOLICITACAO_IE_VINCULADO (ID_SOLICITACAO, IE) VALUES (" + id + ", '1'), (" + id + ", '2')");
    c.exec("INSERT INTO SOLICITACAO_CNPJ_VINCULADO (ID_SOLICITACAO, CNPJ_NUCLEO, CNPJ_FILIAL, CNPJ_DV) VALUES (" + id
        + ", '11222333', '0001', '81')");
    c.exec("INSERT INTO ENTREGAS (SOLICITACAO_ID, NUMEROPROTOCOLO) VALUES (" + id + ", 'P1')");
    // Reloads the detail sets so that they see the rows inserted straight into the database.
    m_jx->openRequestDetails();
    // These checks ensure that the partner's and responsible's contact groups will be written.
    ASSERT_EQ(m_jx->cdsIESocioCom->count(), 1);
    ASSERT_EQ(m_jx->cdsIERespCom->count(), 1);

    QStringList expected { "solicitacao", "solicitacao/dados_iniciais" };
    expected << under("solicitacao/dados_iniciais",
        { "cnpj", "localizacao", "natureza_juridica", "nire", "unidade_auxiliar", "cnaef_principal", "cae",
            "desmembramento_cnaef_principal", "cnaef_secundaria", "desmembramento_cnaef_secundaria",
            "regime_recolhimento", "limite_receita_bruta_anual_prevista", "substituto_tributario",
            "incorporacao_fusao_cisao_total", "ie_unificada", "ident_contabilista_empresa_contabil",
            "ident_contabilista_empresa_contabil/tipo", "ident_contabilista_empresa_contabil/numero" });
    expected << "solicitacao/identificacao"
             << under("solicitacao/identificacao",
                    { "nome_empresarial", "nome_fantasia", "data_inicio_atividade", "ie_estado_origem",
                        "situacao_especial", "situacao_especial/numero_processo", "situacao_especial/data_inicio",
                        "situacao_especial/data_fim", "numero_dae_solicitacao_ie", "ie_incorporadas_fundidas_cindidas",
                        "ie_incorporadas_fundidas_cindidas/ie", "ie_incorporadas_fundidas_cindidas/ie",
                        "cnpj_vinculado_ie_unificada", "cnpj_vinculado_ie_unificada/cnpj" });
    expected << "solicitacao/qualificacao"
             << under("solicitacao/qualificacao",
                    { "categoria", "ie_matriz_principal", "numero_registro_orgao_licenciador", "formas_comercializacao",
                        "permanencia_livros_escritorio_contabilidade", "convenio_protocolo_substituicao_tributaria" });
    expected << "solicitacao/endereco_comunicacao" << addressAt("solicitacao/endereco_comunicacao/estabelecimento")
             << addressAt("solicitacao/endereco_comunicacao/correspondencia")
             << contactAt("solicitacao/endereco_comunicacao/comunicacao");
    expected << "solicitacao/socio" << "solicitacao/socio/dados_cadastrais"
             << under("solicitacao/socio/dados_cadastrais",
                    { "identificacao", "identificacao/tipo", "identificacao/numero", "responsavel_master",
                        "cpf_procurador_responsavel_legal", "cargo", "participacao", "participacao/percentual",
                        "participacao/data_inicio", "data_nascimento_inicio" })
             << addressAt("solicitacao/socio/endereco") << contactAt("solicitacao/socio/comunicacao");
    expected << "solicitacao/responsavel" << "solicitacao/responsavel/cpf" << "solicitacao/responsavel/dados_funcionais"
             << "solicitacao/responsavel/dados_funcionais/funcao" << "solicitacao/responsavel/dados_funcionais/data_inicio"
             << addressAt("solicitacao/responsavel/endereco") << contactAt("solicitacao/responsavel/comunicacao");
    expected << kDelivery;
    // The whole list is compared, so any element that is out of place, missing or extra fails the
    // test.
    EXPECT_EQ(elementPaths(lines()), expected);
    m_life->abandon();
}

TEST_F(Layouts, AFilledEnablementWritesEveryElementInItsPlace)
{
    EnablementLifecycle life(*m_jx, m_prompts, Verification::check(*m_jx));
    ASSERT_TRUE(life.beginNew());
    RecordSet& e = *m_jx->cdsSolicitacao_Contab;
    e.setValue("TIPO_IDENTIFICACAO", 4);
    e.setValue("IDENTIFICACAO", "52998224725");
    m_jx->cdsSolicitacao_Contab_End->append();
    typeAddress(*m_jx->cdsSolicitacao_Contab_End);
    m_jx->cdsSolicitacao_Contab_Com->append();
    m_jx->cdsSolicitacao_Contab_Com->setValue("TELEFONE", "6133334444");
    const QString id = e.value("ID_SOLICITACAO_CONTABILISTA").toString();
    // An enablement not yet saved has no id, and -1 then matches none; the delivery group is
    // expected only when there is an id.
    m_db->connection().exec("INSERT INTO ENTREGAS (HABILITACAO_ID, NUMEROPROTOCOLO) VALUES (" + (id.isEmpty() ? "-1" : id)
        + ", 'P1')");
    QStringList expected { "habilitacao", "habilitacao/identificacao", "habilitacao/identificacao/tipo",
        "habilitacao/identificacao/numero", "habilitacao/crc", "habilitacao/crc/uf", "habilitacao/crc/numero",
        "habilitacao/crc/identificador", "habilitacao/responsavel", "habilitacao/responsavel/cpf",
        "habilitacao/responsavel/e_mail", "habilitacao/responsavel/data_nascimento" };
    expected << addressAt("habilitacao/endereco") << contactAt("habilitacao/comunicacao");
    if (!id.isEmpty())
        expected << kDelivery;
    EXPECT_EQ(elementPaths(DataLayouts(*m_jx).MontarDadosHabilitacao()), expected);
    life.abandon();
}

TEST_F(Layouts, EveryFreeTextWrittenRawKeepsItsAmpersandAndBracket)
{
    // Each raw text leaf of a request with all its parts, given "&" and "<": read back by an XML
    // reader, each holds exactly what was stored.
    const QString value = QStringLiteral("A&B<C");
    ASSERT_EQ(create("11222333000181").outcome, RequestLifecycle::Confirmation::Outcome::Opened);
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    r.setValue("ID_SITUACAO_ESPESCIAL", 2);
    r.setValue("DOCUMENTO_CONTABILISTA_TIPO", 4);
    typeAddress(*m_jx->cdsSolicIEEndEstab);
    ASSERT_TRUE(save().saved) << m_prompts.shown().join('\n').toStdString();
    m_life->beginEdit();
    m_persons->beginAdd(Persons::Kind::Partner);
    typeAddress(*m_jx->cdsIESocioEnd);
    m_jx->cdsIESocioCom->setValue("TELEFONE", "6133334444");
    m_jx->cdsSolicitacao_IE_Socio->setValue("TIPO_IDENTIFICACAO", 4);
    ASSERT_TRUE(m_persons->store(Persons::Kind::Partner));
    m_persons->beginAdd(Persons::Kind::Responsible);
    typeAddress(*m_jx->cdsIERespEnd);
    ASSERT_TRUE(m_persons->store(Persons::Kind::Responsible));
    const QString id = r.value("ID_SOLICITACAO").toString();
    db::Connection& c = m_db->connection();
    // The linked IE and every raw delivery field get the same value through SQL, because they are
    // not among the record sets filled below.
    c.exec("INSERT INTO SOLICITACAO_IE_VINCULADO (ID_SOLICITACAO, IE) VALUES (" + id + ", 'A&B<C')");
    c.exec("INSERT INTO ENTREGAS (SOLICITACAO_ID, NUMEROPROTOCOLO, VERSAOJXTRANSMISSAO, NOMEARQUIVO, "
           "VERIFICADORINTEGRIDADE, IDENTIFICADORDISQUETE) VALUES (" + id + ", 'A&B<C', 'A&B<C', 'A&B<C', 'A&B<C', 'A&B<C')");
    m_jx->openRequestDetails();

    // One stored field and the path its leaf takes in the request layout.
    struct Leaf {
        RecordSet* set;
        const char* field;
        const char* path;
    };
    const std::vector<Leaf> leaves {
        { m_jx->cdsSolicitacaoIE, "CNPJ", "solicitacao/dados_iniciais/cnpj" },
        { m_jx->cdsSolicitacaoIE, "NIRE", "solicitacao/dados_iniciais/nire" },
        { m_jx->cdsSolicitacaoIE, "DOCUMENTO_CONTABILISTA_NUMERO",
            "solicitacao/dados_iniciais/ident_contabilista_empresa_contabil/numero" },
        { m_jx->cdsSolicitacaoIE, "IE_ESTADO_ORIGEM", "solicitacao/identificacao/ie_estado_origem" },
        { m_jx->cdsSolicitacaoIE, "PROCESSO_NUMERO", "solicitacao/identificacao/situacao_especial/numero_processo" },
        { m_jx->cdsSolicitacaoIE, "NUMERO_DAE", "solicitacao/identificacao/numero_dae_solicitacao_ie" },
        { m_jx->cdsSolicitacaoIE, "MATRIZ_IE", "solicitacao/qualificacao/ie_matriz_principal" },
        { m_jx->cdsSolicitacaoIE, "ORGAO_LICENCIADOR", "solicitacao/qualificacao/numero_registro_orgao_licenciador" },
        { m_jx->cdsSolicIEEndEstab, "CEP", "solicitacao/endereco_comunicacao/estabelecimento/cep" },
        { m_jx->cdsSolicIEEndEstab, "NUMERO", "solicitacao/endereco_comunicacao/estabelecimento/numero" },
        { m_jx->cdsSolicitacaoIEComun, "TELEFONE", "solicitacao/endereco_comunicacao/comunicacao/telefone" },
        { m_jx->cdsSolicitacaoIEComun, "FAX", "solicitacao/endereco_comunicacao/comunicacao/fax" },
        { m_jx->cdsSolicitacaoIEComun, "CAIXA_POSTAL_CEP", "solicitacao/endereco_comunicacao/comunicacao/cep_caixa_postal" },
        { m_jx->cdsSolicitacaoIEComun, "CAIXA_POSTAL", "solicitacao/endereco_comunicacao/comunicacao/caixa_postal" },
        { m_jx->cdsSolicitacao_IE_Socio, "IDENTIFICACAO", "solicitacao/socio/dados_cadastrais/identificacao/numero" },
        { m_jx->cdsSolicitacao_IE_Socio, "IDENT_PROCURADOR_RESPONSAVEL",
            "solicitacao/socio/dados_cadastrais/cpf_procurador_responsavel_legal" },
        { m_jx->cdsIESocioEnd, "CEP", "solicitacao/socio/endereco/cep" },
        { m_jx->cdsIESocioEnd, "NUMERO", "solicitacao/socio/endereco/numero" },
        { m_jx->cdsIESocioCom, "TELEFONE", "solicitacao/socio/comunicacao/telefone" },
        { m_jx->cdsIESocioCom, "CAIXA_POSTAL", "solicitacao/socio/comunicacao/caixa_postal" },
        { m_jx->cdsSolicitacao_IE_Responsavel, "IDENTIFICACAO", "solicitacao/responsavel/cpf" },
        { m_jx->cdsIERespEnd, "NUMERO", "solicitacao/responsavel/endereco/numero" },
    };
    for (const Leaf& leaf : leaves) {
        if (leaf.set->isEmpty())
            leaf.set->append(); // a contact never typed has no row yet
        // Every listed field gets the same value, which holds both "&" and "<".
        leaf.set->setValue(leaf.field, value);
    }
    const QStringList written = readBack(lines());
    QStringList paths;
    for (const Leaf& leaf : leaves)
        paths << QString::fromLatin1(leaf.path);
    // Paths for the values inserted through SQL; the delivery leaves sit under the top-level
    // entrega element.
    paths << "solicitacao/identificacao/ie_incorporadas_fundidas_cindidas/ie"
          << "entrega/num_protocolo" << "entrega/versao_jx_transmitida" << "entrega/nome_arquivo"
          << "entrega/verificador_integridade" << "entrega/identificador_disquete";
    for (const QString& path : paths)
        EXPECT_TRUE(written.contains(path + u'=' + value)) << path.toStdString() << "\n" << joined(written);
    m_life->abandon();
}
