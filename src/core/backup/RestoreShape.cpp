/*
 * Refuses a backup's data section unless it holds only what a backup of its kind can hold. The
 * allowed tree is a nested Shape value, built once per kind on first use, and walk() compares the
 * parsed document against it, refusing unknown elements and attributes, repeats of non-repeating
 * elements, loose text in groups and text split inside a leaf. refuseForeignMarkup works on the
 * raw bytes instead, refusing any "<!" and any entity reference other than the five named ones and
 * a limited numeric range. Every refusal throws through invalidBackup, so each message starts with
 * kInvalidFormat.
 */
#include "backup/RestoreShape.h"

#include "Error.h"

#include <QList>

#include <set>
#include <string>
#include <vector>

namespace jx::restore {

[[noreturn]] void invalidBackup(const QString& reason)
{
    // The reason goes on its own line after the standard format message.
    throw Error(kInvalidFormat + QStringLiteral("\r\n") + reason);
}

namespace {

// What a backup may hold: anything else (another tag, a repeated one, text between elements)
// refuses the file before a row is read, so a file cannot smuggle in what the reader skips.
struct Shape {
    // The element's name, compared exactly with the name in the file.
    std::string name;
    std::vector<Shape> children; // none: a leaf holding text
    // Whether the element may appear more than once under the same parent.
    bool repeats = false;
    // Attribute names the element may carry; empty means it may carry none.
    std::vector<std::string> attributes = {};
};

Shape leaf(const char* name)
{
    return { name, {}, false, {} };
}

std::vector<Shape> leaves(std::initializer_list<const char*> names)
{
    std::vector<Shape> out;
    for (const char* name : names)
        out.push_back(leaf(name));
    return out;
}

// A group built with no children is a leaf to walk(), as the repeating "ie" and "cnpj" entries
// are.
Shape group(const char* name, std::vector<Shape> children, bool repeats = false, std::vector<std::string> attributes = {})
{
    return { name, std::move(children), repeats, std::move(attributes) };
}

// Nine named fields plus six code and description pairs: 21 leaves. Order is not enforced; walk()
// matches children by name.
std::vector<Shape> addressLeaves()
{
    std::vector<Shape> out = leaves({ "cep", "uf", "municipio", "distrito_povoado", "bairro", "tipo_logradouro",
        "nome_tipo_logradouro", "logradouro", "numero" });
    for (int i = 1; i <= 6; ++i) {
        out.push_back(leaf(("cod_complemento" + std::to_string(i)).c_str()));
        out.push_back(leaf(("des_complemento" + std::to_string(i)).c_str()));
    }
    return out;
}

std::vector<Shape> contactLeaves()
{
    return leaves({ "telefone", "fax", "e_mail", "cep_caixa_postal", "caixa_postal" });
}

Shape deliveryShape()
{
    return group("entrega",
        leaves({ "num_protocolo", "data_hora_protocolo", "versao_jx_transmitida", "forma_entrega", "nome_arquivo",
            "verificador_integridade", "identificador_disquete", "recibo" }),
        true);
}

const Shape& requestShape()
{
    // Built once, on first call, and kept for the life of the program. The <dados> root takes no
    // attributes; only <solicitacao> carries data, status and datacriacao.
    static const Shape shape = group("dados",
        { group("solicitacao",
              { group("dados_iniciais",
                    [] {
                        auto c = leaves({ "cnpj", "localizacao", "natureza_juridica", "nire", "unidade_auxiliar",
                            "cnaef_principal", "cae", "desmembramento_cnaef_principal", "cnaef_secundaria",
                            "desmembramento_cnaef_secundaria", "regime_recolhimento",
                            "limite_receita_bruta_anual_prevista", "substituto_tributario",
                            "incorporacao_fusao_cisao_total", "ie_unificada" });
                        c.push_back(group("ident_contabilista_empresa_contabil", leaves({ "tipo", "numero" })));
                        return c;
                    }()),
                  group("identificacao",
                      [] {
                          auto c = leaves({ "nome_empresarial", "nome_fantasia", "data_inicio_atividade",
                              "ie_estado_origem", "numero_dae_solicitacao_ie" });
                          c.push_back(group("situacao_especial", leaves({ "numero_processo", "data_inicio", "data_fim" }),
                              false, { "situacao" }));
                          // Each linked IE or CNPJ is a repeating leaf holding one text value.
                          c.push_back(group("ie_incorporadas_fundidas_cindidas", { group("ie", {}, true) }));
                          c.push_back(group("cnpj_vinculado_ie_unificada", { group("cnpj", {}, true) }));
                          return c;
                      }()),
                  group("qualificacao",
                      leaves({ "categoria", "ie_matriz_principal", "numero_registro_orgao_licenciador",
                          "formas_comercializacao", "permanencia_livros_escritorio_contabilidade",
                          "convenio_protocolo_substituicao_tributaria" })),
                  group("endereco_comunicacao",
                      { group("estabelecimento", addressLeaves()), group("correspondencia", addressLeaves()),
                          group("comunicacao", contactLeaves()) }),
                  group("socio",
                      { group("dados_cadastrais",
                            { group("identificacao", leaves({ "tipo", "numero" })), leaf("responsavel_master"),
                                leaf("cpf_procurador_responsavel_legal"), leaf("cargo"),
                                group("participacao", leaves({ "percentual", "data_inicio" })),
                                leaf("data_nascimento_inicio") }),
                          group("endereco", addressLeaves()), group("comunicacao", contactLeaves()) },
                      true),
                  group("responsavel",
                      { leaf("cpf"), group("dados_funcionais", leaves({ "funcao", "data_inicio" })),
                          group("endereco", addressLeaves()), group("comunicacao", contactLeaves()) },
                      true) },
              false, { "data", "status", "datacriacao" }),
            deliveryShape() });
    return shape;
}

const Shape& enablementShape()
{
    // Same root layout as a request: one <habilitacao> group plus any number of <entrega>
    // elements.
    static const Shape shape = group("dados",
        { group("habilitacao",
              { group("identificacao", leaves({ "tipo", "numero" })),
                  group("crc", leaves({ "uf", "numero", "identificador" })),
                  group("responsavel", leaves({ "cpf", "e_mail", "data_nascimento" })),
                  group("endereco", addressLeaves()), group("comunicacao", contactLeaves()) },
              false, { "data", "status", "datacriacao" }),
            deliveryShape() });
    return shape;
}

QString nameOf(pugi::xml_node node)
{
    return QString::fromUtf8(node.name());
}

void checkAttributes(pugi::xml_node node, const Shape& shape)
{
    // Each attribute must be in the shape's list; a leaf or group with an empty list refuses any
    // attribute at all.
    for (pugi::xml_attribute a : node.attributes()) {
        bool known = false;
        for (const std::string& name : shape.attributes)
            known = known || name == a.name();
        if (!known)
            invalidBackup(QStringLiteral("O atributo %1 não é esperado em <%2>.").arg(QString::fromUtf8(a.name()), nameOf(node)));
    }
}

// Walks with its own stack: the depth is that of the shape, whatever the file's.
void walk(pugi::xml_node root, const Shape& rootShape)
{
    // Each pending entry pairs a group element with its shape. The root's own name is not
    // compared; only its attributes and children are checked.
    std::vector<std::pair<pugi::xml_node, const Shape*>> pending { { root, &rootShape } };
    while (!pending.empty()) {
        const auto [node, shape] = pending.back();
        pending.pop_back();
        checkAttributes(node, *shape);
        // Repeats are counted per parent, so the same leaf name may appear once under each of
        // several parents.
        std::set<std::string> seen;
        for (pugi::xml_node child : node.children()) {
            // Text directly inside a group element is refused, and so is any CDATA section.
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                invalidBackup(QStringLiteral("Há texto fora de lugar em <%1>.").arg(nameOf(node)));
            // Other node types, such as processing instructions, are passed over.
            if (child.type() != pugi::node_element)
                continue;
            const Shape* sub = nullptr;
            for (const Shape& candidate : shape->children) {
                if (candidate.name == child.name())
                    sub = &candidate;
            }
            if (!sub)
                invalidBackup(QStringLiteral("O elemento <%1> não é esperado em <%2>.").arg(nameOf(child), nameOf(node)));
            if (!sub->repeats && !seen.insert(sub->name).second)
                invalidBackup(QStringLiteral("O elemento <%1> aparece mais de uma vez em <%2>.").arg(nameOf(child), nameOf(node)));
            // Groups wait on the stack for their own turn; only leaves are checked in place.
            if (!sub->children.empty()) {
                pending.emplace_back(child, sub);
                continue;
            }
            // Leaves are never pushed, so their attributes are checked here.
            checkAttributes(child, *sub);
            int texts = 0;
            for (pugi::xml_node inner : child.children()) {
                if (inner.type() == pugi::node_element)
                    invalidBackup(QStringLiteral("O elemento <%1> não é esperado em <%2>.").arg(nameOf(inner), nameOf(child)));
                if (inner.type() == pugi::node_pcdata || inner.type() == pugi::node_cdata)
                    ++texts;
            }
            // For example "<cep>1<?x?>2</cep>" has two text pieces and is refused.
            if (texts > 1)
                invalidBackup(QStringLiteral("O elemento <%1> tem texto partido.").arg(nameOf(child)));
        }
    }
}

} // namespace

void checkShape(pugi::xml_node dados, Kind kind)
{
    // Request files and enablement files are checked against different trees.
    walk(dados, kind == Kind::Request ? requestShape() : enablementShape());
}

void refuseForeignMarkup(const QByteArray& bytes)
{
    // Refused anywhere in the bytes, even inside text, so no DOCTYPE, entity, comment or CDATA
    // section ever reaches the parser.
    if (bytes.contains("<!"))
        invalidBackup(QStringLiteral("O arquivo contém declarações (<!DOCTYPE, <!ENTITY, comentários ou CDATA) que uma cópia "
                               "do JX não tem."));
    static const QList<QByteArray> named { "amp", "lt", "gt", "quot", "apos" };
    for (qsizetype at = bytes.indexOf('&'); at >= 0; at = bytes.indexOf('&', at + 1)) {
        const qsizetype end = bytes.indexOf(';', at);
        // The name is the text between "&" and the next ";" only if the ";" is at most 12 bytes
        // on; otherwise it is empty and the reference is refused.
        const QByteArray name = end > at && end - at <= 12 ? bytes.mid(at + 1, end - at - 1) : QByteArray();
        bool reference = named.contains(name);
        if (!reference && name.size() > 1 && name.front() == '#') {
            // Hex needs a lowercase "x": "&#x41;" reads 0x41 and passes, while "&#X41;" tries
            // "X41" as decimal, fails and is refused.
            const bool hex = name.size() > 2 && name.at(1) == 'x';
            bool ok = false;
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Accepted codes are tab, LF, CR and 0x20 to 0xFF, so "&#0;" and "&#x100;" are
            // refused.
            reference = ok && (code == 9 || code == 10 || code == 13 || (code >= 0x20 && code <= 0xFF));
        }
        if (!reference)
            invalidBackup(QStringLiteral("O arquivo contém a referência \"%1\", que não é aceita.")
                        .arg(QString::fromLatin1(bytes.mid(at, end > at && end - at <= 12 ? end - at + 1 : 12))));
    }
}

} // namespace jx::restore
