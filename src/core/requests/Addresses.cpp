/*
 * Moves address and contact rows between a request's detail sets and one shared scratch set,
 * checks addresses, and saves the detail rows so that the owning row keeps the key of its address
 * or contact row. CarregarEndereco fills the scratch row from a target row. DevolverEndereco
 * copies it back and cancels the scratch row, so it expects a CarregarEndereco before it.
 * GravarEndereco and GravarComunicacao choose their detail set, owner set and link column from the
 * Owner and send the changes through apply. After a send they write the new key, or null, into the
 * owner's link. They return false when a send is refused. Posting the owner row itself is left to
 * the caller.
 */
#include "requests/Addresses.h"

#include "data/TdtmJX.h"
#include "db/Sqlite.h"
#include "text/TextUtils.h"

namespace jx {

using data::RecordSet;

namespace {

bool blank(const QVariant& v)
{
    // A value made only of spaces counts as blank.
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A row not yet in the table: being inserted, or without its key.
bool isNew(const RecordSet& set, const QString& key)
{
    // A key of zero counts as new, the same as a null key.
    return set.state() == RecordSet::State::Insert || set.value(key).isNull() || set.value(key).toLongLong() == 0;
}

} // namespace

Addresses::Addresses(TdtmJX& jx)
    : m_jx(jx)
{
}

const QStringList& Addresses::copiedFields()
{
    // The same list drives copying in both directions, so a column missing here is neither loaded
    // into the scratch row nor returned from it.
    static const QStringList fields { "CEP", "ID_UF", "LOCALIDADE", "DISTRITO", "BAIRRO", "TIPO_LOGRADOURO",
        "LOGRADOURO", "NUMERO", "COD_TIPO_COMPLEMENTO1", "COD_TIPO_COMPLEMENTO2", "COD_TIPO_COMPLEMENTO3",
        "COD_TIPO_COMPLEMENTO4", "COD_TIPO_COMPLEMENTO5", "COD_TIPO_COMPLEMENTO6", "COMPLEMENTO1", "COMPLEMENTO2",
        "COMPLEMENTO3", "COMPLEMENTO4", "COMPLEMENTO5", "COMPLEMENTO6" };
    return fields;
}

QString Addresses::typedText(const QString& text, bool upper)
{
    return text::typed(text, upper, false, true, true);
}

void Addresses::CarregarEndereco(const QVariant& link, RecordSet& target)
{
    RecordSet& scratch = *m_jx.cdsEnderco;
    // A zero link is passed as a null parameter rather than as zero.
    scratch.setParam("ID_ENDERECO", link.toLongLong() != 0 ? link : QVariant());
    try {
        m_jx.openSet(scratch);
    } catch (const db::DbError&) {
        // A file held elsewhere: the stored row would only have made the scratch row an edit
        // instead of a new one, and the scratch row never reaches the table. Typing goes on.
        scratch.cancel();
    }
    // An existing stored row that is found is edited. Otherwise a new scratch row is appended, and
    // a zero link always takes this branch.
    if (!(link.toLongLong() != 0 && scratch.locate("ID_ENDERECO", link))) {
        scratch.append();
    } else {
        scratch.edit();
    }
    for (const QString& field : copiedFields()) {
        // An empty target turns every copied field into null. Empty strings are stored as null in
        // both directions.
        const QString text = target.isEmpty() ? QString() : target.value(field).toString();
        scratch.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
}

void Addresses::DevolverEndereco(RecordSet& target)
{
    RecordSet& scratch = *m_jx.cdsEnderco;
    // A row only needs to be opened when the target is not already being edited or inserted. An
    // empty target gets a new row.
    if (target.state() == RecordSet::State::Browse)
        target.isEmpty() ? target.append() : target.edit();
    for (const QString& field : copiedFields()) {
        const QString text = scratch.value(field).toString();
        target.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    // The scratch row is cancelled only after its values have been copied out.
    discardScratch();
}

void Addresses::discardScratch()
{
    m_jx.cdsEnderco->cancel();
}

Addresses::Check Addresses::check(const RecordSet& a)
{
    // The checks run in order and the first failure wins. It returns the message and the column to
    // focus. The CEP needs at least 7 characters after trimming. An empty Check means every test
    // passed.
    if (a.value("CEP").toString().trimmed().size() < 7)
        return { QStringLiteral("CEP inválido!"), "CEP" };
    if (blank(a.value("ID_UF")))
        return { QStringLiteral("A UF deve ser informada!"), "ID_UF" };
    if (blank(a.value("LOCALIDADE")))
        return { QStringLiteral("O Município deve ser informado!"), "LOCALIDADE" };
    if (blank(a.value("TIPO_LOGRADOURO")))
        return { QStringLiteral("O Tipo do Logradouro deve ser informado!"), "TIPO_LOGRADOURO" };
    if (blank(a.value("LOGRADOURO")))
        return { QStringLiteral("O Logradouro deve ser informado!"), "LOGRADOURO" };
    // Each of the six type/text pairs must be both filled or both blank. For example, if type 3 is
    // set and text 3 is blank, the result is "O Complemento 3 deve ser informado!" with focus on
    // COMPLEMENTO3.
    for (int i = 1; i <= 6; ++i) {
        const QString type = QStringLiteral("COD_TIPO_COMPLEMENTO%1").arg(i);
        const QString text = QStringLiteral("COMPLEMENTO%1").arg(i);
        if (!blank(a.value(type)) && blank(a.value(text)))
            return { QStringLiteral("O Complemento %1 deve ser informado!").arg(i), text };
        if (blank(a.value(type)) && !blank(a.value(text))) {
            // Position 6 has always read without "de".
            return { i == 6 ? QStringLiteral("O Tipo Complemento 6 deve ser informado!")
                            : QStringLiteral("O Tipo de Complemento %1 deve ser informado!").arg(i),
                type };
        }
    }
    return {};
}

bool Addresses::GravarComunicacao(Owner owner)
{
    RecordSet* contact = nullptr;
    RecordSet* ownerSet = nullptr;
    QString link;
    // The contact row counts as empty when all of these fields are blank.
    QStringList emptiness { "TELEFONE", "EMAIL", "CAIXA_POSTAL", "FAX", "CAIXA_POSTAL_CEP" };
    bool trimmed = true;
    switch (owner) {
    case Owner::Establishment:
        contact = m_jx.cdsSolicitacaoIEComun;
        ownerSet = m_jx.cdsSolicitacaoIE;
        link = "ID_COMUNICACAO_EMPRESA";
        break;
    case Owner::Partner:
        contact = m_jx.cdsIESocioCom;
        ownerSet = m_jx.cdsSolicitacao_IE_Socio;
        link = "ID_COMUNICACAO";
        emptiness.removeAll("FAX"); // a fax alone does not make a partner's contact row
        break;
    case Owner::Responsible:
        contact = m_jx.cdsIERespCom;
        ownerSet = m_jx.cdsSolicitacao_IE_Responsavel;
        link = "ID_COMUNICACAO";
        emptiness.removeAll("FAX");
        break;
    case Owner::Enablement:
        contact = m_jx.cdsSolicitacao_Contab_Com;
        ownerSet = m_jx.cdsSolicitacao_Contab;
        link = "ID_COMUNICACAO";
        // Here values are not trimmed, so a value of only spaces counts as filled. This owner's
        // emptied rows are also never deleted below.
        trimmed = false;
        break;
    case Owner::Correspondence:
        // Correspondence has no contact row, so there is nothing to save.
        return true;
    }
    // An empty set that still has pending changes holds a deletion that has not been sent.
    if (contact->isEmpty()) {
        // A deletion refused by an earlier save is still owed.
        if (!contact->hasPending())
            return true;
        if (!m_jx.apply(*contact, 0, false))
            return false;
        // Once the deletion has been sent, the owner no longer points at a contact row.
        ownerSet->setValue(link, QVariant());
        return true;
    }
    bool empty = true;
    for (const QString& field : emptiness) {
        const QVariant v = contact->value(field);
        if (!(v.isNull() || (trimmed ? v.toString().trimmed() : v.toString()).isEmpty()))
            empty = false;
    }
    const bool fresh = isNew(*contact, "ID_COMUNICACAO");
    if (fresh) {
        // A new row with nothing typed in it is dropped rather than inserted blank, and the
        // owner's link stays as it is.
        if (empty) {
            contact->cancelUpdates();
            return true;
        }
        contact->post();
        if (!m_jx.apply(*contact, 0, false))
            return false;
        // The send wrote the new key into the row.
        ownerSet->setValue(link, contact->value("ID_COMUNICACAO"));
        return true;
    }
    // A stored row that has been emptied is deleted and unlinked. The enablement owner keeps its
    // row and saves it blank. The cancel drops the pending edit before the removal.
    if (empty && owner != Owner::Enablement) {
        contact->cancel();
        contact->remove();
        if (!m_jx.apply(*contact, 0, false))
            return false;
        ownerSet->setValue(link, QVariant());
        return true;
    }
    contact->post();
    if (!m_jx.apply(*contact, 0, false))
        return false;
    // A stored row whose owner link is null or zero gets linked again.
    if (ownerSet->value(link).toLongLong() == 0)
        ownerSet->setValue(link, contact->value("ID_COMUNICACAO"));
    return true;
}

bool Addresses::GravarEndereco(Owner owner)
{
    RecordSet* address = nullptr;
    RecordSet* ownerSet = nullptr;
    QString link;
    bool needsCep = false;
    switch (owner) {
    case Owner::Establishment:
        address = m_jx.cdsSolicIEEndEstab;
        ownerSet = m_jx.cdsSolicitacaoIE;
        link = "ID_ENDERECO_ESTABELECIMENTO";
        break;
    case Owner::Correspondence:
        address = m_jx.cdsSolicIEEndCorresp;
        ownerSet = m_jx.cdsSolicitacaoIE;
        link = "ID_ENDERECO_CORRESPONDECIA";
        needsCep = true;
        break;
    case Owner::Partner:
        address = m_jx.cdsIESocioEnd;
        ownerSet = m_jx.cdsSolicitacao_IE_Socio;
        link = "ID_ENDERECO";
        needsCep = true;
        break;
    case Owner::Responsible:
        address = m_jx.cdsIERespEnd;
        ownerSet = m_jx.cdsSolicitacao_IE_Responsavel;
        link = "ID_ENDERECO";
        needsCep = true;
        break;
    case Owner::Enablement:
        address = m_jx.cdsSolicitacao_Contab_End;
        ownerSet = m_jx.cdsSolicitacao_Contab;
        link = "ID_ENDERECO";
        break;
    }
    if (address->isEmpty()) {
        if (!address->hasPending())
            return true;
        if (!m_jx.apply(*address, 0, false))
            return false;
        ownerSet->setValue(link, QVariant());
        return true;
    }
    // For correspondence, partner and responsible, a row without a CEP is dropped unsaved and the
    // link is left untouched. Establishment and enablement rows are saved even without a CEP.
    if (needsCep && blank(address->value("CEP"))) {
        address->cancelUpdates();
        return true;
    }
    // Whether the row is new has to be read before post, because post takes the row out of insert
    // state.
    const bool fresh = isNew(*address, "ID_ENDERECO");
    address->post();
    if (!m_jx.apply(*address, 0, false))
        return false;
    // The send wrote the new key into the row.
    if (fresh)
        ownerSet->setValue(link, address->value("ID_ENDERECO"));
    return true;
}

void Addresses::PreencherCorrespondencia()
{
    RecordSet& corresp = *m_jx.cdsSolicIEEndCorresp;
    RecordSet& estab = *m_jx.cdsSolicIEEndEstab;
    // Returns at once when the correspondence set holds exactly one row or when the establishment
    // address set is empty.
    if (corresp.count() == 1 || estab.isEmpty())
        return;
    if (corresp.isEmpty())
        corresp.append();
    else
        corresp.edit();
    static const QStringList order { "ID_UF", "CEP", "LOCALIDADE", "DISTRITO", "BAIRRO", "TIPO_LOGRADOURO",
        "LOGRADOURO", "NUMERO", "COD_TIPO_COMPLEMENTO1", "COD_TIPO_COMPLEMENTO2", "COD_TIPO_COMPLEMENTO3",
        "COD_TIPO_COMPLEMENTO4", "COD_TIPO_COMPLEMENTO5", "COD_TIPO_COMPLEMENTO6", "COMPLEMENTO1", "COMPLEMENTO2",
        "COMPLEMENTO3", "COMPLEMENTO4", "COMPLEMENTO5", "COMPLEMENTO6" };
    for (const QString& field : order) {
        // Only blank fields take the establishment's value, so anything typed in the
        // correspondence address stays. The row is left unposted.
        if (blank(corresp.value(field)))
            corresp.setValue(field, estab.value(field));
    }
}

bool Addresses::canClearCorrespondence() const
{
    // Clearing is offered only when a correspondence row exists and has a CEP.
    return !m_jx.cdsSolicIEEndCorresp->isEmpty() && !blank(m_jx.cdsSolicIEEndCorresp->value("CEP"));
}

void Addresses::LimparEndCorrespondencia()
{
    RecordSet& corresp = *m_jx.cdsSolicIEEndCorresp;
    // A stored row (one with a nonzero key) is deleted from the table. A row that was never stored
    // is only discarded.
    if (!corresp.isEmpty() && corresp.value("ID_ENDERECO").toLongLong() != 0) {
        corresp.cancel();
        corresp.remove();
        if (!m_jx.apply(corresp, 0, false)) {
            // Refused: the address stays as it is, on screen and in the table.
            corresp.cancelUpdates();
            return;
        }
    } else {
        corresp.cancelUpdates();
    }
    // The request must not keep naming a row that is gone; the request's save stores this.
    RecordSet& request = *m_jx.cdsSolicitacaoIE;
    if (!request.isEmpty() && !request.value("ID_ENDERECO_CORRESPONDECIA").isNull())
        request.setValue("ID_ENDERECO_CORRESPONDECIA", QVariant());
    // The set is reopened and a fresh blank row appended, so the form has a row to type into.
    m_jx.openSet(corresp);
    corresp.append();
}

} // namespace jx
