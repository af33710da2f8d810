/*
 * Checks either a state registration request or an accountant enablement, and fills cdsPendecias
 * with one row for each rule that fails. ApurarPendencias clears the list and the shared state,
 * fixes the run date, then calls requestRules or enablementRules. requestRules goes on into the
 * address, contact, partner and responsible rules, and each of them reports through a callback
 * that ends in error and AdicionarPendencia. m_errors counts the "E" rows. m_scope and m_personRow
 * tag each row with its place on the form; a rule sets them only while it needs them and then puts
 * them back. The partner and responsible rules move the current row, so the address and contact
 * sets that follow it can be read as current rows.
 */
#include "verification/Verification.h"

#include "Error.h"
#include "data/TdtmJX.h"
#include "platform/Today.h"
#include "requests/Cnaef.h"
#include "text/DocumentChecks.h"
#include "text/TextUtils.h"
#include "verification/PendingTargets.h"
#include "verification/RuleReads.h"

#include <QStringBuilder>

namespace jx {

using data::RecordSet;

using namespace rules;

// Only a reference to jx is kept, so the verification must not outlive it.
Verification::Verification(TdtmJX& jx)
    : m_jx(jx)
{
}

// Each call of the returned check builds a new Verification, so two runs never share counters,
// scope or person row. jx is captured by reference, so the check must not outlive it. An invalid
// today leaves the run on the clock's date.
PendingCheck Verification::check(TdtmJX& jx)
{
    // Passing QDate() gives the normal behaviour; any valid date fixes "today" for every date rule
    // in that run.
    return [&jx](int kind, const QDate& today) {
        Verification verification(jx);
        if (today.isValid())
            verification.setToday(today);
        return verification.ApurarPendencias(kind);
    };
}

// F1 to F5 put the label between fixed phrases; the QStringBuilder chain is built into one QString
// only at the explicit conversion.
QString Verification::F1(const QString& label)
{
    return QString(QStringLiteral("O campo ") % label % QStringLiteral(" deve ser informado."));
}

QString Verification::F2(const QString& label)
{
    return QString(QStringLiteral("O campo ") % label % QStringLiteral(" deve ser informada."));
}

QString Verification::F3(const QString& label)
{
    return QString(QStringLiteral("O campo ") % label % QStringLiteral(" inválido."));
}

// F4 names two fields: the first must be smaller than the second.
QString Verification::F4(const QString& first, const QString& second)
{
    return QString(QStringLiteral("O campo ") % first % QStringLiteral(" deve ser menor ") % second % u'.');
}

QString Verification::F5(const QString& label)
{
    return QString(QStringLiteral("O campo ") % label % QStringLiteral(" não pode ser maior que a Data Atual."));
}

// Controle is derived from the area, the text and the current m_scope. Linha holds the person's
// visible row while m_personRow is 0 or more, and is null otherwise. Only kind "E" raises
// m_errors, so "A" rows never make ApurarPendencias return false.
void Verification::AdicionarPendencia(const QString& kind, const QString& area, const QString& text)
{
    m_jx.cdsPendecias->appendRow({ { "Local", area }, { "Pendencia", text }, { "Tipo", kind },
        { "Controle", pending::controlFor(area, text, m_scope) },
        { "Linha", m_personRow >= 0 ? QVariant(m_personRow) : QVariant() } });
    if (kind == QLatin1String("E"))
        ++m_errors;
}

bool Verification::ApurarPendencias(int kind)
{
    // One reading of the clock for the whole run: every rule compares with the same day.
    m_runDate = clock::today();
    // The destructor clears m_runDate on every way out, including the Error throws below. Without
    // it, today() would keep returning this run's date after the run ends.
    struct EndOfRun {
        QDate& date;
        ~EndOfRun() { date = QDate(); }
    } endOfRun { m_runDate };
    m_jx.cdsPendecias->clearRows(); // the list shows the last run only
    m_errors = 0;
    // These are reset so that rows added in this run never carry a scope or person row left behind
    // by an earlier run that stopped early.
    m_scope.clear();
    m_personRow = -1;
    // An unknown kind, or an empty request or enablement set, throws before any rule runs. The
    // pending list is then already cleared and stays empty.
    switch (kind) {
    case 1:
        if (m_jx.cdsSolicitacaoIE->isEmpty())
            throw Error(QStringLiteral("Não há Solicitação de Inscrição Estadual para verificar."));
        requestRules();
        break;
    case 0:
        if (m_jx.cdsSolicitacao_Contab->isEmpty())
            throw Error(QStringLiteral("Não há Habilitação de Contabilista para verificar."));
        enablementRules();
        break;
    default:
        throw Error(QStringLiteral("Tipo de documento desconhecido: %1.").arg(kind));
    }
    return m_errors == 0;
}

// This replaces the list's contents. The parameter takes the key that cnaef::listKey builds from
// the entry, the list is refreshed through m_jx, and the result is the number of rows it now
// holds.
int Verification::dependentCount(RecordSet& list, const QString& param, const QVariant& entry)
{
    list.setParam(param, cnaef::listKey(entry));
    m_jx.refreshList(list);
    return list.count();
}

void Verification::requestRules()
{
    RecordSet& r = *m_jx.cdsSolicitacaoIE;
    // number returns 0 for an empty field, so localizacao or categoria 0 means not chosen. The int
    // cast drops any fraction.
    const int localizacao = int(number(r, "LOCALIZACAO"));
    const int categoria = int(number(r, "CATEGORIA"));
    const QString substituto = textOf(r, "SUBSTITUTO_TRIBUTARIO");

    // Only localizacao 1 and 99 have extra requirements; any other nonzero value just passes the
    // "informed" check.
    if (localizacao == 0) {
        error(kDadosIniciais, F1(QStringLiteral("Localização")));
    } else {
        if (localizacao == 1 && zero(r, "RECEITA_BRUTA"))
            error(kDadosIniciais, F1(QStringLiteral("Limite Receita Bruta Anual Prevista")));
        if (localizacao == 99 && empty(r, "SUBSTITUTO_TRIBUTARIO"))
            error(kDadosIniciais, F1(QStringLiteral("Substituto Tributário")));
    }
    // The lists as the form refreshes them: an entry no longer valid has none, a single
    // entry is taken without asking.
    cnaef::Choice lists(m_jx);
    // The desmembramento lists are reloaded before their counts are read. A choice is required
    // only when the list for the chosen CNAE-F has entries.
    lists.RecarregarDesmembramentos();
    if (m_jx.cdsDesmembramento1->count() > 0 && zero(r, "ID_DESMEMBRAMENTO1"))
        error(kQualificacao, F1(QStringLiteral("Desmembramento da CNAE-F Principal")));
    if (m_jx.cdsDesmembramento2->count() > 0 && zero(r, "ID_DESMEMBRAMENTO2"))
        error(kQualificacao, F1(QStringLiteral("Desmembramento da CNAE-F Secundária")));
    // The CAE is required only when the principal CNAE-F has CAE entries; this refresh changes the
    // contents of cdsCAE.
    if (dependentCount(*m_jx.cdsCAE, QStringLiteral("PAR"), r.value("ID_CNAEF_PRINCIPAL")) > 0 && zero(r, "ID_CAE"))
        error(kQualificacao, F1(QStringLiteral("CAE")));
    if (substituto == QLatin1String("S") && empty(r, "ID_CONVENIO_PROTOCOLO"))
        error(kQualificacao, F1(QStringLiteral("Convênio/Protocolo de Substituição Tributária")));
    if (categoria == 1 && empty(r, "NOME_EMPRESARIAL"))
        error(kIdentificacao, F1(QStringLiteral("Nome Empresarial")));
    if (substituto == QLatin1String("S") && empty(r, "IE_ESTADO_ORIGEM"))
        error(kDadosIniciais, F1(QStringLiteral("Inscrição Estadual do Estado de Origem")));

    // Filling any one of the four fields makes all of them required; when all are empty, the block
    // is skipped. An empty end date reads as the earliest date, so with a start date filled and no
    // end date, the F4 order message is added next to the "Data Fim" one.
    const bool special = !empty(r, "ID_SITUACAO_ESPESCIAL") || !empty(r, "PROCESSO_NUMERO")
        || !empty(r, "PROCESSO_DATA_INICIO") || !empty(r, "PROCESSO_DATA_FIM");
    if (special) {
        if (empty(r, "ID_SITUACAO_ESPESCIAL"))
            error(kDadosIniciais, F1(QStringLiteral("Situação Especial")));
        if (empty(r, "PROCESSO_NUMERO"))
            error(kDadosIniciais, F1(QStringLiteral("Nº do Processo")));
        if (empty(r, "PROCESSO_DATA_FIM"))
            error(kDadosIniciais, F1(QStringLiteral("Data Fim do Processo")));
        if (dateOf(r, "PROCESSO_DATA_FIM") < dateOf(r, "PROCESSO_DATA_INICIO"))
            error(kDadosIniciais, F4(QStringLiteral("Data Início do Processo"), QStringLiteral("Data Fim do Processo")));
        if (empty(r, "PROCESSO_DATA_INICIO"))
            error(kDadosIniciais, F1(QStringLiteral("Data Início do Processo")));
    }
    if (categoria == 1 && zero(r, "ID_NATUREZA_JURIDICA"))
        error(kDadosIniciais, F2(QStringLiteral("Natureza Jurídica")));
    if (zero(r, "ID_CNAEF_PRINCIPAL"))
        error(kDadosIniciais, F2(QStringLiteral("CNAE-F Principal")));
    // When both are empty, both read as 0 and are equal, so this message is added together with
    // the missing principal one.
    if (number(r, "ID_CNAEF_PRINCIPAL") == number(r, "ID_CNAEF_SECUNDARIO"))
        error(kDadosIniciais, QStringLiteral("O campos CNAE-F Principal e CNAE-F Secundária devem ser diferentes."));
    if (zero(r, "ID_REGIME_RECOLHIMENTO"))
        error(kDadosIniciais, F1(QStringLiteral("Regime de Recolhimento")));
    // Only a null VINCULO is reported here; a stored 0 passes.
    if (r.value("VINCULO").isNull())
        error(kDadosIniciais, F1(QStringLiteral("Vínculo")));
    if (empty(r, "INSCRICAO_UNICA"))
        error(kDadosIniciais, F1(QStringLiteral("Inscrição Estadual Única")));

    // The validity test uses the trimmed text, but the prefix test at the next step reads the
    // first two stored characters as they are.
    const QString nire = textOf(r, "NIRE");
    if (!nire.trimmed().isEmpty()) {
        if (!docs::nireIsValid(nire.trimmed()))
            error(kDadosIniciais, QStringLiteral("NIRE inválido."));
        // Location 1 needs the "31" prefix and every other location forbids it. For example,
        // localizacao 99 with a NIRE starting "31" gets the location error.
        const bool homePrefix = nire.left(2) == QLatin1String("31");
        if ((localizacao == 1 && !homePrefix) || (localizacao != 1 && homePrefix))
            error(kDadosIniciais, QStringLiteral("NIRE inválido com o campo localização."));
    } else {
        // With no NIRE, categoria 1 needs one only when its legal nature's row in
        // cdsNatureza_Juridica has INFORMA_NIRE "S"; the break keeps this to a single error.
        // Categoria 3 gets a warning, which does not change the result.
        if (categoria == 1) {
            RecordSet& natures = *m_jx.cdsNatureza_Juridica;
            const double nature = number(r, "ID_NATUREZA_JURIDICA");
            const int natureField = natures.fieldIndex("ID_NATUREZAJUD");
            const int informsNire = natures.fieldIndex("INFORMA_NIRE");
            for (int v = 0; v < natures.count(); ++v) {
                if (numberAt(natures, v, natureField) == nature && isYes(natures, v, informsNire)) {
                    error(kDadosIniciais, F1(QStringLiteral("NIRE")));
                    break;
                }
            }
        }
        if (categoria == 3)
            AdicionarPendencia(QStringLiteral("A"), kDadosIniciais, F1(QStringLiteral("NIRE")));
    }

    const QString docKind = textOf(r, "DOCUMENTO_CONTABILISTA_TIPO").trimmed();
    const QString docNumber = textOf(r, "DOCUMENTO_CONTABILISTA_NUMERO").trimmed();
    // A number without a type is an error. The type is then read as a number: 3 validates the
    // trimmed number as a CNPJ and 4 as a CPF.
    if (docKind.isEmpty() && !docNumber.isEmpty())
        error(kContabilistas, F1(QStringLiteral("Tipo do Doc. do Contabilista")));
    if (!docKind.isEmpty() || !docNumber.isEmpty()) {
        if (number(r, "DOCUMENTO_CONTABILISTA_TIPO") == 3 && !docs::cnpjIsValid(docNumber))
            error(kContabilistas, QStringLiteral("CNPJ do Contabilista Inválido."));
        if (number(r, "DOCUMENTO_CONTABILISTA_TIPO") == 4 && !docs::cpfIsValid(docNumber))
            error(kContabilistas, QStringLiteral("CPF do Contabilista Inválido."));
    }
    if (empty(r, "DATA_INICIO_ATIVIDADE"))
        error(kIdentificacao, F1(QStringLiteral("Data de Início da Atividade")));

    const RecordSet& estab = *m_jx.cdsSolicIEEndEstab;
    const QString orgao = textOf(r, "ORGAO_LICENCIADOR");
    // The first two characters, trimmed, must be a sigla in cdsUF. The same loop finds the sigla
    // of the establishment's ID_UF. With no establishment row, estabState stays empty and the "não
    // confere" error is always added.
    if (!orgao.trimmed().isEmpty()) {
        const QString state = orgao.left(2).trimmed();
        bool known = false;
        const RecordSet& ufs = *m_jx.cdsUF;
        QString estabState;
        for (int v = 0; v < ufs.count(); ++v) {
            const QString sigla = ufs.valueAt(v, ufs.fieldIndex("SIGLA")).toString();
            known = known || sigla == state;
            if (!estab.isEmpty() && ufs.valueAt(v, ufs.fieldIndex("ID_UF")).toDouble() == number(estab, "ID_UF"))
                estabState = sigla;
        }
        // A registry of fewer than 3 characters, or one whose prefix is not a known UF, is
        // invalid; both cases give one message.
        if (orgao.size() < 3 || !known)
            error(kQualificacao, QStringLiteral("Nº de Registro do Órgão Licenciador inválido."));
        // An establishment address without a CEP also counts as not matching.
        if (empty(estab, "CEP") || state != estabState)
            error(kDadosIniciais,
                QStringLiteral("Nº de Registro do Órgão Licenciador não confere com a UF do Estabelecimento."));
    }
    // For location 99 with this principal CNAE-F, the licensing body is required.
    if (localizacao == 99 && number(r, "ID_CNAEF_PRINCIPAL") == 1147 && orgao.trimmed().isEmpty())
        error(kQualificacao, F1(QStringLiteral("Orgão Licenciador")));

    const QString dae = textOf(r, "NUMERO_DAE");
    // The DAE text is not trimmed. While the request is being edited or inserted, the zero-filled
    // form is written back to the record, but only when it differs, so verification can change the
    // data. In any other state the stored text is validated as it is.
    if (!dae.isEmpty()) {
        QString checked = dae;
        if (r.state() == RecordSet::State::Edit || r.state() == RecordSet::State::Insert) {
            checked = text::zeroFilledDae(dae);
            if (checked != dae)
                r.setValue("NUMERO_DAE", checked);
        }
        if (!docs::daeIsValid(checked))
            error(kIdentificacao, F3(QStringLiteral("Nº do DAE")));
    }
    if (localizacao == 1 && zero(r, "ID_UNIDADE_AUXILIAR") && zero(r, "ID_FORMA_COMERCIALIZACAO"))
        error(kQualificacao, F1(QStringLiteral("Forma de Comercialização")));

    // Errors from the establishment address, the correspondence address and the contacts all go
    // under kEndereco, with no prefix.
    auto onAddresses = [this](const QString& text) { error(kEndereco, text); };
    // A missing establishment address gives one message instead of the field-by-field address
    // checks.
    if (empty(estab, "CEP"))
        error(kEndereco, QStringLiteral("Endereço do Estabelecimento deve ser informado."));
    else
        addressRules(estab, onAddresses);
    const RecordSet& corresp = *m_jx.cdsSolicIEEndCorresp;
    // The correspondence address is optional and checked only when its CEP is filled. m_scope is
    // set so its rows get their own Controle, then cleared so later rows are not tagged.
    if (!empty(corresp, "CEP")) {
        m_scope = pending::kCorrespondenceScope;
        addressRules(corresp, onAddresses);
        m_scope.clear();
    }
    // Passing false puts the e-mail message after the telephone, fax and box messages.
    contactRules(*m_jx.cdsSolicitacaoIEComun, onAddresses, false);

    // INSCRICAO_UNICA is compared untrimmed with "S".
    const bool unica = textOf(r, "INSCRICAO_UNICA") == QLatin1String("S");
    const bool noLinkedCnpj = m_jx.cdsCNPJ_Estab_Vinc->isEmpty();
    // For categoria 1, linked CNPJs are required only when the principal CNAE-F row has
    // INFORMA_CNPJ_VINC "S". For categoria 3 they are always required. Both paths give the same
    // message.
    if (categoria == 1 && unica && noLinkedCnpj) {
        // The principal activity decides whether linked CNPJs are required.
        const RecordSet& cnaef = *m_jx.cdsCNAEF;
        const double principal = number(r, "ID_CNAEF_PRINCIPAL");
        const int idField = cnaef.fieldIndex("ID_CNAEF");
        const int informsCnpj = cnaef.fieldIndex("INFORMA_CNPJ_VINC");
        for (int v = 0; v < cnaef.count(); ++v) {
            if (numberAt(cnaef, v, idField) == principal && isYes(cnaef, v, informsCnpj)) {
                error(kIdentificacao, QStringLiteral("A Solicitação deve ter pelo menos um CNPJ Vinculado."));
                break;
            }
        }
    }
    if (categoria == 3 && unica && noLinkedCnpj)
        error(kIdentificacao, QStringLiteral("A Solicitação deve ter pelo menos um CNPJ Vinculado."));
    // At least one linked state registration is required unless VINCULO is 1; a null VINCULO also
    // requires one.
    if ((r.value("VINCULO").isNull() || number(r, "VINCULO") != 1) && m_jx.cdsIE_Estab_Vinc->isEmpty())
        error(kIdentificacao, QStringLiteral("A Solicitação deve ter pelo menos uma Inscrição Estadual Vinculada."));

    // Partners are checked only for categoria 1; responsibles are checked for every request.
    if (categoria == 1)
        partnerRules();
    responsibleRules();
}

// Each failed check is passed to add, so the caller chooses the area and any prefix. The order of
// the messages follows the order of the checks.
void Verification::addressRules(const RecordSet& a, const std::function<void(const QString&)>& add)
{
    if (empty(a, "CEP"))
        add(F1(QStringLiteral("CEP")));
    if (zero(a, "ID_UF"))
        add(F1(QStringLiteral("UF")));
    if (zero(a, "TIPO_LOGRADOURO"))
        add(F1(QStringLiteral("Tipo do Logradouro")));
    if (empty(a, "LOGRADOURO"))
        add(F1(QStringLiteral("Logradouro")));
    if (empty(a, "LOCALIDADE"))
        add(F1(QStringLiteral("Localidade")));
}

// emailFirst only moves the e-mail message before or after the length messages; the checks are the
// same either way. An empty e-mail is not reported here.
void Verification::contactRules(
    const RecordSet& contact, const std::function<void(const QString&)>& add, bool emailFirst)
{
    const bool badEmail = !empty(contact, "EMAIL") && !docs::emailLooksValid(textOf(contact, "EMAIL").trimmed());
    if (emailFirst && badEmail)
        add(F3(QStringLiteral("E-Mail")));
    if (shorterThan8(contact, "TELEFONE"))
        add(F3(QStringLiteral("Telefone")));
    if (shorterThan8(contact, "FAX"))
        add(F3(QStringLiteral("Fax")));
    if (shorterThan8(contact, "CAIXA_POSTAL_CEP"))
        add(F3(QStringLiteral("Cep da Caixa Postal")));
    if (!emailFirst && badEmail)
        add(F3(QStringLiteral("E-Mail")));
}

void Verification::partnerRules()
{
    RecordSet& partners = *m_jx.cdsSolicitacao_IE_Socio;
    // With no partners, one error is added and the master, CPF and per-partner checks are all
    // skipped.
    if (partners.isEmpty()) {
        error(kSocios, QStringLiteral("Solicitação deve possuir pelo menos um Sócio."));
        return;
    }
    const int master = partners.fieldIndex("RESPONSAVEL_MASTER");
    const int ident = partners.fieldIndex("IDENTIFICACAO");
    bool anyMaster = false;
    // At least one visible partner row must have RESPONSAVEL_MASTER "S".
    for (int v = 0; v < partners.count(); ++v)
        anyMaster = anyMaster || isYes(partners, v, master);
    if (!anyMaster)
        error(kSocios, QStringLiteral("Sócio:Deve existir pelo menos um Sócio Responsável Master."));
    const RecordSet& responsibles = *m_jx.cdsSolicitacao_IE_Responsavel;
    const int responsibleIdent = responsibles.fieldIndex("IDENTIFICACAO");
    bool shared = false;
    // Both loops stop at the first partner and responsible with the same IDENTIFICACAO text, so at
    // most one such error is added. m_personRow points at that partner only while it is added.
    for (int v = 0; v < partners.count() && !shared; ++v) {
        for (int w = 0; w < responsibles.count() && !shared; ++w) {
            if (sameText(responsibles, w, responsibleIdent, partners, v, ident)) {
                const QString id = partners.valueAt(v, ident).toString();
                m_personRow = v;
                error(kSocios, QStringLiteral("Sócio / Responsável: ") + id
                        + QStringLiteral(" Existe um Sócio e um Responsável cadastrado com este CPF."));
                shared = true;
                m_personRow = -1;
            }
        }
    }

    const QDate today = this->today();
    // After the loop, the partners' current row is left on the last partner.
    for (int v = 0; v < partners.count(); ++v) {
        partners.moveTo(v); // its address and contact follow
        m_personRow = v;
        const RecordSet& p = partners;
        const RecordSet& address = *m_jx.cdsIESocioEnd;
        const RecordSet& contact = *m_jx.cdsIESocioCom;
        const QString id = textOf(p, "IDENTIFICACAO");
        // id is captured by reference, and every message from this partner starts with "Sócio: ",
        // the identification and a space.
        auto add = [&](const QString& text) { error(kSocios, QString(QStringLiteral("Sócio: ") % id % u' ' % text)); };
        const int kind = int(number(p, "TIPO_IDENTIFICACAO"));
        // The master flag is read at the current row's recNo, the row moveTo just selected.
        const bool isMaster = isYes(p, p.recNo(), master);
        if (kind == 3 && isMaster && empty(p, "IDENT_PROCURADOR_RESPONSAVEL"))
            add(F1(QStringLiteral("CPF do Procurador/Responsável Legal")));
        if (empty(p, "PARTICIPACAO_DATA_INICIO"))
            add(F1(QStringLiteral("Data Início da Participação")));
        // For kind 4 (CPF) this field is a birth date; for other kinds it is the activity start,
        // hence the two messages.
        if (empty(p, "DATA_NASCIMENTO")) {
            add(kind == 4 ? QStringLiteral("O campo Data de Nascimento deve ser informado.")
                          : QStringLiteral("O campo Data de Início da Atividade  deve ser informado ou está inválido."));
        }
        // An empty date reads as the earliest date and so is never after today; the empty checks
        // above report it instead.
        if (dateOf(p, "PARTICIPACAO_DATA_INICIO") > today)
            add(F5(QStringLiteral("Data Início da Participação")));
        if (dateOf(p, "DATA_NASCIMENTO") > today) {
            add(kind == 4 ? QStringLiteral("O campo Data de Nascimento não pode ser maior que a Data Atual.")
                          : QStringLiteral("O campo Data de Início de Atividade não pode ser maior que a Data Atual."));
        }
        if (kind == 3 && !docs::cnpjIsValid(id))
            add(QStringLiteral("CNPJ Inválido."));
        if (kind == 4 && !docs::cpfIsValid(id))
            add(QStringLiteral("CPF Inválido."));
        if (!empty(p, "IDENT_PROCURADOR_RESPONSAVEL") && !docs::cpfIsValid(textOf(p, "IDENT_PROCURADOR_RESPONSAVEL").trimmed()))
            add(F3(QStringLiteral("CPF do Procurador/Responsável Legal")));
        // Only a null participation is reported here.
        if (p.value("PARTICIPACAO").isNull())
            add(QStringLiteral("O campo Participação deve estar entre 0 e 100%."));
        // An empty start date reads as the earliest date. So with a birth date filled and no start
        // date, this message is added next to the empty-start one.
        if (dateOf(p, "PARTICIPACAO_DATA_INICIO") < dateOf(p, "DATA_NASCIMENTO")) {
            add(kind == 4 ? QStringLiteral("Data de Nascimento não pode ser maior que a Data Início de Participação.")
                          : QStringLiteral("Data de Início de Atividade não pode ser maior que a Data Início de "
                                           "Participação."));
        }
        // Without an address row, one message replaces the address checks. It is written directly
        // rather than through add.
        if (address.isEmpty()) {
            error(kSocios, QStringLiteral("Sócio:") + id + QStringLiteral(" Dados do Endereço do Sócio deve ser informado."));
        } else {
            addressRules(address, add);
        }
        // Master partners must also have a telephone and an e-mail; contactRules then checks their
        // formats, with the e-mail first.
        if (isMaster) {
            if (empty(contact, "TELEFONE"))
                add(F1(QStringLiteral("Telefone")));
            if (empty(contact, "EMAIL"))
                add(F1(QStringLiteral("E-Mail")));
        }
        contactRules(contact, add, true);
    }
    // This is reset so that rows added later are not tied to a partner row.
    m_personRow = -1;
}

void Verification::responsibleRules()
{
    RecordSet& responsibles = *m_jx.cdsSolicitacao_IE_Responsavel;
    const QDate today = this->today();
    for (int v = 0; v < responsibles.count(); ++v) {
        responsibles.moveTo(v); // its contact follows
        m_personRow = v;
        const RecordSet& r = responsibles;
        const RecordSet& contact = *m_jx.cdsIERespCom;
        // The stored text goes into the message prefix, and the trimmed text is used by the
        // checks.
        const QString stored = textOf(r, "IDENTIFICACAO");
        const QString id = stored.trimmed();
        auto add = [&](const QString& text) {
            error(kResponsaveis, QString(QStringLiteral("Responsável: ") % stored % u' ' % text));
        };
        // A filled but invalid identification gets F3 and an empty one gets F1; the two conditions
        // never both hold.
        if (!id.isEmpty() && !docs::cpfIsValid(id))
            add(F3(QStringLiteral("Identificação")));
        if (id.isEmpty())
            add(F1(QStringLiteral("Identificação")));
        if (zero(r, "ID_FUNCAO"))
            add(F1(QStringLiteral("Função")));
        if (empty(r, "DATA_INICIO"))
            add(F1(QStringLiteral("Data Início")));
        if (dateOf(r, "DATA_INICIO") > today)
            add(F5(QStringLiteral("Data Início")));
        contactRules(contact, add, false);
    }
    m_personRow = -1;
}

} // namespace jx

namespace jx {

// Every enablement message goes under kHabilitacao with no prefix. Address and contact come from
// their own record sets, read at their current rows.
void Verification::enablementRules()
{
    const RecordSet& e = *m_jx.cdsSolicitacao_Contab;
    const RecordSet& address = *m_jx.cdsSolicitacao_Contab_End;
    const RecordSet& contact = *m_jx.cdsSolicitacao_Contab_Com;
    auto add = [this](const QString& text) { error(kHabilitacao, text); };

    // TIPO_IDENTIFICACAO 0, which includes empty, means not chosen. Kind 3 checks the trimmed
    // identification as a CNPJ, and kind 4 as a CPF.
    const int kind = int(number(e, "TIPO_IDENTIFICACAO"));
    if (kind == 0)
        add(F1(QStringLiteral("Tipo de Identificação")));
    if (kind == 3 && empty(e, "CPF_RESPONSAVEL"))
        add(F1(QStringLiteral("CPF do Responsável")));
    const QString identification = textOf(e, "IDENTIFICACAO").trimmed();
    if (kind == 3 && !docs::cnpjIsValid(identification))
        add(QStringLiteral("CNPJ inválido."));
    if (kind == 4 && !docs::cpfIsValid(identification))
        add(QStringLiteral("CPF inválido."));
    if (!empty(e, "CPF_RESPONSAVEL") && !docs::cpfIsValid(textOf(e, "CPF_RESPONSAVEL").trimmed()))
        add(QStringLiteral("CPF do Responsável inválido."));
    if (empty(e, "UF_CRC"))
        add(F1(QStringLiteral("UF CRC")));
    if (empty(e, "CRC"))
        add(F1(QStringLiteral("CRC")));
    if (empty(e, "IDENTIFICADOR_CRC"))
        add(F1(QStringLiteral("Identificador CRC")));
    if (empty(e, "EMAIL_RESPONSAVEL"))
        add(F1(QStringLiteral("E-Mail do Responsável")));
    // This validity test runs whether or not the e-mail was found empty above.
    if (!docs::emailLooksValid(textOf(e, "EMAIL_RESPONSAVEL").trimmed()))
        add(F3(QStringLiteral("E-Mail do Responsável")));
    // The future-date test runs only when a birth date is filled.
    if (empty(e, "DATANACRESP"))
        add(F1(QStringLiteral("Data de Nascimento do Responsável")));
    else if (dateOf(e, "DATANACRESP") > today())
        add(QStringLiteral("O campo Data de Nascimento do Responsável não deve ser maior que a data atual."));

    // With no CEP, one message replaces the checks for locality, district, street and number.
    if (empty(address, "CEP")) {
        add(QStringLiteral("Endereço deve ser informado."));
    } else {
        if (empty(address, "LOCALIDADE"))
            add(F1(QStringLiteral("Localidade")));
        if (empty(address, "BAIRRO"))
            add(F1(QStringLiteral("Bairro")));
        if (empty(address, "LOGRADOURO"))
            add(F1(QStringLiteral("Logradouro")));
        if (empty(address, "NUMERO"))
            add(F1(QStringLiteral("Número")));
    }

    // shorterThan8 is false for an empty field, so the "informed" and "invalid" telephone messages
    // never both appear.
    if (empty(contact, "TELEFONE"))
        add(F1(QStringLiteral("Telefone")));
    if (shorterThan8(contact, "TELEFONE"))
        add(F3(QStringLiteral("Telefone")));
    if (shorterThan8(contact, "CAIXA_POSTAL_CEP"))
        add(F3(QStringLiteral("Cep da Caixa Postal")));
    if (shorterThan8(contact, "FAX"))
        add(F3(QStringLiteral("Fax")));
    // Here the contact e-mail is required, and its format is checked only when it is filled.
    if (empty(contact, "EMAIL"))
        add(F1(QStringLiteral("E-Mail")));
    else if (!docs::emailLooksValid(textOf(contact, "EMAIL").trimmed()))
        add(F3(QStringLiteral("E-Mail")));
}

} // namespace jx
