/*
 * Builds a tree of activity codes from a record set and keeps a request's principal and secondary
 * choices together with the lists that depend on them. levelOf maps the length of a formatted code
 * to a depth. buildTree links each row to the last node seen one level up, so the rows must come
 * with each parent before its children. Choice::choose writes the code, description and id into
 * the request and then refreshes the two breakdown lists and the CAE list. Each refresh is reduced
 * to a DependentList that tells the screen what to show.
 */
#include "requests/Cnaef.h"

#include "data/TdtmJX.h"

#include <array>
#include <cmath>

namespace jx::cnaef {

using data::RecordSet;

int levelOf(const QString& code)
{
    // Codes of length 1, 2, 3, 6 and 9 map to levels 1 to 5. Any other length gives 0, and
    // buildTree skips that row.
    switch (code.size()) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 6:
        return 4;
    case 9:
        return 5;
    default:
        return 0;
    }
}

std::vector<Node> buildTree(const RecordSet& rows)
{
    std::vector<Node> nodes;
    nodes.reserve(size_t(rows.count()));
    const int codeField = rows.fieldIndex("COD_FORMATADO");
    const int descriptionField = rows.fieldIndex("DESCRICAO");
    // latest[l] holds the index of the last node seen at level l. Slot 0 is never used, and -1
    // means no node has been seen at that level yet.
    std::array<int, 6> latest;
    latest.fill(-1);
    for (int v = 0; v < rows.count(); ++v) {
        const QString code = rows.valueAt(v, codeField).toString().trimmed();
        const int level = levelOf(code);
        // The single code "0" is skipped as well.
        if (level == 0 || (level == 1 && code == QLatin1String("0")))
            continue;
        Node node;
        node.code = code;
        node.level = level;
        node.text = code + QStringLiteral(" - ") + rows.valueAt(v, descriptionField).toString().trimmed();
        // The parent is the last node seen one level up. For example, if level 1 and level 2 nodes
        // sit at indices 0 and 1, a level-3 row gets parent 1. With no such node seen yet it gets
        // -1 and becomes a root.
        node.parent = level > 1 ? latest[level - 1] : -1;
        const int index = int(nodes.size());
        // The child index is recorded before the node is pushed, and it equals the position the
        // node is about to take.
        if (node.parent >= 0)
            nodes[size_t(node.parent)].children.push_back(index);
        latest[level] = index;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

QString extractCode(const QString& text)
{
    QString code;
    // Reading stops at the first space and keeps only hyphens, slashes, digits and capital
    // letters, so "12-3/4 - Text" gives "12-3/4".
    for (const QChar c : text) {
        if (c == u' ')
            break;
        if (c == u'-' || c == u'/' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            code += c;
    }
    return code;
}

QVariant listKey(const QVariant& id)
{
    // A null id gives 0. Any other id is read as a number and rounded, so "12.0" gives 12.
    return QVariant(qint64(id.isNull() ? 0 : std::llround(id.toString().toDouble())));
}

bool isChoosable(const QString& code)
{
    // Together with levelOf, only codes of 9 characters (level 5) pass.
    return code.size() > 8;
}

Choice::Choice(TdtmJX& jx)
    : m_jx(jx)
{
}

void Choice::choose(bool principal, const QString& code)
{
    RecordSet& request = *m_jx.cdsSolicitacaoIE;
    RecordSet& rows = *m_jx.cdsCNAEF;
    // The code is written even when no row matches it, and in that case the description and id
    // keep their earlier values.
    request.setValue(principal ? "NUMCNAEF_P" : "NUMCNAEF_S", code);
    const int codeField = rows.fieldIndex("COD_FORMATADO");
    for (int v = 0; v < rows.count(); ++v) {
        if (rows.valueAt(v, codeField).toString().trimmed() == code) {
            // Making the row current lets value read the description and id from it.
            rows.moveTo(v);
            request.setValue(principal ? "DESCCNAEF_P" : "DESCCNAEF_S", rows.value("DESCRICAO"));
            request.setValue(principal ? "ID_CNAEF_PRINCIPAL" : "ID_CNAEF_SECUNDARIO", rows.value("ID_CNAEF"));
            break;
        }
    }
    // Both refreshes read the ids that were just set, the breakdown lists first and then CAE.
    RecarregarDesmembramentos();
    RecarregarCAE();
}

DependentList Choice::refresh(
    RecordSet& list, const QString& param, const QVariant& chosen, const char* target, const char* key)
{
    list.setParam(param, listKey(chosen));
    m_jx.refreshList(list);
    DependentList look;
    // Two or more rows enable the list. Exactly one row hides the list, shows its description as
    // text and writes its key into the request. With no rows, only CAE clears the request's
    // ID_CAE, and the look stays at its defaults.
    if (list.count() >= 2) {
        look.listEnabled = true;
    } else if (list.count() == 1) {
        look.listVisible = false;
        look.textVisible = true;
        look.text = list.text("DESCRICAO");
        m_jx.cdsSolicitacaoIE->setValue(QLatin1String(target), list.value(QLatin1String(key)));
    } else if (QLatin1String(target) == QLatin1String("ID_CAE")) {
        if (!m_jx.cdsSolicitacaoIE->value("ID_CAE").isNull())
            m_jx.cdsSolicitacaoIE->setValue("ID_CAE", QVariant());
    }
    return look;
}

void Choice::RecarregarDesmembramentos()
{
    const RecordSet& request = *m_jx.cdsSolicitacaoIE;
    RecordSet& rows = *m_jx.cdsCNAEF;
    // The chosen entry as it is valid today; an entry no longer valid counts as none.
    auto valid = [&rows](const QVariant& id) {
        // locate moves the cursor of the code set. An id that is not found gives null, which
        // listKey turns into 0.
        return !id.isNull() && rows.locate("ID_CNAEF", id) ? rows.value("ID_CNAEF") : QVariant();
    };
    m_desm1 = refresh(*m_jx.cdsDesmembramento1, QStringLiteral("PAR"), valid(request.value("ID_CNAEF_PRINCIPAL")),
        "ID_DESMEMBRAMENTO1", "ID_CNAEF");
    m_desm2 = refresh(*m_jx.cdsDesmembramento2, QStringLiteral("COD"), valid(request.value("ID_CNAEF_SECUNDARIO")),
        "ID_DESMEMBRAMENTO2", "ID_CNAEF");
}

void Choice::RecarregarCAE()
{
    // CAE takes the stored principal id as it is, without checking it against the code set.
    m_cae = refresh(*m_jx.cdsCAE, QStringLiteral("PAR"), m_jx.cdsSolicitacaoIE->value("ID_CNAEF_PRINCIPAL"), "ID_CAE",
        "ID_CAE");
}

} // namespace jx::cnaef
