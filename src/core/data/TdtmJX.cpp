/*
 * Builds the record sets the forms use and records each in m_sets, both for lookup by name and for
 * teardown. The constructor opens the database-backed sets in a fixed order. When the current row
 * of a filing set (requests or enablements), a partner or a responsible person changes, that row's
 * detail sets reopen through the handlers connected in wireDetails, each inside one read
 * transaction. DetailReactionOff suspends the filing reactions while its holder moves the cursor.
 * apply sends a set's pending edits and retries on lock conflicts; the remaining methods fill the
 * shared cdsGeral set, skip list reads that would return the same rows, and locate rows from typed
 * text.
 */
#include "data/TdtmJX.h"

#include "Error.h"
#include "data/Lookup.h"
#include "data/RecordSetWriter.h"
#include "db/ReferenceData.h"
#include "db/Schema.h"
#include "db/Sqlite.h"
#include "envelope/DeliveryCrypto.h"
#include "platform/ProgramFolder.h"
#include "platform/Today.h"
#include "platform/UserPrompts.h"

#include <QDir>
#include <QLocale>

namespace jx {

using data::Field;
using data::FieldType;
using data::RecordSet;

namespace {

// The parameter name is spliced into the SQL text, so it must be one of the literal names this
// file passes; the value is bound later through setParam.
QString addressQuery(const char* param)
{
    return QStringLiteral("SELECT * FROM ENDERECO WHERE ID_ENDERECO = :%1").arg(QLatin1String(param));
}

QString contactQuery(const char* param)
{
    return QStringLiteral("SELECT * FROM COMUNICACAO WHERE ID_COMUNICACAO = :%1").arg(QLatin1String(param));
}

// Lists the child CNAEF rows of the code bound to the given parameter, limited by the condition
// db::validityWindow returns and ordered by description.
QString subdivisionQuery(const char* param)
{
    return QStringLiteral("SELECT ID_CNAEF, CODIGO, DESCRICAO, COD_TIPO, DIGITO, COD_FORMATADO, COD_CNAEF_SUPERIOR, "
                          "DATA_INICIO, DATA_FIM FROM CNAEF WHERE COD_TIPO = 6 AND COD_CNAEF_SUPERIOR = :%1 AND %2 "
                          "ORDER BY DESCRICAO")
        .arg(QLatin1String(param), db::validityWindow());
}

} // namespace

// Lines in these prompt texts are separated by \r.
QString TdtmJX::conflictText(const QString& setName)
{
    return QStringLiteral("Conflito de transação!\rAguardando confirmação para prosseguir a atualização da tabela ")
        + setName + QStringLiteral("...");
}

QString TdtmJX::updateProblemText(const QString& setName)
{
    return QStringLiteral("Problema na atualização da tabela: ") + setName
        + QStringLiteral("\rEsta operação não foi efetuada com sucesso!");
}

QString TdtmJX::finalProblemText(const QString& setName)
{
    return updateProblemText(setName) + QStringLiteral("\rContacte o suporte do JX!");
}

// Each set is parented to this object and pushed onto m_sets, which is what recordSet searches and
// what the destructor closes.
RecordSet* TdtmJX::makeSet(const QString& name, const QString& sql, const QString& table, const QString& key)
{
    auto* set = new RecordSet(name, this);
    set->setSource(sql, table, key);
    m_sets.push_back(set);
    return set;
}

// Memory fields and derived columns are added, and the detail handlers connected, before any set
// opens. So the sets open with those fields in place, and any cursor signal the opens raise
// already reaches the handlers.
TdtmJX::TdtmJX(TdtmDB& database, UserPrompts& prompts, TerminationHook terminate, const QString& programFolder)
    : m_db(database)
    , m_prompts(prompts)
    , m_terminate(std::move(terminate))
    , m_crypto(std::make_unique<DeliveryCrypto>(programFolder::binFolderOf(programFolder), prompts))
{
    cdsSolicitacaoIE = makeSet(
        "cdsSolicitacaoIE", "SELECT * FROM SOLICITACAO_IE ORDER BY ID_SOLICITACAO", "SOLICITACAO_IE", "ID_SOLICITACAO");
    cdsSolicitacao_IE_Socio = makeSet("cdsSolicitacao_IE_Socio",
        "SELECT * FROM SOLICITACAO_IE_SOCIO WHERE ID_SOLICITACAO = :PAR", "SOLICITACAO_IE_SOCIO", "ID_SOCIO");
    cdsSolicitacao_IE_Responsavel = makeSet("cdsSolicitacao_IE_Responsavel",
        "SELECT * FROM SOLICITACAO_IE_RESPONSAVEL WHERE ID_SOLICITACAO = :ID", "SOLICITACAO_IE_RESPONSAVEL",
        "ID_RESPONSAVEL");
    cdsSolicIEEndEstab = makeSet("cdsSolicIEEndEstab", addressQuery("IDENDERECO"), "ENDERECO", "ID_ENDERECO");
    cdsSolicIEEndCorresp = makeSet("cdsSolicIEEndCorresp", addressQuery("IDENDERECO"), "ENDERECO", "ID_ENDERECO");
    cdsSolicitacaoIEComun
        = makeSet("cdsSolicitacaoIEComun", contactQuery("IDCOMUNICACAO"), "COMUNICACAO", "ID_COMUNICACAO");
    cdsIE_Estab_Vinc = makeSet("cdsIE_Estab_Vinc", "SELECT * FROM SOLICITACAO_IE_VINCULADO WHERE ID_SOLICITACAO = :PAR",
        "SOLICITACAO_IE_VINCULADO");
    cdsCNPJ_Estab_Vinc = makeSet("cdsCNPJ_Estab_Vinc",
        "SELECT * FROM SOLICITACAO_CNPJ_VINCULADO WHERE ID_SOLICITACAO = :PAR", "SOLICITACAO_CNPJ_VINCULADO");
    cdsIESocioEnd = makeSet("cdsIESocioEnd", addressQuery("IDENDERECO"), "ENDERECO", "ID_ENDERECO");
    cdsIESocioCom = makeSet("cdsIESocioCom", contactQuery("PAR"), "COMUNICACAO", "ID_COMUNICACAO");
    cdsIERespEnd = makeSet("cdsIERespEnd", addressQuery("IDENDERECO"), "ENDERECO", "ID_ENDERECO");
    cdsIERespCom = makeSet("cdsIERespCom", contactQuery("PAR"), "COMUNICACAO", "ID_COMUNICACAO");
    cdsSolicitacao_Contab
        = makeSet("cdsSolicitacao_Contab", "SELECT * FROM SOLICITACAO_CONTAB ORDER BY ID_SOLICITACAO_CONTABILISTA",
            "SOLICITACAO_CONTAB", "ID_SOLICITACAO_CONTABILISTA");
    cdsSolicitacao_Contab_End = makeSet("cdsSolicitacao_Contab_End", addressQuery("PAR"), "ENDERECO", "ID_ENDERECO");
    cdsSolicitacao_Contab_Com = makeSet(
        "cdsSolicitacao_Contab_Com", contactQuery("PAR") + " ORDER BY ID_COMUNICACAO", "COMUNICACAO", "ID_COMUNICACAO");
    cdsEntregas = makeSet("cdsEntregas", "SELECT * FROM ENTREGAS", "ENTREGAS", "IDENTIFICADOR");
    // The scratch rows of the address form (and their contact counterpart): only the row being
    // typed is ever read, never the whole table, which an office's years of filings make the
    // largest of all. New keys come back from the send, not from these sets.
    cdsEnderco = makeSet("cdsEnderco", addressQuery("ID_ENDERECO"), "ENDERECO", "ID_ENDERECO");
    cdsComunicacao = makeSet("cdsComunicacao", contactQuery("ID_COMUNICACAO"), "COMUNICACAO", "ID_COMUNICACAO");
    // No SQL yet: selectIntoGeral gives cdsGeral its query on each use.
    cdsGeral = makeSet("cdsGeral", QString());

    // Reference tables share the query shape db::referenceQuery builds and are given no key
    // column.
    auto reference = [this](const char* name, const char* table) {
        return makeSet(QLatin1String(name), db::referenceQuery(QLatin1String(table)), QLatin1String(table));
    };
    cdsCNAEF = reference("cdsCNAEF", "CNAEF");
    cdsCAE = makeSet("cdsCAE",
        QStringLiteral("SELECT CAE.* FROM CAE INNER JOIN CNAEF_CAE ON CAE.ID_CAE = CNAEF_CAE.ID_CAE "
                       "WHERE CNAEF_CAE.ID_CNAEF = :PAR AND %1 ORDER BY CAE.DESCRICAO")
            .arg(db::validityWindow()),
        "CAE");
    cdsDesmembramento1 = makeSet("cdsDesmembramento1", subdivisionQuery("PAR"), "CNAEF");
    cdsDesmembramento2 = makeSet("cdsDesmembramento2", subdivisionQuery("COD"), "CNAEF");
    cdsUF = reference("cdsUF", "UF");
    cdsLocalidade = reference("cdsLocalidade", "LOCALIDADE");
    cdsLogradouro = reference("cdsLogradouro", "LOGRADOURO");
    cdsComplemento = reference("cdsComplemento", "COMPLEMENTO");
    cdsViculo = reference("cdsViculo", "VINCULO");
    cdsNatureza_Juridica = reference("cdsNatureza_Juridica", "NATUREZA_JURIDICA");
    cdsUnidadeAuxiliar = reference("cdsUnidadeAuxiliar", "UNIDADE_AUXILIAR");
    cdsRegimeRecolhimento = reference("cdsRegimeRecolhimento", "REGIME_RECOLHIMENTO");
    cdsSituacao_Especial = reference("cdsSituacao_Especial", "SITUACAO_ESPECIAL");
    cdsForma_Comercializacao = reference("cdsForma_Comercializacao", "FORMA_COMERCIALIZACAO");
    cdsTipo_Identificacao = reference("cdsTipo_Identificacao", "TIPO_IDENTIFICACAO");
    cdsCargo_Socio = reference("cdsCargo_Socio", "CARGO_SOCIO");
    cdsFuncao_Responsavel = reference("cdsFuncao_Responsavel", "FUNCAO_RESPONSAVEL");
    cdsIdentificadorCRC = reference("cdsIdentificadorCRC", "IDENTIFICADOR_CRC");
    cdsConvenio_Protocolo = reference("cdsConvenio_Protocolo", "CONVENIO_PROTOCOLO");

    // These four have no query; openEmpty below gives them their fields.
    cdsPendecias = makeSet("cdsPendecias", QString());
    cdsRestauracaoAux = makeSet("cdsRestauracaoAux", QString());
    cdsProtocolosAux = makeSet("cdsProtocolosAux", QString());
    cdsAux = makeSet("cdsAux", QString());

    // The search mark of the browsers (1 a match, 2 the others), never stored.
    for (RecordSet* filings : { cdsSolicitacaoIE, cdsSolicitacao_Contab })
        filings->addMemoryField(QStringLiteral("ID"), FieldType::Integer, 0, QStringLiteral("ID"));
    addDerivedColumns();
    wireDetails();

    // The opening order of the installed program.
    for (RecordSet* set : { cdsLocalidade, cdsEnderco, cdsUF, cdsLogradouro, cdsComplemento, cdsComunicacao, cdsViculo,
             cdsSolicitacaoIE, cdsSolicitacaoIEComun, cdsSolicIEEndCorresp, cdsSolicIEEndEstab, cdsDesmembramento1,
             cdsDesmembramento2, cdsCAE, cdsSolicitacao_Contab, cdsTipo_Identificacao, cdsRegimeRecolhimento,
             cdsForma_Comercializacao, cdsSituacao_Especial, cdsUnidadeAuxiliar, cdsCNAEF, cdsNatureza_Juridica,
             cdsIdentificadorCRC, cdsConvenio_Protocolo })
        openSet(*set);

    cdsPendecias->openEmpty({ { "Local", FieldType::Text, 100, "Local" },
        { "Pendencia", FieldType::Text, 250, QStringLiteral("Pendência") }, { "Tipo", FieldType::Text, 1, "Tipo" },
        // Where the item takes the user: the control and, for a person, its row.
        { "Controle", FieldType::Text, 60, "Controle" }, { "Linha", FieldType::Integer, 0, "Linha" } });
    // Computed from each row's raw Tipo: E gives Erro, any other value gives Advertência.
    cdsPendecias->addComputedField("desc_Tipo", FieldType::Text, 15, "Tipo", [](const RecordSet& s, int raw) {
        return QVariant(s.rawValue(raw, "Tipo").toString() == QLatin1String("E") ? QStringLiteral("Erro")
                                                                                 : QStringLiteral("Advertência"));
    });
    cdsRestauracaoAux->openEmpty({ { "ID", FieldType::Integer, 0, "ID" },
        { "Identificador", FieldType::Text, 20, "Identificador" }, { "Arquivo", FieldType::Text, 200, "Arquivo" },
        { "Status", FieldType::Text, 15, "Status" }, { "Data", FieldType::Text, 10, "Data" },
        { "Hora", FieldType::Text, 5, "Hora" }, { "Tipo", FieldType::Text, 30, QStringLiteral("Tipo Solicitação") } });
    cdsProtocolosAux->openEmpty({ { "CONTA", FieldType::Integer, 0, QStringLiteral("Nº") },
        { "PROTOCOLO", FieldType::Text, 25, "Protocolo" }, { "DATA", FieldType::Date, 0, "Data" },
        { "HORA", FieldType::Text, 8, "Hora" }, { "IDENTIFICADOR", FieldType::Text, 20, "Identificador" },
        { "NOMEARQUIVO", FieldType::Text, 70, "NOMEARQUIVO" }, { "FORMAENTREGA", FieldType::Text, 2, "FORMAENTREGA" },
        { "CAMINHOARQUIVO", FieldType::Text, 200, "CAMINHOARQUIVO" }, { "VERSAO", FieldType::Text, 7, "VERSAO" },
        { "HAS", FieldType::Text, 255, "HAS" }, { "TIPO", FieldType::Text, 60, "Tipo" },
        { "COD_TIPO", FieldType::Text, 1, "COD_TIPO" } });
    cdsAux->openEmpty({ { "IE", FieldType::Integer, 0, "IE" }, { "CNPJ", FieldType::Text, 1, "CNPJ" } });

    Config.openLog(programFolder, prompts);
}

// Signals are blocked on every set before any closes, so a close cannot run a detail handler that
// would reopen a set already closed.
TdtmJX::~TdtmJX()
{
    for (RecordSet* set : m_sets)
        set->blockSignals(true);
    for (RecordSet* set : m_sets)
        set->close();
    Config.closeLog();
}

// Linear search by name: the first match wins, and an unknown name gives nullptr.
RecordSet* TdtmJX::recordSet(const QString& name) const
{
    for (RecordSet* set : m_sets) {
        if (set->name() == name)
            return set;
    }
    return nullptr;
}

void TdtmJX::openSet(RecordSet& set)
{
    set.open(m_db.connection());
}

// The read is skipped only when the list is as the last read left it: open, browsing, with no
// pending edits, unsorted, and with the same read generation, SQL, parameters, day and change
// stamp. In that case the list just moves to its first row. Any difference, including the day
// turning over, reopens the list and records the new read.
void TdtmJX::refreshList(RecordSet& list)
{
    const QDate day = clock::today();
    // Stamped before the read: a change that lands after it makes the next stamp differ.
    const db::Connection::ChangeStamp stamp = m_db.connection().changeStamp();
    // Keyed by the set's address, so each list keeps its own last read.
    const auto last = m_listReads.find(&list);
    if (last != m_listReads.end()) {
        const ListRead& read = last->second;
        const bool untouched = list.isOpen() && list.state() == RecordSet::State::Browse && !list.hasPending()
            && list.sortField().isEmpty() && list.readGeneration() == read.generation;
        if (untouched && read.sql == list.sql() && read.params == list.params() && read.day == day
            && read.stamp == stamp) {
            list.first();
            return;
        }
    }
    openSet(list);
    m_listReads[&list] = ListRead { list.sql(), list.params(), day, stamp, list.readGeneration() };
}

// The sort is cleared and the set closed before it opens, so it comes back in its query's order. A
// null key leaves the cursor where the open put it.
void TdtmJX::reopenAt(RecordSet& set, const QVariant& key)
{
    set.clearSort();
    set.close();
    openSet(set);
    if (!key.isNull())
        set.locate(set.keyField(), key);
}

void TdtmJX::wireDetails()
{
    connect(cdsSolicitacaoIE, &RecordSet::currentChanged, this, &TdtmJX::openRequestDetails);
    connect(cdsSolicitacao_IE_Socio, &RecordSet::currentChanged, this, &TdtmJX::openPartnerDetails);
    connect(cdsSolicitacao_IE_Responsavel, &RecordSet::currentChanged, this, &TdtmJX::openResponsibleDetails);
    connect(cdsSolicitacao_Contab, &RecordSet::currentChanged, this, &TdtmJX::openEnablementDetails);
}

// m_detailsOff counts nested suspensions; the reactions resume only when the outermost one ends.
TdtmJX::DetailReactionOff::DetailReactionOff(TdtmJX& jx, RecordSet& filings)
    : m_jx(jx)
    , m_filings(filings)
{
    ++m_jx.m_detailsOff;
}

// A second call, or the destructor after an explicit end, does nothing. When the outermost one
// ends, the details of the filings set it was given are loaded once, if that set is open and not
// empty, because moves made while suspended were ignored. Only the request and enablement sets
// have such a reaction.
void TdtmJX::DetailReactionOff::end()
{
    if (m_ended)
        return;
    m_ended = true;
    --m_jx.m_detailsOff;
    if (m_jx.m_detailsOff > 0 || !m_filings.isOpen() || m_filings.isEmpty())
        return;
    if (&m_filings == m_jx.cdsSolicitacaoIE)
        m_jx.openRequestDetails();
    else if (&m_filings == m_jx.cdsSolicitacao_Contab)
        m_jx.openEnablementDetails();
}

TdtmJX::DetailReactionOff::~DetailReactionOff()
{
    try {
        end();
    } catch (...) {
        // Already failing: the first failure is the one reported; the next cursor move
        // loads the details again.
    }
}

void TdtmJX::openRequestDetails()
{
    // While a DetailReactionOff is alive the move is ignored; its end loads the details instead.
    if (m_detailsOff > 0)
        return;
    // The details of one filing are read in one transaction: one lock and one look at the
    // file for all of them, and a consistent picture of the filing. Reads only: a write that a
    // reaction to these opens started would be undone with them if a later read failed.
    db::Transaction reads(m_db.connection());
    // Every parameter is taken from the current request before any detail opens.
    const RecordSet& r = *cdsSolicitacaoIE;
    cdsSolicitacao_IE_Socio->setParam(QStringLiteral("PAR"), r.value("ID_SOLICITACAO"));
    cdsSolicitacao_IE_Responsavel->setParam(QStringLiteral("ID"), r.value("ID_SOLICITACAO"));
    cdsSolicIEEndEstab->setParam(QStringLiteral("IDENDERECO"), r.value("ID_ENDERECO_ESTABELECIMENTO"));
    cdsSolicIEEndCorresp->setParam(QStringLiteral("IDENDERECO"), r.value("ID_ENDERECO_CORRESPONDECIA"));
    cdsSolicitacaoIEComun->setParam(QStringLiteral("IDCOMUNICACAO"), r.value("ID_COMUNICACAO_EMPRESA"));
    cdsIE_Estab_Vinc->setParam(QStringLiteral("PAR"), r.value("ID_SOLICITACAO"));
    cdsCNPJ_Estab_Vinc->setParam(QStringLiteral("PAR"), r.value("ID_SOLICITACAO"));
    for (RecordSet* detail : { cdsSolicitacao_IE_Socio, cdsSolicitacao_IE_Responsavel, cdsSolicIEEndEstab,
             cdsSolicIEEndCorresp, cdsSolicitacaoIEComun, cdsIE_Estab_Vinc, cdsCNPJ_Estab_Vinc }) {
        detail->close();
        openSet(*detail);
    }
    // cdsEntregas is shared with the enablement handler, so whichever of the two ran last decides
    // which deliveries it holds.
    selectDeliveriesOfRequest(r.value("ID_SOLICITACAO").toLongLong());
    // Reached only after every open has succeeded; an exception thrown before this leaves the
    // transaction uncommitted.
    reads.commit();
}

// Binds the current partner's ID_ENDERECO and ID_COMUNICACAO and reads its address and contact in
// one transaction.
void TdtmJX::openPartnerDetails()
{
    db::Transaction reads(m_db.connection());
    cdsIESocioEnd->setParam(QStringLiteral("IDENDERECO"), cdsSolicitacao_IE_Socio->value("ID_ENDERECO"));
    cdsIESocioCom->setParam(QStringLiteral("PAR"), cdsSolicitacao_IE_Socio->value("ID_COMUNICACAO"));
    openSet(*cdsIESocioEnd);
    openSet(*cdsIESocioCom);
    reads.commit();
}

void TdtmJX::openResponsibleDetails()
{
    db::Transaction reads(m_db.connection());
    cdsIERespEnd->setParam(QStringLiteral("IDENDERECO"), cdsSolicitacao_IE_Responsavel->value("ID_ENDERECO"));
    cdsIERespCom->setParam(QStringLiteral("PAR"), cdsSolicitacao_IE_Responsavel->value("ID_COMUNICACAO"));
    openSet(*cdsIERespEnd);
    openSet(*cdsIERespCom);
    reads.commit();
}

void TdtmJX::openEnablementDetails()
{
    if (m_detailsOff > 0)
        return;
    db::Transaction reads(m_db.connection());
    cdsSolicitacao_Contab_End->setParam(QStringLiteral("PAR"), cdsSolicitacao_Contab->value("ID_ENDERECO"));
    cdsSolicitacao_Contab_Com->setParam(QStringLiteral("PAR"), cdsSolicitacao_Contab->value("ID_COMUNICACAO"));
    openSet(*cdsSolicitacao_Contab_End);
    openSet(*cdsSolicitacao_Contab_Com);
    selectDeliveriesOfEnablement(cdsSolicitacao_Contab->value("ID_SOLICITACAO_CONTABILISTA").toLongLong());
    reads.commit();
}

// Replaces whatever query cdsEntregas held with the one for this request.
void TdtmJX::selectDeliveriesOfRequest(qint64 requestId)
{
    cdsEntregas->setSql(QStringLiteral("SELECT * FROM ENTREGAS WHERE SOLICITACAO_ID = :ID"));
    cdsEntregas->setParam(QStringLiteral("ID"), requestId);
    openSet(*cdsEntregas);
}

void TdtmJX::selectDeliveriesOfEnablement(qint64 enablementId)
{
    cdsEntregas->setSql(QStringLiteral("SELECT * FROM ENTREGAS WHERE HABILITACAO_ID = :ID"));
    cdsEntregas->setParam(QStringLiteral("ID"), enablementId);
    openSet(*cdsEntregas);
}

// cdsGeral is shared: each call replaces its SQL and reopens it, so a caller reads the result
// before the next call.
void TdtmJX::selectIntoGeral(const QString& sql, const QVariantMap& params)
{
    cdsGeral->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        cdsGeral->setParam(it.key(), it.value());
    openSet(*cdsGeral);
}

// With maxErrors other than 0 it sends once and reports. With 0 it resends with -1 for as long as
// edits stay refused and conflicts are reported. Returns true only when nothing is left pending.
bool TdtmJX::apply(RecordSet& set, int maxErrors, bool stopOnFailure)
{
    // Messages for partners and responsible persons get the set name in front.
    const bool named = &set == cdsSolicitacao_IE_Socio || &set == cdsSolicitacao_IE_Responsavel;
    // Shown only after the send is over: no prompt waits while a savepoint is open.
    auto show = [&](const data::SendResult& result) {
        for (const QString& message : result.messages)
            m_prompts.message(named ? set.name() + u' ' + message : message);
    };
    auto send = [&](int errors) {
        data::SendResult result;
        try {
            result = data::sendChanges(set, m_db.connection(), errors);
        } catch (const std::exception& e) {
            if (stopOnFailure) {
                m_prompts.error(updateProblemText(set.name()));
                endProgram(m_terminate);
            }
            result.refused = set.pendingCount();
            result.messages << QString::fromLocal8Bit(e.what());
        }
        return result;
    };
    data::SendResult result = send(maxErrors);
    show(result);
    if (maxErrors != 0)
        return !set.hasPending();
    // Only a database held by someone else is worth waiting for; a refused value stays
    // pending for the user to correct, it is no conflict.
    int retries = 0;
    // Trace: if the first send and three retries all conflict, retries is 3 at the next check, so
    // the final problem is shown and endProgram is called instead of a fifth send.
    while (result.refused > 0 && result.conflicts > 0) {
        if (retries == 3) {
            m_prompts.error(finalProblemText(set.name()));
            endProgram(m_terminate);
        }
        m_prompts.error(conflictText(set.name()));
        ++retries;
        result = send(-1);
        show(result);
    }
    return !set.hasPending();
}

// The table and column are checked against the schema, and their names are taken from it before
// they are spliced into the SQL. An unknown name throws Error. On an empty table MAX gives NULL,
// and a null QVariant converts to 0.
qint64 TdtmJX::maxKey(const QString& keyField, const QString& table)
{
    const db::TableDef* def = db::table(table);
    if (!def || !db::column(*def, keyField))
        throw Error(QStringLiteral("Tabela ou coluna desconhecida: %1.%2").arg(table, keyField));
    // Identifiers come from the schema, never from the user; the result column keeps the
    // name the installed program reads.
    selectIntoGeral(QStringLiteral("SELECT MAX(%1) AS Expr1000 FROM %2")
                        .arg(QLatin1String(db::column(*def, keyField)->name), QLatin1String(def->name)));
    return cdsGeral->value("Expr1000").toLongLong();
}

void TdtmJX::sortByColumn(RecordSet& set, const QString& field)
{
    set.sortBy(field);
}

// Converts the typed text to the field's type before locate. An unknown field gives false with no
// prompt; text that does not parse shows kTypeMismatchText and gives false.
bool TdtmJX::locateByTypedValue(RecordSet& set, const QString& valueText, const QString& fieldName)
{
    const int index = set.fieldIndex(fieldName);
    if (index < 0)
        return false;
    QVariant value;
    bool ok = true;
    switch (set.field(index).type) {
    case FieldType::Text:
    case FieldType::Blob:
        value = valueText;
        break;
    case FieldType::Date: {
        // Typed as the user reads dates, held as the table keeps them.
        const QDate date = QDate::fromString(valueText.trimmed(), QStringLiteral("dd/MM/yyyy"));
        ok = date.isValid();
        value = date.toString(Qt::ISODate);
        break;
    }
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::SmallInt:
        value = valueText.trimmed().toLongLong(&ok);
        break;
    case FieldType::Real:
    case FieldType::Decimal: {
        // The Brazilian form is tried first, so 1.234,5 reads as 1234.5. If that fails, the C form
        // 1234.5 is tried.
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        double number = brazil.toDouble(valueText.trimmed(), &ok);
        if (!ok)
            number = valueText.trimmed().toDouble(&ok);
        // Decimal fields are matched as the number times 10000, rounded: 12,5 becomes 125000.
        value = set.field(index).type == FieldType::Decimal ? QVariant(qint64(std::llround(number * 10000)))
                                                            : QVariant(number);
        break;
    }
    }
    if (!ok) {
        m_prompts.error(kTypeMismatchText);
        return false;
    }
    return set.locate(fieldName, value);
}

} // namespace jx
