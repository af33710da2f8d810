#include "delivery/DeliveryRun.h"

#include "Error.h"
#include "config/IniFile.h"
#include "config/ProgramVersion.h"
#include "data/TdtmJX.h"
#include "db/Sqlite.h"
#include "db/TdtmDB.h"
#include "delivery/Receipts.h"
#include "delivery/UnregisteredDeliveries.h"
#include "envelope/DeliveryCrypto.h"
#include "envelope/ManipulaXml.h"
#include "envelope/XmlLibraryPass.h"
#include "layouts/DataLayouts.h"
#include "layouts/FileGeneration.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/UserPrompts.h"
#include "platform/Volumes.h"
#include "platform/WorkingFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#include <cerrno>

namespace jx {

using data::RecordSet;

// What both routes share once the files are out: the delivery records, the failures named to
// the user and the receipts.

bool DeliveryRun::recordDelivery(const QString& id, const QString& status, bool strictStatus,
    const std::function<void(RecordSet& deliveries)>& fill)
{
    RecordSet& filings = m_kind == 1 ? *m_jx.cdsSolicitacaoIE : *m_jx.cdsSolicitacao_Contab;
    RecordSet& deliveries = *m_jx.cdsEntregas;
    // One filing's rows go together or not at all.
    db::Savepoint savepoint(m_jx.database().connection(), QStringLiteral("entrega"));
    try {
        // Placing the filing reloads its deliveries: before the row is filled, never after.
        if (!locateFiling(id))
            throw Error(QStringLiteral("A solicitação %1 não está mais no banco de dados.").arg(id));
        DataLayouts(m_jx).AbrirEntregas(m_kind, id.toLongLong());
        fill(deliveries);
        deliveries.setValue(m_kind == 1 ? QStringLiteral("SOLICITACAO_ID") : QStringLiteral("HABILITACAO_ID"),
            id.toLongLong());
        deliveries.post();
        if (!m_jx.apply(deliveries, 0, true))
            throw Error(QStringLiteral("O registro da entrega não foi gravado."));
        filings.edit();
        filings.setValue("STATUS", status);
        filings.post();
        if (!(strictStatus ? m_jx.apply(filings, -1, true) : m_jx.apply(filings, 0, false)))
            throw Error(QStringLiteral("A situação da solicitação não foi gravada."));
        savepoint.release();
        return true;
    } catch (const ProgramEnd&) {
        throw;
    } catch (const std::exception& failure) {
        // A full disk or a damaged file makes the engine roll back the whole transaction: what
        // would follow could only be recorded outside it.
        if (!m_jx.database().connection().inTransaction())
            throw RunLost(db::failureText(failure));
        try {
            savepoint.rollback();
        } catch (const std::exception& undo) {
            // What the savepoint held cannot be told from the rest: the run goes back whole.
            throw RunLost(db::failureText(undo));
        }
        const QString text = db::failureText(failure);
        m_failures << id;
        try {
            for (RecordSet* set : { &deliveries, &filings }) {
                set->cancel();
                set->cancelUpdates();
            }
            // The set may still show what the savepoint took back.
            m_jx.reopenAt(filings, id.toLongLong());
        } catch (const std::exception&) {
            // shown as stored once the run reads the sets again
        }
        m_prompts.message(text);
        return false;
    }
}

QString DeliveryRun::failureLines(bool transmission)
{
    QString lines;
    RecordSet& filings = m_kind == 1 ? *m_jx.cdsSolicitacaoIE : *m_jx.cdsSolicitacao_Contab;
    for (const QString& id : std::as_const(m_failures)) {
        const QString shown = locateFiling(id)
            ? filings.text(m_kind == 1 ? QStringLiteral("DESC_CNPJ") : QStringLiteral("DESC_IDENTIFICACAO"))
            : QString();
        if (m_kind == 1)
            lines += QStringLiteral("-CNPJ Solicitação: ") + shown + QStringLiteral("\r\n");
        else if (transmission)
            lines += QStringLiteral("-Identificação: ") + shown + QStringLiteral("\r\n");
        else
            lines += QStringLiteral("-Identificação Contabilista: ") + shown + QStringLiteral("\r\n");
    }
    return lines;
}

void DeliveryRun::printReceipts()
{
    if (!m_prompts.confirmYesNo(kPrintReceipt))
        return;
    IniciarEtapa(kReceipts);
    RecordSet& deliveries = *m_jx.cdsEntregas;
    for (int i = 0; i < m_files.size() && i < m_ids.size(); ++i) {
        // Showing a receipt records nothing: its failure must not undo the deliveries.
        try {
            const QString number = xmlfile::RetornarProtocolo(m_files[i]).trimmed();
            if (number.isEmpty())
                continue;
            DataLayouts(m_jx).AbrirEntregas(m_kind, m_ids[i].toLongLong());
            qint64 delivery = -1;
            for (int r = 0; r < deliveries.count() && delivery < 0; ++r) {
                if (deliveries.valueAt(r, deliveries.fieldIndex(QStringLiteral("NUMEROPROTOCOLO"))).toString().trimmed()
                    == number)
                    delivery = deliveries.valueAt(r, deliveries.fieldIndex(QStringLiteral("IDENTIFICADOR"))).toLongLong();
            }
            if (delivery < 0)
                continue;
            if (m_hooks.showReceipt)
                m_hooks.showReceipt(delivery);
            appendToLine(QStringLiteral(" ok."));
        } catch (const ProgramEnd&) {
            throw;
        } catch (const std::exception& failure) {
            const Error* error = dynamic_cast<const Error*>(&failure);
            m_prompts.error(error ? error->userText() : QString::fromLocal8Bit(failure.what()));
        }
    }
}

} // namespace jx
