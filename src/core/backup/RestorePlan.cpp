/*
 * Turns the data section of a backup into a RestorePlan of typed column values ready to store,
 * either for an IE request or for an accountant enablement. parseBackup caps the size, refuses
 * foreign markup, wraps the bytes in one <dados> root, checks the element tree against the allowed
 * shape and only then reads rows. Every value goes through stored(), which reads the column's type
 * and size from the schema and throws on anything it cannot convert. within() prefixes each
 * failure with the message of the record being read, so nested steps build messages such as
 * kImportFailed, then kPartner, then the cause. Deliveries are read last, and each one keeps its
 * own error instead of refusing the whole plan.
 */
#include "backup/RestorePlan.h"

#include "backup/RestoreShape.h"

#include "Error.h"
#include "data/RecordSet.h"
#include "db/Schema.h"
#include "delivery/Receipts.h"
#include "envelope/XmlLibraryPass.h"
#include "text/DocumentChecks.h"
#include "text/Money.h"

#include <QDate>
#include <QTime>

#include <pugixml.hpp>

#include <cstring>
#include <set>
#include <string>

namespace jx::restore {

namespace {

// An absent child and an empty one both read as an empty string, which stored() then turns into a
// null value.
QString textOf(pugi::xml_node parent, const char* name)
{
    return QString::fromUtf8(parent.child(name).text().get());
}

// A null parent has no children either, so a missing ancestor also ends here with kInvalidFormat.
pugi::xml_node required(pugi::xml_node parent, const char* name)
{
    const pugi::xml_node node = parent.child(name);
    if (!node)
        throw Error(kInvalidFormat);
    return node;
}

// Runs a step; its failure reaches the user behind the record's message.
template <typename F>
auto within(const QString& message, F&& step)
{
    // Returns whatever the step returns, so the same wrapper serves steps that build a value and
    // steps that fill the plan. Only Error is caught; any other exception passes through without
    // the message.
    try {
        return step();
    } catch (const Error& e) {
        throw Error(message + e.userText());
    }
}

// Keeps error messages short: a 50-character value shows as its first 40 characters followed by
// "…".
QString shown(const QString& text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// A date as the layouts write it (dd/mm/yyyy, maybe followed by hh:mm:ss) in the stored form;
// creation and protocol moments always carry their time.
QVariant storedDate(const char* column, const QString& text, bool* ok)
{
    // Only the first ten characters are parsed as the date. Any total length other than 10 or 19
    // fails, so "5/3/2021" is refused.
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    QTime time(0, 0);
    *ok = date.isValid() && (t.size() == 10 || t.size() == 19);
    // For "05/03/2021 14:30:00", character 10 must be the space and "14:30:00" must parse, giving
    // "2021-03-05 14:30:00".
    if (*ok && t.size() == 19) {
        time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
        *ok = t.at(10) == u' ' && time.isValid();
    }
    if (!*ok)
        return {};
    const bool moment = std::strcmp(column, "DATACRIACAO") == 0 || std::strcmp(column, "DATAHORAPROTOCOLO") == 0;
    // A date without a time stays date-only ("2021-03-05"), except in the two moment columns,
    // which get "2021-03-05 00:00:00".
    if (t.size() == 10 && !moment)
        return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

// Reads the column's definition from the schema and converts the text to that type. Blank or
// whitespace-only text stores as null, so absent elements come back as nulls; if the column is not
// in the schema the value is also null (and Q_ASSERT stops debug builds).
QVariant stored(const char* table, const char* column, const QString& text)
{
    const db::TableDef* t = db::table(QLatin1String(table));
    const db::ColumnDef* c = t ? db::column(*t, QLatin1String(column)) : nullptr;
    Q_ASSERT(c);
    if (!c || text.trimmed().isEmpty())
        return {};
    bool ok = false;
    QVariant value;
    switch (c->type) {
    case db::ColumnType::Text:
        // Refused, never cut: a shortened name or number would pass for the real one.
        if (text.size() > c->size)
            throw Error(QStringLiteral("Valor recusado: %1 com mais de %2 caracteres").arg(QLatin1String(column)).arg(c->size));
        return text;
    case db::ColumnType::Auto:
    case db::ColumnType::Int:
    case db::ColumnType::Small: {
        const qint64 n = text.trimmed().toLongLong(&ok);
        const bool small = c->type == db::ColumnType::Small;
        // Small columns take 0 to 65535 and the other integer kinds take the signed 32-bit range,
        // so "70000" fails in a Small column but passes in an Int one.
        ok = ok && n >= (small ? 0 : qint64(INT32_MIN)) && n <= (small ? 65535 : qint64(INT32_MAX));
        value = n;
        break;
    }
    case db::ColumnType::Real:
        value = data::RecordSet::toStored(data::FieldType::Real, text, &ok);
        break;
    case db::ColumnType::Decimal: {
        const std::optional<qint64> count = money::parse(text);
        ok = count.has_value();
        // money::parse yields an integer count; when it fails the 0 is never stored, because the
        // throw below comes first.
        value = count.value_or(0);
        break;
    }
    case db::ColumnType::Date:
        value = storedDate(column, text, &ok);
        break;
    case db::ColumnType::Blob:
        // Returned at once: the Windows-1252 bytes skip the ok check below.
        return Receipts::windows1252(text);
    }
    // The message names the column and quotes at most 40 characters of the offending text.
    if (!ok)
        throw Error(QStringLiteral("Valor inválido para %1: \"%2\"").arg(QLatin1String(column), shown(text)));
    return value;
}

// Appends in call order and never checks for a repeated column; valueOf would return the first
// one.
void put(Values& row, const char* table, const char* column, const QString& text)
{
    row.emplace_back(QLatin1String(column), stored(table, column, text));
}

// The uf is kept apart in out.uf rather than among the column values. Each of the six complement
// slots maps des_complementoN to COMPLEMENTON and cod_complementoN to COD_TIPO_COMPLEMENTON.
Address address(pugi::xml_node a)
{
    Address out;
    Values& v = out.values;
    put(v, "ENDERECO", "CEP", textOf(a, "cep"));
    out.uf = textOf(a, "uf");
    put(v, "ENDERECO", "LOCALIDADE", textOf(a, "municipio"));
    put(v, "ENDERECO", "DISTRITO", textOf(a, "distrito_povoado"));
    put(v, "ENDERECO", "BAIRRO", textOf(a, "bairro"));
    put(v, "ENDERECO", "TIPO_LOGRADOURO", textOf(a, "tipo_logradouro"));
    put(v, "ENDERECO", "LOGRADOURO", textOf(a, "logradouro"));
    put(v, "ENDERECO", "NUMERO", textOf(a, "numero"));
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        put(v, "ENDERECO", ("COMPLEMENTO" + n).c_str(), textOf(a, ("des_complemento" + n).c_str()));
        put(v, "ENDERECO", ("COD_TIPO_COMPLEMENTO" + n).c_str(), textOf(a, ("cod_complemento" + n).c_str()));
    }
    return out;
}

bool cepGiven(pugi::xml_node a)
{
    // A CEP of only spaces counts as not given.
    return !textOf(a, "cep").trimmed().isEmpty();
}

Values contact(pugi::xml_node c)
{
    Values v;
    put(v, "COMUNICACAO", "TELEFONE", textOf(c, "telefone"));
    put(v, "COMUNICACAO", "FAX", textOf(c, "fax"));
    put(v, "COMUNICACAO", "EMAIL", textOf(c, "e_mail"));
    put(v, "COMUNICACAO", "CAIXA_POSTAL_CEP", textOf(c, "cep_caixa_postal"));
    put(v, "COMUNICACAO", "CAIXA_POSTAL", textOf(c, "caixa_postal"));
    return v;
}

bool contactGiven(pugi::xml_node c)
{
    // The five fields are joined, so any one of them that is not blank makes the contact given.
    QString all;
    for (const char* name : { "telefone", "fax", "e_mail", "cep_caixa_postal", "caixa_postal" })
        all += textOf(c, name);
    return !all.trimmed().isEmpty();
}

// A partner's or responsible person's address (required, stored only with a CEP) and contact.
void personDetails(pugi::xml_node person, Person& p, const QString& addressMessage, const QString& contactMessage)
{
    // The endereco element must exist even when it is empty; only its CEP decides whether an
    // address is stored.
    within(addressMessage, [&] {
        const pugi::xml_node e = required(person, "endereco");
        if (cepGiven(e))
            p.address = address(e);
    });
    // The comunicacao element may be absent; then, as when all its fields are blank, no contact is
    // stored.
    within(contactMessage, [&] {
        const pugi::xml_node c = person.child("comunicacao");
        if (c && contactGiven(c))
            p.contact = contact(c);
    });
}

Person partner(pugi::xml_node s)
{
    Person p;
    // These required elements are checked before the address and contact, so a partner without
    // them fails with the caller's message and not the address one.
    const pugi::xml_node dc = required(s, "dados_cadastrais");
    const pugi::xml_node id = required(dc, "identificacao");
    const pugi::xml_node share = required(dc, "participacao");
    personDetails(s, p, kPartnerAddress, kPartnerContact);
    Values& v = p.values;
    const char* t = "SOLICITACAO_IE_SOCIO";
    // A tipo of "4" is kept and any other value, including an empty one, is stored as "3".
    put(v, t, "TIPO_IDENTIFICACAO", textOf(id, "tipo") == QLatin1String("4") ? QStringLiteral("4") : QStringLiteral("3"));
    put(v, t, "IDENTIFICACAO", textOf(id, "numero"));
    put(v, t, "RESPONSAVEL_MASTER", textOf(dc, "responsavel_master"));
    put(v, t, "IDENT_PROCURADOR_RESPONSAVEL", textOf(dc, "cpf_procurador_responsavel_legal"));
    put(v, t, "ID_CARGO", textOf(dc, "cargo"));
    put(v, t, "PARTICIPACAO", textOf(share, "percentual"));
    put(v, t, "PARTICIPACAO_DATA_INICIO", textOf(share, "data_inicio"));
    put(v, t, "DATA_NASCIMENTO", textOf(dc, "data_nascimento_inicio"));
    return p;
}

Person responsible(pugi::xml_node r)
{
    Person p;
    const pugi::xml_node work = required(r, "dados_funcionais");
    personDetails(r, p, kResponsibleAddress, kResponsibleContact);
    const char* t = "SOLICITACAO_IE_RESPONSAVEL";
    put(p.values, t, "IDENTIFICACAO", textOf(r, "cpf"));
    put(p.values, t, "ID_FUNCAO", textOf(work, "funcao"));
    put(p.values, t, "DATA_INICIO", textOf(work, "data_inicio"));
    return p;
}

// Fills plan.filing with the SOLICITACAO_IE columns, taking status and both dates from attributes
// of <solicitacao> and the rest from its child elements.
void requestRow(pugi::xml_node s, RestorePlan& plan)
{
    const pugi::xml_node initial = required(s, "dados_iniciais");
    const pugi::xml_node ident = required(s, "identificacao");
    Values& v = plan.filing;
    const char* t = "SOLICITACAO_IE";
    auto attribute = [&s](const char* name) { return QString::fromUtf8(s.attribute(name).value()); };
    put(v, t, "STATUS", attribute("status"));
    put(v, t, "DATACRIACAO", attribute("datacriacao"));
    put(v, t, "DATASOLICITACAOIE", attribute("data"));
    const QString cnpj = textOf(initial, "cnpj");
    // The verifier of the envelope is not checked; the filing's own number at least must be one.
    if (!docs::cnpjIsValid(cnpj))
        throw Error(QStringLiteral("CNPJ inválido: \"%1\"").arg(shown(cnpj)));
    put(v, t, "CNPJ", cnpj);
    // "QZ" stores as 1; anything else, including an absent localizacao, stores as 99.
    put(v, t, "LOCALIZACAO", textOf(initial, "localizacao") == QLatin1String("QZ") ? QStringLiteral("1") : QStringLiteral("99"));
    put(v, t, "ID_NATUREZA_JURIDICA", textOf(initial, "natureza_juridica"));
    put(v, t, "NIRE", textOf(initial, "nire"));
    put(v, t, "ID_UNIDADE_AUXILIAR", textOf(initial, "unidade_auxiliar"));
    put(v, t, "ID_CNAEF_PRINCIPAL", textOf(initial, "cnaef_principal"));
    put(v, t, "ID_CAE", textOf(initial, "cae"));
    put(v, t, "ID_DESMEMBRAMENTO1", textOf(initial, "desmembramento_cnaef_principal"));
    put(v, t, "ID_CNAEF_SECUNDARIO", textOf(initial, "cnaef_secundaria"));
    put(v, t, "ID_DESMEMBRAMENTO2", textOf(initial, "desmembramento_cnaef_secundaria"));
    put(v, t, "ID_REGIME_RECOLHIMENTO", textOf(initial, "regime_recolhimento"));
    put(v, t, "RECEITA_BRUTA", textOf(initial, "limite_receita_bruta_anual_prevista"));
    put(v, t, "SUBSTITUTO_TRIBUTARIO", textOf(initial, "substituto_tributario"));
    // Kept as raw text in the plan rather than as a filing column.
    plan.vinculo = textOf(initial, "incorporacao_fusao_cisao_total");
    put(v, t, "INSCRICAO_UNICA", textOf(initial, "ie_unificada"));
    // Optional groups add their columns only when present; when absent the columns are missing
    // from filing and valueOf reads them as null.
    if (const pugi::xml_node doc = initial.child("ident_contabilista_empresa_contabil")) {
        put(v, t, "DOCUMENTO_CONTABILISTA_TIPO", textOf(doc, "tipo"));
        put(v, t, "DOCUMENTO_CONTABILISTA_NUMERO", textOf(doc, "numero"));
    }
    put(v, t, "NOME_EMPRESARIAL", textOf(ident, "nome_empresarial"));
    put(v, t, "NOME_FANTASIA", textOf(ident, "nome_fantasia"));
    put(v, t, "DATA_INICIO_ATIVIDADE", textOf(ident, "data_inicio_atividade"));
    put(v, t, "IE_ESTADO_ORIGEM", textOf(ident, "ie_estado_origem"));
    put(v, t, "NUMERO_DAE", textOf(ident, "numero_dae_solicitacao_ie"));
    if (const pugi::xml_node special = ident.child("situacao_especial")) {
        put(v, t, "ID_SITUACAO_ESPESCIAL", QString::fromUtf8(special.attribute("situacao").value()));
        put(v, t, "PROCESSO_NUMERO", textOf(special, "numero_processo"));
        put(v, t, "PROCESSO_DATA_INICIO", textOf(special, "data_inicio"));
        put(v, t, "PROCESSO_DATA_FIM", textOf(special, "data_fim"));
    }
    if (const pugi::xml_node q = s.child("qualificacao")) {
        put(v, t, "CATEGORIA", textOf(q, "categoria"));
        put(v, t, "MATRIZ_IE", textOf(q, "ie_matriz_principal"));
        put(v, t, "ORGAO_LICENCIADOR", textOf(q, "numero_registro_orgao_licenciador"));
        put(v, t, "ID_FORMA_COMERCIALIZACAO", textOf(q, "formas_comercializacao"));
        put(v, t, "IND_LIVROS_FISCAIS", textOf(q, "permanencia_livros_escritorio_contabilidade"));
        put(v, t, "ID_CONVENIO_PROTOCOLO", textOf(q, "convenio_protocolo_substituicao_tributaria"));
    }
}

// Order matters here: the request row must be read before the partners, because whether partners
// are read depends on its CATEGORIA. The establishment address and the request contact element are
// required; the correspondence address is kept only when it has a CEP.
void parseRequest(pugi::xml_node dados, RestorePlan& plan)
{
    const pugi::xml_node s = dados.child("solicitacao");
    const pugi::xml_node places = s.child("endereco_comunicacao");
    plan.address = within(kEstablishmentAddress, [&] { return address(required(places, "estabelecimento")); });
    within(kCorrespondenceAddress, [&] {
        const pugi::xml_node c = places.child("correspondencia");
        if (c && cepGiven(c))
            plan.correspondence = address(c);
    });
    within(kRequestContact, [&] {
        const pugi::xml_node c = required(places, "comunicacao");
        if (contactGiven(c))
            plan.contact = contact(c);
    });
    within(kRequest, [&] { requestRow(s, plan); });
    // Only when CATEGORIA was stored as the integer 1 are the <socio> elements read; otherwise
    // they are ignored.
    if (valueOf(plan.filing, QStringLiteral("CATEGORIA")) == QVariant(qint64(1))) {
        for (pugi::xml_node p : s.children("socio"))
            plan.partners.push_back(within(kPartner, [&] { return partner(p); }));
    }
    for (pugi::xml_node r : s.children("responsavel"))
        plan.responsibles.push_back(within(kResponsible, [&] { return responsible(r); }));
    const pugi::xml_node ident = s.child("identificacao");
    within(kLinkedIe, [&] {
        for (pugi::xml_node ie : ident.child("ie_incorporadas_fundidas_cindidas").children("ie")) {
            Values row;
            // Each IE is converted through the vinculado column to check its size and type, and
            // only its text is kept; a blank IE stores as null and so is added as an empty string.
            put(row, "SOLICITACAO_IE_VINCULADO", "IE", QString::fromUtf8(ie.text().get()));
            plan.linkedIe << row.front().second.toString();
        }
    });
    within(kLinkedCnpj, [&] {
        for (pugi::xml_node cnpj : ident.child("cnpj_vinculado_ie_unificada").children("cnpj")) {
            const QString text = QString::fromUtf8(cnpj.text().get());
            // Cut into root, branch and check digits: anything but fourteen characters would
            // shift them.
            if (text.size() != 14)
                throw Error(kInvalidFormat + QStringLiteral("\r\nCNPJ vinculado com tamanho errado: \"%1\"").arg(shown(text)));
            Values row;
            // For example "12345678000195" gives root "12345678", branch "0001" and check digits
            // "95".
            put(row, "SOLICITACAO_CNPJ_VINCULADO", "CNPJ_NUCLEO", text.left(8));
            put(row, "SOLICITACAO_CNPJ_VINCULADO", "CNPJ_FILIAL", text.mid(8, 4));
            put(row, "SOLICITACAO_CNPJ_VINCULADO", "CNPJ_DV", text.mid(12, 2));
            plan.linkedCnpj.push_back(std::move(row));
        }
    });
}

// Fills plan.filing with SOLICITACAO_CONTAB columns from <habilitacao>. When <habilitacao> is
// missing, h is null, the address and contact are skipped and the step below refuses the file with
// kInvalidFormat.
void parseEnablement(pugi::xml_node dados, RestorePlan& plan)
{
    const pugi::xml_node h = dados.child("habilitacao");
    // The layout leaves out an empty address and an empty contact: what it wrote comes back.
    if (h.child("endereco"))
        plan.address = within(kEnablementAddress, [&] { return address(required(h, "endereco")); });
    if (h.child("comunicacao"))
        plan.contact = within(kEnablementContact, [&] { return contact(required(h, "comunicacao")); });
    within(kEnablement, [&] {
        if (!h)
            throw Error(kInvalidFormat);
        Values& v = plan.filing;
        const char* t = "SOLICITACAO_CONTAB";
        for (const auto& [attribute, column] : { std::pair { "data", "DATAHABILITACAOCONTABILISTA" },
                 std::pair { "status", "STATUS" }, std::pair { "datacriacao", "DATACRIACAO" } }) {
            // An absent attribute adds no column at all, rather than a null one.
            if (const pugi::xml_attribute a = h.attribute(attribute))
                put(v, t, column, QString::fromUtf8(a.value()));
        }
        const pugi::xml_node id = h.child("identificacao");
        put(v, t, "TIPO_IDENTIFICACAO", textOf(id, "tipo"));
        const QString number = textOf(id, "numero");
        // The number is checked as a CPF only when the type came back as the integer 4; any other
        // type, missing ones included, is checked as a CNPJ.
        const bool cpf = valueOf(v, QStringLiteral("TIPO_IDENTIFICACAO")) == QVariant(qint64(4));
        if (cpf ? !docs::cpfIsValid(number) : !docs::cnpjIsValid(number))
            throw Error(QStringLiteral("%1 inválido: \"%2\"").arg(cpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), shown(number)));
        put(v, t, "IDENTIFICACAO", number);
        const pugi::xml_node crc = h.child("crc");
        put(v, t, "UF_CRC", textOf(crc, "uf"));
        put(v, t, "CRC", textOf(crc, "numero"));
        put(v, t, "IDENTIFICADOR_CRC", textOf(crc, "identificador"));
        const pugi::xml_node r = h.child("responsavel");
        put(v, t, "CPF_RESPONSAVEL", textOf(r, "cpf"));
        put(v, t, "EMAIL_RESPONSAVEL", textOf(r, "e_mail"));
        put(v, t, "DATANACRESP", textOf(r, "data_nascimento"));
        // Every enablement restored this way gets request type 1, converted by the column's type
        // like any other value.
        put(v, t, "TIPO_SOLICITACAO_CONTAB", QStringLiteral("1"));
    });
}

// A failing delivery does not refuse the backup: its values are dropped and its error text kept in
// d.error. Exceptions other than Error still propagate.
Delivery delivery(pugi::xml_node e)
{
    Delivery d;
    try {
        const char* t = "ENTREGAS";
        put(d.values, t, "NUMEROPROTOCOLO", textOf(e, "num_protocolo"));
        put(d.values, t, "DATAHORAPROTOCOLO", textOf(e, "data_hora_protocolo"));
        put(d.values, t, "VERSAOJXTRANSMISSAO", textOf(e, "versao_jx_transmitida"));
        put(d.values, t, "FORMAENTREGA", textOf(e, "forma_entrega"));
        put(d.values, t, "NOMEARQUIVO", textOf(e, "nome_arquivo"));
        put(d.values, t, "VERIFICADORINTEGRIDADE", textOf(e, "verificador_integridade"));
        put(d.values, t, "IDENTIFICADORDISQUETE", textOf(e, "identificador_disquete"));
        // The reader turned the receipt's CR LF into LF; stored receipts end every line in CR LF.
        QString receipt = textOf(e, "recibo");
        // For example "a\nb" becomes "a\r\nb".
        receipt.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        // Added without put, so the receipt is not checked against the column's size; an empty
        // receipt stores as null rather than as empty bytes.
        d.values.emplace_back(QStringLiteral("RECIBO"),
            receipt.isEmpty() ? QVariant() : QVariant(Receipts::windows1252(receipt)));
    } catch (const Error& x) {
        d.values.clear();
        d.error = x.userText();
    }
    return d;
}

} // namespace

// A linear search that returns the first pair with that exact column name; a missing column and a
// stored null both give a null QVariant.
QVariant valueOf(const Values& values, const QString& column)
{
    for (const auto& [name, value] : values) {
        if (name == column)
            return value;
    }
    return {};
}

QString RestorePlan::identifier() const
{
    // A request is identified by its CNPJ and an enablement by its IDENTIFICACAO; an empty string
    // if the plan has neither.
    return valueOf(filing, kind == Kind::Request ? QStringLiteral("CNPJ") : QStringLiteral("IDENTIFICACAO")).toString();
}

RestorePlan parseBackup(const QByteArray& dataSection, Kind kind)
{
    // Checked before any scanning or parsing of the bytes.
    if (dataSection.size() > kMaxFileSize)
        invalidBackup(QStringLiteral("Os dados passam de %1 bytes.").arg(kMaxFileSize));
    // Runs on the raw bytes, before the parser can expand anything.
    refuseForeignMarkup(dataSection);
    pugi::xml_document document;
    try {
        // The wrap gives the section's top-level elements one common parent; a loader error
        // becomes an invalid-backup error with the loader's text as the reason.
        xmlpass::loadBytes(document, QByteArray("<dados>") + dataSection + QByteArray("</dados>"));
    } catch (const Error& e) {
        invalidBackup(e.userText());
    }
    // document_element() returns only the first element, so a section that closes </dados> itself
    // and opens another element would otherwise have its tail ignored; counting the top-level
    // elements catches that.
    int roots = 0;
    for (pugi::xml_node n : document.children())
        roots += n.type() == pugi::node_element ? 1 : 0;
    const pugi::xml_node dados = document.document_element();
    if (roots != 1)
        invalidBackup(QStringLiteral("Os dados fecham a seção <dados> antes do fim."));
    // The shape is checked on the whole tree before any value is read.
    checkShape(dados, kind);

    RestorePlan plan;
    plan.kind = kind;
    within(kImportFailed, [&] {
        if (kind == Kind::Request)
            parseRequest(dados, plan);
        else
            parseEnablement(dados, plan);
    });
    // Read outside within(): a delivery's failure stays in that Delivery rather than failing the
    // plan.
    for (pugi::xml_node e : dados.children("entrega"))
        plan.deliveries.push_back(delivery(e));
    return plan;
}

} // namespace jx::restore
