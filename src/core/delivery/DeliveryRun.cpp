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

namespace {

const QString kProtocolReadFailed = QStringLiteral("Erro ao capturar informação sobre Protocolo de Transmissão: ");

QString textOf(pugi::xml_node parent, const char* name)
{
    return QString::fromUtf8(parent.child(name).text().get());
}

} // namespace

TProtocoloInf CapturarProtocolo(const QString& file)
{
    try {
        pugi::xml_document document;
        xmlpass::load(document, file);
        const pugi::xml_node root = document.document_element();
        pugi::xml_node header = root.first_child();
        while (header && header.type() != pugi::node_element)
            header = header.next_sibling();
        const pugi::xml_node protocol = xmlpass::findBelow(header, "protocolo");
        TProtocoloInf info;
        info.numero = textOf(protocol, "numero");
        // What the delivery record cannot hold is refused before anything depends on it.
        if (info.numero.size() > kMaxProtocolLength)
            throw Error(QStringLiteral("o número de protocolo \"%1\" tem mais de %2 caracteres")
                            .arg(info.numero)
                            .arg(kMaxProtocolLength));
        const QString date = textOf(protocol, "data").trimmed();
        const QString time = textOf(protocol, "hora").trimmed();
        if (!date.isEmpty()) {
            info.data = QDate::fromString(date, QStringLiteral("dd/MM/yyyy"));
            if (!info.data.isValid())
                throw Error(QStringLiteral("'%1' não é uma data válida").arg(date));
        }
        if (!time.isEmpty()) {
            info.hora = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
            if (!info.hora.isValid())
                throw Error(QStringLiteral("'%1' não é uma hora válida").arg(time));
        }
        return info;
    } catch (const Error& e) {
        throw Error(kProtocolReadFailed + e.userText());
    }
}

QString diskIdentifier(const QString& driveRoot)
{
    // Reduced the same way on both routes, so that the capture finds what the delivery stored:
    // what Latin-1 cannot hold becomes "?", and the label gives way so that the serial fits.
    const QString serial = QString::number(volumes::serial(driveRoot));
    QString label;
    for (const char32_t c : volumes::label(driveRoot).toUcs4())
        label += c <= 0xFF ? QChar(char16_t(c)) : QChar(u'?');
    label.truncate(std::max<qsizetype>(0, kDiskIdentifierLength - serial.size()));
    return (label + serial).left(kDiskIdentifierLength);
}

DeliveryRun::DeliveryRun(TdtmJX& jx, UserPrompts& prompts, const QString& programFolder, Mode mode)
    : m_jx(jx)
    , m_prompts(prompts)
    , m_programFolder(programFolder)
    , m_mode(mode)
{
}

DeliveryRun::~DeliveryRun() = default;

QString DeliveryRun::transmitterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Velkor.EXE");
#else
    return QStringLiteral("velkor");
#endif
}

QString DeliveryRun::workingFolder() const
{
    return m_work ? m_work->path() : WorkingFolder::tempRoot(m_programFolder);
}

void DeliveryRun::pump()
{
    if (m_hooks.pump)
        m_hooks.pump();
}

void DeliveryRun::IniciarEtapa(const QString& text, bool bold)
{
    ++m_step;
    m_lines << text;
    m_bold << bold;
    if (m_hooks.lineChanged)
        m_hooks.lineChanged(m_step, text, bold);
    pump();
}

void DeliveryRun::appendToLine(const QString& text)
{
    if (m_step == 0)
        return;
    m_lines[m_step - 1] += text;
    if (m_hooks.lineChanged)
        m_hooks.lineChanged(m_step, m_lines[m_step - 1], m_bold[m_step - 1]);
    pump();
}

void DeliveryRun::ConcluirEtapa(bool ok)
{
    appendToLine(ok ? QStringLiteral(" ok.") : QStringLiteral(" falhou."));
}

bool DeliveryRun::locateFiling(const QString& id)
{
    RecordSet& filings = m_kind == 1 ? *m_jx.cdsSolicitacaoIE : *m_jx.cdsSolicitacao_Contab;
    const QString key = m_kind == 1 ? QStringLiteral("ID_SOLICITACAO") : QStringLiteral("ID_SOLICITACAO_CONTABILISTA");
    return filings.locate(key, id.toLongLong());
}

bool DeliveryRun::commitRecords(QString* cause)
{
    if (!m_transaction || !m_transaction->owns())
        return m_committed || !m_transaction;
    db::Connection& connection = m_jx.database().connection();
    try {
        if (!connection.inTransaction())
            throw Error(QStringLiteral("O banco de dados desfez a transação da entrega."));
        m_transaction->commit();
        m_committed = true;
        return true;
    } catch (const std::exception& failure) {
        if (cause)
            *cause = db::failureText(failure);
    }
    rollBackRun();
    return false;
}

void DeliveryRun::rollBackRun()
{
    // Nothing of the run is recorded any more: no file may count as delivered.
    m_files.clear();
    m_ids.clear();
    m_recordedFiles.clear();
    m_recordedIds.clear();
    try {
        if (m_transaction)
            m_transaction->rollback();
    } catch (const db::DbError&) {
        // the engine ends it when the connection closes
    }
    m_transaction.reset();
    RecordSet& filings = m_kind == 1 ? *m_jx.cdsSolicitacaoIE : *m_jx.cdsSolicitacao_Contab;
    try {
        for (RecordSet* set : { &filings, m_jx.cdsEntregas }) {
            set->cancel();
            set->cancelUpdates();
        }
        // The sets are read again so that they show what is stored.
        m_jx.reopenAt(filings, m_current);
    } catch (const std::exception&) {
        // The sets may show too much until they are read again; the database is as it was.
    }
}

bool DeliveryRun::protocolRecorded(const QString& file)
{
    try {
        const QString number = xmlfile::RetornarProtocolo(file).trimmed();
        if (number.isEmpty())
            return false;
        db::Statement s = m_jx.database().connection().prepare(
            QStringLiteral("SELECT 1 FROM ENTREGAS WHERE RTRIM(NUMEROPROTOCOLO) = RTRIM(:NUMERO)"));
        s.bind(QStringLiteral(":NUMERO"), number);
        return s.step();
    } catch (const std::exception&) {
        return false;
    }
}

bool DeliveryRun::keepIfUnrecorded(const QString& file, bool tell)
{
    // A file whose protocol is already recorded (a run killed after its commit) is not kept.
    if (!unregistered::carriesProtocol(file) || protocolRecorded(file))
        return false;
    try {
        m_kept << unregistered::keep(m_programFolder, file);
    } catch (const Error& e) {
        // Left where it is: never deleted, and its folder stays with it.
        if (tell)
            m_prompts.error(e.userText());
    }
    return true;
}

void DeliveryRun::keepUnrecorded()
{
    if (!m_work)
        return;
    const QFileInfoList entries = QDir(m_work->path()).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (!m_files.contains(entry.absoluteFilePath()))
            keepIfUnrecorded(entry.absoluteFilePath(), true);
    }
}

QString DeliveryRun::keptText() const
{
    return unregistered::keptText(m_programFolder, m_kept);
}

bool DeliveryRun::FazerEntrega(const QList<int>& rows)
{
    m_kind = m_jx.TipoAtual == 1 ? 1 : 0;
    m_step = 0;
    m_lines.clear();
    m_bold.clear();
    m_files.clear();
    m_ids.clear();
    m_failures.clear();
    m_deliveredNames.clear();
    m_copiedNames.clear();
    m_kept.clear();
    m_final.clear();
    m_aborted = false;
    m_transmitted = false;
    m_committed = false;
    RecordSet& filings = m_kind == 1 ? *m_jx.cdsSolicitacaoIE : *m_jx.cdsSolicitacao_Contab;
    const QString key = m_kind == 1 ? QStringLiteral("ID_SOLICITACAO") : QStringLiteral("ID_SOLICITACAO_CONTABILISTA");
    m_current = filings.isEmpty() ? QVariant() : filings.value(key);

    // A folder of this run's own: files that carry a protocol are kept when it goes, whatever
    // ends the run; the rest (no plain data section on the diskette route) is deleted.
    // A run joined to another's open transaction could not know whether its records stay.
    if (m_jx.database().connection().inTransaction()) {
        m_aborted = true;
        m_final = kNotDone;
        m_prompts.error(kEditOpen);
        return false;
    }
    std::unique_ptr<WorkingFolder> work;
    try {
        work = std::make_unique<WorkingFolder>(
            m_programFolder, [this](const QString& file) { return keepIfUnrecorded(file, false); });
    } catch (const Error& e) {
        m_aborted = true;
        m_final = kNotDone;
        m_prompts.error(m_kept.isEmpty() ? e.userText() : e.userText() + QStringLiteral("\r\n") + keptText());
        return false;
    }
    m_work = work.get();
    struct WorkReset {
        WorkingFolder*& work;
        ~WorkReset() { work = nullptr; }
    } workReset { m_work };
    const files::ScratchWrites scratch(m_work->path());

    // A filing chosen twice is delivered once.
    QList<int> order;
    for (const int row : rows) {
        if (!order.contains(row))
            order << row;
    }
    bool committed = false;
    try {
        m_transaction = std::make_unique<db::Transaction>(m_jx.database().connection());
        IniciarEtapa(kMounting);
        FileGeneration generation(m_jx, m_programFolder);
        if (!m_keysFolder.isEmpty())
            generation.setKeysFolder(m_keysFolder);
        // The diskette form is sealed before its first write: no plain data section on disk.
        DeliveryCrypto crypto(m_keysFolder.isEmpty() ? m_jx.crypto().keysFolder() : m_keysFolder, m_prompts);
        if (m_mode == Mode::Diskette)
            generation.setSeal([&crypto](QByteArray& bytes, const QString& file) { return crypto.seal(bytes, file); });
        m_files = generation.GerarArquivos(order, m_ids, m_work->path(), m_failures);
        m_jx.TipoAtual = m_kind;
        ConcluirEtapa(!m_files.isEmpty());
        if (!m_files.isEmpty()) {
            if (m_mode == Mode::Diskette)
                GravarDisquete();
            else
                Transmitir();
        }
        // What generation changed (a status "I") when nothing was delivered.
        QString cause;
        if (!commitRecords(&cause))
            throw Error(cause);
        m_transaction.reset();
        committed = m_committed || m_files.isEmpty();
        // Recorded and committed: only now may a transmitted file go; one whose record was not
        // kept is secured before anything else is asked.
        keepUnrecorded();
        if (m_mode == Mode::Transmitter && !m_files.isEmpty())
            printReceipts();

        IniciarEtapa(kFinishing);
        // Only a file whose protocol the database holds goes; the rest is kept by the rescue.
        for (const QString& file : std::as_const(m_files)) {
            if (!unregistered::carriesProtocol(file) || protocolRecorded(file))
                QFile::remove(file);
        }
        m_work->remove();
        ConcluirEtapa(true);
        for (const QString& file : std::as_const(m_files))
            m_deliveredNames << QFileInfo(file).fileName();
        m_final = m_files.isEmpty() ? kNotDone : m_mode == Mode::Diskette ? kWritten : kTransmitted;
    } catch (const ProgramEnd&) {
        throw;
    } catch (const std::exception& failure) {
        if (committed) {
            // The deliveries are stored: what failed after them (the clean-up) takes none back.
            m_work->remove();
            QString text = db::failureText(failure);
            if (!m_kept.isEmpty())
                text += QStringLiteral("\r\n") + keptText();
            m_prompts.error(text);
            m_deliveredNames.clear();
            for (const QString& file : std::as_const(m_files))
                m_deliveredNames << QFileInfo(file).fileName();
            m_final = m_files.isEmpty() ? kNotDone : m_mode == Mode::Diskette ? kWritten : kTransmitted;
            m_jx.TipoAtual = m_kind;
            return !m_files.isEmpty();
        }
        m_aborted = true;
        const QStringList copied = m_copiedNames;
        m_files.clear();
        m_ids.clear();
        m_deliveredNames.clear();
        m_final = kNotDone;
        if (m_transaction)
            rollBackRun();
        m_work->remove();
        QString text = db::failureText(failure);
        // The run's own failure text first, the engine's cause below it.
        if (dynamic_cast<const RunLost*>(&failure))
            text = (m_mode == Mode::Diskette ? kDisketteFailed + QStringLiteral("\r\n") : kTransmitFailed) + text;
        if (!copied.isEmpty())
            text += kCopiedNotRecorded + copied.join(QStringLiteral("\r\n"));
        // The authority may have given these files their protocols: kept, never thrown away
        // with a record that was not stored.
        if (!m_kept.isEmpty())
            text += QStringLiteral("\r\n") + keptText();
        m_prompts.error(text);
        m_jx.TipoAtual = m_kind;
        return false;
    }
    // Files of an earlier run that died, or of this one, kept by the sweep or after the commit.
    if (!m_kept.isEmpty())
        m_prompts.warning(keptText());
    if (!m_current.isNull())
        filings.locate(key, m_current);
    m_jx.TipoAtual = m_kind;
    return !m_files.isEmpty();
}

} // namespace jx
