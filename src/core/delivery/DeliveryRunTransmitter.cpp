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

// The transmitter route: the files handed to the transmitter, then the protocols it wrote
// into them recorded.

QString DeliveryRun::LocalizarTransmissor()
{
    const QString bin = programFolder::binFolderOf(m_programFolder);
    QDir().mkpath(bin);
    const QString ini = QDir(bin).filePath(QStringLiteral("JX.INI"));
    const bool iniExists = QFileInfo::exists(ini);
    if (iniExists) {
        try {
            const QString stored = ini::readValue(ini, QStringLiteral("Velkor"), QStringLiteral("FILEPATH"));
            if (!stored.trimmed().isEmpty() && QFileInfo(stored).isFile())
                return stored;
        } catch (const Error&) {
            // unreadable: looked for anew
        }
    }
    auto notGiven = [this]() {
        m_files.clear();
        return Error(kTransmitterNotGiven);
    };
    QString path = QDir(m_programFolder).filePath(transmitterFileName());
    if (!QFileInfo(path).isFile()) {
        m_prompts.information(kAskTransmitterFolder);
        const QString folder = m_prompts.chooseFolder(kTransmitterFolderCaption, m_programFolder);
        if (folder.isEmpty())
            throw notGiven();
        path = QDir(folder).filePath(transmitterFileName());
        while (!QFileInfo(path).isFile()) {
            if (!m_prompts.warnYesNo(kTransmitterNotInFolder))
                throw notGiven();
            const QString again = m_prompts.chooseFolder(kTransmitterFolderCaption, folder);
            // A cancelled choice is no folder: asking again would go round for ever.
            if (again.isEmpty())
                throw notGiven();
            path = QDir(again).filePath(transmitterFileName());
        }
    }
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (iniExists)
        ini::writeValue(ini, QStringLiteral("Velkor"), QStringLiteral("FILEPATH"), path);
    else
        ini::createFile(ini, QStringLiteral("Velkor"), path);
    return path;
}

void DeliveryRun::startTransmitter(const QString& path)
{
    QProcess process;
    // Arguments go to the program as they are: no shell ever sees a file name.
    process.setProgram(path);
    process.setArguments(m_files);
    process.setWorkingDirectory(QStorageInfo(QFileInfo(path).absolutePath()).rootPath());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // The transmitter holds the working folder for as long as it lives, even if this run dies.
    const auto hold = m_work ? m_work->holdForChildren() : nullptr;
    process.start();
    // One that cannot start is not reported: its files carry no protocol and fail below.
    if (process.waitForStarted(-1))
        process.waitForFinished(-1);
}

void DeliveryRun::Transmitir()
{
    IniciarEtapa(kTransmitting);
    bool updating = false;
    try {
        // A file that could not be stamped is not sent: its filing fails here.
        QStringList files;
        QStringList ids;
        for (int i = 0; i < m_files.size(); ++i) {
            if (xmlfile::GravarVerificador(m_files[i], m_prompts)) {
                files << m_files[i];
                ids << m_ids[i];
            } else {
                m_failures << m_ids[i];
            }
        }
        m_files = files;
        m_ids = ids;
        if (m_files.isEmpty())
            throw Error(QStringLiteral("Nenhum arquivo pôde ser preparado para a transmissão."));
        const QString path = m_transmitter.isEmpty() ? LocalizarTransmissor() : m_transmitter;
        if (path.trimmed().isEmpty())
            throw Error(kTransmitterNotFound);
        m_transmitted = true;
        startTransmitter(path.trimmed());
        pump();
        ConcluirEtapa(true);

        IniciarEtapa(kUpdating);
        updating = true;
        m_recordedFiles.clear();
        m_recordedIds.clear();
        CapturarProtocolosTransmitidos();
        m_files = m_recordedFiles;
        m_ids = m_recordedIds;
        // The step is ok only once the records are committed; the files whose records were not
        // kept are secured by the run.
        QString cause;
        if (!commitRecords(&cause)) {
            m_files.clear();
            m_ids.clear();
            m_recordedFiles.clear();
            m_recordedIds.clear();
            throw Error(cause);
        }
        ConcluirEtapa(m_failures.isEmpty());
        if (!m_failures.isEmpty())
            m_prompts.information(
                (m_kind == 1 ? kTransmitRequestFailures : kTransmitEnablementFailures) + failureLines(true));
    } catch (const ProgramEnd&) {
        throw;
    } catch (const RunLost&) {
        ConcluirEtapa(false);
        throw;
    } catch (const std::exception& failure) {
        pump();
        ConcluirEtapa(false);
        IniciarEtapa(kUpdating);
        ConcluirEtapa(false);
        if (!updating) {
            m_files.clear();
            m_ids.clear();
        } else {
            // Only what was recorded before the failure goes on to the run's commit.
            m_files = m_recordedFiles;
            m_ids = m_recordedIds;
        }
        m_prompts.error(kTransmitFailed + db::failureText(failure));
    }
}

void DeliveryRun::CapturarProtocolosTransmitidos()
{
    for (int i = 0; i < m_files.size(); ++i) {
        const QString& file = m_files[i];
        const QString& id = m_ids[i];
        TProtocoloInf protocol;
        try {
            if (!QFileInfo::exists(file) || !xmlfile::ConferirHash(file)) {
                m_failures << id;
                continue;
            }
            protocol = CapturarProtocolo(file);
        } catch (const Error& failure) {
            m_prompts.message(failure.userText());
            m_failures << id;
            continue;
        }
        if (protocol.numero.trimmed().isEmpty()) {
            m_failures << id;
            continue;
        }
        const bool recordedNow = recordDelivery(id, QStringLiteral("T"), true, [&](RecordSet& deliveries) {
            deliveries.append();
            deliveries.setValue("IDENTIFICADORDISQUETE", QString());
            deliveries.setValue("VERSAOJXTRANSMISSAO", version::text(false));
            deliveries.setValue("VERIFICADORINTEGRIDADE", xmlfile::RetornarVerificador(file));
            deliveries.setValue("NOMEARQUIVO", QFileInfo(file).fileName());
            deliveries.setValue("NUMEROPROTOCOLO", protocol.numero);
            // As the authority wrote it: a local clock would refuse an hour that daylight saving skips.
            if (protocol.data.isValid())
                deliveries.setValue("DATAHORAPROTOCOLO",
                    RecordSet::storedMoment(protocol.data, protocol.hora.isValid() ? protocol.hora : QTime(0, 0)));
            deliveries.setValue("FORMAENTREGA", "T");
            // The receipt reads the delivery's own values: set before it.
            deliveries.setValue(m_kind == 1 ? QStringLiteral("SOLICITACAO_ID") : QStringLiteral("HABILITACAO_ID"),
                id.toLongLong());
            Receipts receipts(m_jx);
            if (m_kind == 1)
                receipts.GerarReciboSolicitacao();
            else
                receipts.GerarReciboHabilitacao();
        });
        if (recordedNow) {
            m_recordedFiles << file;
            m_recordedIds << id;
        }
    }
}

} // namespace jx
