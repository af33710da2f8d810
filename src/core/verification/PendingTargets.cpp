/*
 * Maps a pending item, given by its area, its message text and its scope, to the name of the form
 * control that should receive focus. The kTargets table is expanded once, on first use, into an
 * Index. Rows whose label is "*" go to byArea, and every other row goes to byText under each
 * message form its label can take. controlFor looks up that Index and returns an empty string when
 * no row matches. When two rows yield the same text for the same area and scope, the one listed
 * first is kept.
 */
#include "verification/PendingTargets.h"

#include "verification/Verification.h"

#include <QHash>

#include <vector>

namespace jx::pending {

namespace {

// One row of the table. Area and label are read as UTF-8, while scope and control are read as
// Latin-1, so only area and label may hold accented letters.
struct Target {
    const char* area;
    const char* scope; // "" for the area's usual owner
    const char* label; // a rule's label, or its whole message; "*" for every item of the area
    const char* control;
};

// The one table from rules to controls, both forms (request and enablement).
const Target kTargets[] = {
    // Request, "Dados Iniciais"
    { "Dados Iniciais", "", "Localização", "dbrgLocalizacao" },
    { "Dados Iniciais", "", "Limite Receita Bruta Anual Prevista", "dbReceitaBruta" },
    { "Dados Iniciais", "", "Substituto Tributário", "dbrgTrib" },
    { "Dados Iniciais", "", "Inscrição Estadual do Estado de Origem", "dbIEEstado" },
    { "Dados Iniciais", "", "Situação Especial", "dbLkSituacao" },
    { "Dados Iniciais", "", "Nº do Processo", "dbProcesso" },
    { "Dados Iniciais", "", "Data Fim do Processo", "dbdFim" },
    { "Dados Iniciais", "", "O campo Data Início do Processo deve ser menor Data Fim do Processo.", "dbdFim" },
    { "Dados Iniciais", "", "Data Início do Processo", "dbdInicio" },
    { "Dados Iniciais", "", "Natureza Jurídica", "dbLkNatureza" },
    { "Dados Iniciais", "", "CNAE-F Principal", "pnlCnaefPrincipalCod" },
    { "Dados Iniciais", "", "O campos CNAE-F Principal e CNAE-F Secundária devem ser diferentes.",
        "pnlCnaefSecundariaCod" },
    { "Dados Iniciais", "", "Regime de Recolhimento", "dbLkRegime" },
    { "Dados Iniciais", "", "Vínculo", "dbLkComunicar" },
    { "Dados Iniciais", "", "Inscrição Estadual Única", "dbrgIEUnica" },
    { "Dados Iniciais", "", "NIRE inválido.", "dbNIRE" },
    { "Dados Iniciais", "", "NIRE inválido com o campo localização.", "dbNIRE" },
    { "Dados Iniciais", "", "NIRE", "dbNIRE" },
    { "Dados Iniciais", "", "Nº de Registro do Órgão Licenciador não confere com a UF do Estabelecimento.",
        "dbOrgaoLicenciador" },
    // "Qualificação"
    { "Qualificação", "", "Desmembramento da CNAE-F Principal", "dbLkDesmembramento1" },
    { "Qualificação", "", "Desmembramento da CNAE-F Secundária", "dbLkDesmembramento2" },
    { "Qualificação", "", "CAE", "dbLkCAE" },
    { "Qualificação", "", "Convênio/Protocolo de Substituição Tributária", "dbLkConvenio" },
    { "Qualificação", "", "Nº de Registro do Órgão Licenciador inválido.", "dbOrgaoLicenciador" },
    { "Qualificação", "", "Orgão Licenciador", "dbOrgaoLicenciador" },
    { "Qualificação", "", "Forma de Comercialização", "DBFORMACOMERCIALIZACAO" },
    // "Identificação"
    { "Identificação", "", "Nome Empresarial", "dbNomeEmpresarial" },
    { "Identificação", "", "Data de Início da Atividade", "DBDateInicAtividade" },
    { "Identificação", "", "Nº do DAE", "dbDAE" },
    { "Identificação", "", "A Solicitação deve ter pelo menos um CNPJ Vinculado.", "btn_actCNPJEstabVinc" },
    { "Identificação", "", "A Solicitação deve ter pelo menos uma Inscrição Estadual Vinculada.",
        "btn_actIEEstabVinc" },
    // "Contabilistas"
    { "Contabilistas", "", "Tipo do Doc. do Contabilista", "dbLkTipoDocContabilista" },
    { "Contabilistas", "", "CNPJ do Contabilista Inválido.", "dbDocContabilista" },
    { "Contabilistas", "", "CPF do Contabilista Inválido.", "dbDocContabilista" },
    // "Endereço/Comunicação": the addresses are typed in their own window, reached by their link.
    { "Endereço/Comunicação", "", "Endereço do Estabelecimento deve ser informado.",
        "btn_actSolicitacaoIEInclusaoEndEstab" },
    { "Endereço/Comunicação", "", "CEP", "btn_actSolicitacaoIEInclusaoEndEstab" },
    { "Endereço/Comunicação", "", "UF", "btn_actSolicitacaoIEInclusaoEndEstab" },
    { "Endereço/Comunicação", "", "Tipo do Logradouro", "btn_actSolicitacaoIEInclusaoEndEstab" },
    { "Endereço/Comunicação", "", "Logradouro", "btn_actSolicitacaoIEInclusaoEndEstab" },
    { "Endereço/Comunicação", "", "Localidade", "btn_actSolicitacaoIEInclusaoEndEstab" },
    { "Endereço/Comunicação", "Correspondencia", "*", "btn_actSolicitacaoIEInclusaoEndCorresp" },
    { "Endereço/Comunicação", "", "Telefone", "dbTelefone" },
    { "Endereço/Comunicação", "", "Fax", "dbFax" },
    { "Endereço/Comunicação", "", "Cep da Caixa Postal", "dbCaixaPostalCEP" },
    { "Endereço/Comunicação", "", "E-Mail", "dbEmail" },
    // Partners and responsible persons: their grid, on the person's row.
    { "Sócios", "", "*", "dbgSocios" },
    { "Responsáveis", "", "*", "dbgResponsaveis" },
    // The enablement form
    { "Habilitação de Contabilista", "", "Tipo de Identificação", "dbLkTipoIdentificacao" },
    { "Habilitação de Contabilista", "", "CPF do Responsável", "dbCPFResponsavel" },
    { "Habilitação de Contabilista", "", "CNPJ inválido.", "dbIdentificacao" },
    { "Habilitação de Contabilista", "", "CPF inválido.", "dbIdentificacao" },
    { "Habilitação de Contabilista", "", "UF CRC", "dbLkUFCRC" },
    { "Habilitação de Contabilista", "", "CRC", "dbCRC" },
    { "Habilitação de Contabilista", "", "Identificador CRC", "dbLkIdentificadorCRC" },
    { "Habilitação de Contabilista", "", "E-Mail do Responsável", "dbEmailResponsavel" },
    { "Habilitação de Contabilista", "", "Data de Nascimento do Responsável", "dbdNascimento" },
    { "Habilitação de Contabilista", "",
        "O campo Data de Nascimento do Responsável não deve ser maior que a data atual.", "dbdNascimento" },
    { "Habilitação de Contabilista", "", "Endereço deve ser informado.", "btn_actSolicitacaoContab_Endereco" },
    { "Habilitação de Contabilista", "", "CEP", "btn_actSolicitacaoContab_Endereco" },
    { "Habilitação de Contabilista", "", "Localidade", "btn_actSolicitacaoContab_Endereco" },
    { "Habilitação de Contabilista", "", "Bairro", "btn_actSolicitacaoContab_Endereco" },
    { "Habilitação de Contabilista", "", "Logradouro", "btn_actSolicitacaoContab_Endereco" },
    { "Habilitação de Contabilista", "", "Número", "btn_actSolicitacaoContab_Endereco" },
    { "Habilitação de Contabilista", "", "Telefone", "dbTelefone" },
    { "Habilitação de Contabilista", "", "Fax", "dbFax" },
    { "Habilitação de Contabilista", "", "Cep da Caixa Postal", "dbCaixaPostalCEP" },
    { "Habilitação de Contabilista", "", "E-Mail", "dbEmail" },
};

// Every text a rule may write, with its area and scope, to the control: built once. Found by
// the text first, so that no key is built for each item of a run.
struct Place {
    QString area;
    QString scope;
    QString control;
};
struct Index {
    // Keyed by the full message text, each list holds one Place per area and scope pair. For
    // example, "CEP" leads to btn_actSolicitacaoIEInclusaoEndEstab under "Endereço/Comunicação"
    // and to btn_actSolicitacaoContab_Endereco under "Habilitação de Contabilista".
    QHash<QString, std::vector<Place>> byText;
    std::vector<Place> byArea; // "*": every item of the area
};

// A linear scan, since each list holds only a few places. The returned pointer points into the
// vector, so it stays valid only while that vector is unchanged; the built index is const and
// never changes.
const Place* find(const std::vector<Place>& places, const QString& area, const QString& scope)
{
    for (const Place& p : places) {
        if (p.area == area && p.scope == scope)
            return &p;
    }
    return nullptr;
}

const Index& index()
{
    // A function-local static, so the table is expanded only on the first call, and the language
    // makes that initialization safe when threads race.
    static const Index built = [] {
        Index i;
        for (const Target& t : kTargets) {
            const QString area = QString::fromUtf8(t.area);
            const QString scope = QLatin1String(t.scope);
            const QString control = QLatin1String(t.control);
            const QString label = QString::fromUtf8(t.label);
            // Rows marked "*" are never expanded into message forms. A second "*" row with the
            // same area and scope would be ignored.
            if (label == QLatin1String("*")) {
                if (!find(i.byArea, area, scope))
                    i.byArea.push_back({ area, scope, control });
                continue;
            }
            // The message forms a label is written in; the first rule listed wins.
            for (const QString& text : { label, Verification::F1(label), Verification::F2(label),
                     Verification::F3(label), Verification::F5(label), label + QStringLiteral(" inválido.") }) {
                // operator[] creates an empty list the first time a text is seen.
                std::vector<Place>& places = i.byText[text];
                // This keeps the first row listed. For example, the earlier row "NIRE inválido."
                // already indexes that text, so when the later "NIRE" row produces "NIRE" + "
                // inválido.", it adds nothing.
                if (!find(places, area, scope))
                    places.push_back({ area, scope, control });
            }
        }
        return i;
    }();
    return built;
}

} // namespace

// For example, area "Sócios" gives "dbgSocios" for any text. Area "Endereço/Comunicação" with
// scope "Correspondencia" gives the correspondence-address button for any text. With scope "" and
// text "CEP", the same area gives the establishment-address button.
QString controlFor(const QString& area, const QString& text, const QString& scope)
{
    const Index& i = index();
    // An area-wide row takes precedence over every text row of the same area and scope, so the
    // text is not looked up at all.
    if (const Place* wide = find(i.byArea, area, scope))
        return wide->control;
    // constFind returns end for an unknown text and does not insert into the hash.
    const auto places = i.byText.constFind(text);
    if (places == i.byText.cend())
        return {};
    // A known text whose area or scope has no row still yields an empty string, since scope "" is
    // matched exactly and does not act as a wildcard.
    const Place* place = find(*places, area, scope);
    return place ? place->control : QString();
}

} // namespace jx::pending
