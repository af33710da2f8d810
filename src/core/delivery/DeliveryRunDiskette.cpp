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

// The diskette route: the files written on the drive, then recorded with the disk they are on.

void DeliveryRun::GravarDisquete()
{
    // The files were sealed as they were made (encrypted, then stamped): none reached the disk
    // in plain text, and a filing whose sealing failed got no file and is among the failures.
    IniciarEtapa(kEncrypting);
    ConcluirEtapa(true);

    IniciarEtapa(kWriting);
    const std::optional<QString> drive = m_hooks.chooseDrive ? m_hooks.chooseDrive() : std::nullopt;
    if (!drive) {
        m_files.clear();
        m_ids.clear();
        ConcluirEtapa(false);
        IniciarEtapa(kUpdating);
        ConcluirEtapa(false);
        return;
    }
    m_drive = *drive;
    try {
        if (!copyToDrive(m_drive)) {
            m_files.clear();
            m_ids.clear();
            return;
        }
        ConcluirEtapa(true);

        IniciarEtapa(kUpdating);
        m_files = AtualizarEntregasDisquete(m_drive);
        // The step is ok only once the records are committed.
        QString cause;
        if (!commitRecords(&cause)) {
            ConcluirEtapa(false);
            m_prompts.error(cause + kCopiedNotRecorded + m_copiedNames.join(QStringLiteral("\r\n")));
            m_copiedNames.clear();
            m_files.clear();
            m_ids.clear();
            return;
        }
        m_copiedNames.clear();
        ConcluirEtapa(m_failures.isEmpty());
        if (!m_failures.isEmpty())
            m_prompts.information(kDisketteFailures + failureLines(false));
    } catch (const ProgramEnd&) {
        throw;
    } catch (const RunLost&) {
        ConcluirEtapa(false);
        throw;
    } catch (const std::exception&) {
        ConcluirEtapa(false);
        // Nothing of it is committed: the run says "not done", the database agrees.
        rollBackRun();
        QString text = kDisketteFailed;
        if (!m_copiedNames.isEmpty())
            text += kCopiedNotRecorded + m_copiedNames.join(QStringLiteral("\r\n"));
        m_copiedNames.clear();
        m_prompts.error(text);
    }
}

bool DeliveryRun::copyToDrive(const QString& driveRoot)
{
    QStringList copied;
    for (const QString& file : std::as_const(m_files)) {
        pump();
        const QString name = QFileInfo(file).fileName();
        const QString target = QDir(driveRoot).filePath(name);
        // A returned file of that name whose protocol was never captured is the only proof of
        // that delivery: it is not written over.
        if (QFileInfo::exists(target) && unregistered::carriesProtocol(target) && !protocolRecorded(target)) {
            QString text = kUncapturedOnDisk.arg(QDir::toNativeSeparators(target));
            if (!copied.isEmpty())
                text += QStringLiteral("\r\nArquivos já gravados no disquete:\r\n") + copied.join(QStringLiteral("\r\n"));
            m_prompts.error(text);
            return false;
        }
        QFile source(file);
        QByteArray bytes;
        if (source.open(QIODevice::ReadOnly))
            bytes = source.readAll();
        errno = 0;
        try {
            if (bytes.isEmpty())
                throw Error(source.errorString());
            files::replaceContent(target, bytes);
            // A medium may take a write and keep less: only what reads back whole counts.
            QFile check(target);
            if (!check.open(QIODevice::ReadOnly) || check.readAll() != bytes)
                throw Error(QStringLiteral("O arquivo %1 não foi gravado por inteiro.").arg(target));
            copied << name;
            m_copiedNames << name;
        } catch (const Error&) {
            const QStorageInfo storage(driveRoot);
            const bool full = errno == ENOSPC || (storage.isValid() && storage.bytesAvailable() < bytes.size());
            QString text = full ? QStringLiteral("Espaço insuficiente no disco %1.").arg(QDir::toNativeSeparators(driveRoot))
                                : kCopyFailed;
            // What already reached the disk stays there; the user should know which files.
            if (!copied.isEmpty())
                text += QStringLiteral("\r\nArquivos já gravados no disquete:\r\n") + copied.join(QStringLiteral("\r\n"));
            m_prompts.error(text);
            return false;
        }
    }
    return true;
}

QStringList DeliveryRun::AtualizarEntregasDisquete(const QString& driveRoot)
{
    QStringList recorded;
    QStringList ids;
    const QString idColumn = m_kind == 1 ? QStringLiteral("SOLICITACAO_ID") : QStringLiteral("HABILITACAO_ID");
    const QString disk = diskIdentifier(driveRoot);
    // A delivery row needs its filing's row and its deliveries, which recordDelivery loads
    // itself: the other details of each filing placed on the way are not read. The current
    // filing's are read once the guard goes (a failure to read them records nothing).
    RecordSet& filings = m_kind == 1 ? *m_jx.cdsSolicitacaoIE : *m_jx.cdsSolicitacao_Contab;
    const TdtmJX::DetailReactionOff detailsAfterwards(m_jx, filings);
    for (int i = 0; i < m_files.size(); ++i) {
        const QString& file = m_files[i];
        const QString& id = m_ids[i];
        if (!QFileInfo::exists(file)) {
            m_failures << id;
            continue;
        }
        const QString name = QFileInfo(file).fileName();
        // The same file on the same disk, still without protocol, keeps its one record.
        const bool recordedNow = recordDelivery(id, QStringLiteral("D"), m_kind != 1, [&](RecordSet& deliveries) {
            bool found = false;
            for (int r = 0; r < deliveries.count() && !found; ++r) {
                deliveries.moveTo(r);
                found = deliveries.text("IDENTIFICADORDISQUETE") == disk && deliveries.text("NOMEARQUIVO") == name
                    && deliveries.text(idColumn) == id && deliveries.text("NUMEROPROTOCOLO").isEmpty();
            }
            if (found)
                deliveries.edit();
            else
                deliveries.append();
            deliveries.setValue("IDENTIFICADORDISQUETE", disk);
            deliveries.setValue("VERSAOJXTRANSMISSAO", version::text(false));
            deliveries.setValue("VERIFICADORINTEGRIDADE", xmlfile::RetornarVerificador(file));
            deliveries.setValue("NOMEARQUIVO", name);
            deliveries.setValue("FORMAENTREGA", "D");
        });
        if (recordedNow) {
            recorded << file;
            ids << id;
        }
    }
    m_ids = ids;
    return recorded;
}

} // namespace jx
