// Delivery runs onto a disk, their records, and the protocols captured from a returned disk.

#include "Error.h"
#include "config/IniFile.h"
#include "delivery/DeliveryRun.h"
#include "delivery/ProtocolCapture.h"
#include "delivery/Receipts.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaKey.h"
#include "envelope/XmlLibraryPass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../support/ThreeRequests.h"

using namespace jx;
using namespace jxtest;

namespace {

// Writes a protocol into a delivered file as the authority does, stamping it again.
void giveProtocol(const QString& file, const QString& number, const QString& date = "09/12/2026",
    const QString& time = "14:35:27")
{
    // The protocol fields are overwritten and the file saved before GravarVerificador stamps it
    // again, so the result still passes the verifier check; the broken copy in
    // ReturnedDiskProtocolsAreListedAndCapturedOnce is changed after its stamp instead, and is
    // reported as incorrect.
    pugi::xml_document document;
    xmlpass::load(document, file);
    pugi::xml_node protocol = document.document_element().child("cabecalho").child("protocolo");
    protocol.child("numero").text().set(number.toUtf8().constData());
    protocol.child("data").text().set(date.toUtf8().constData());
    protocol.child("hora").text().set(time.toUtf8().constData());
    xmlpass::save(document, file);
    // A ScriptedPrompts with nothing queued; the ASSERT_TRUE below, sitting in a void helper,
    // returns only from giveProtocol and not from the calling test.
    ScriptedPrompts quiet;
    ASSERT_TRUE(xmlfile::GravarVerificador(file, quiet));
}

QStringList xmlFiles(const QString& folder)
{
    // Only regular files matching *.xml, sorted by name: the order lets the list be compared whole
    // with deliveredFiles(), and a folder bearing an .xml name is left out, which
    // CopyFailureAfterTwoFilesLeavesThemOnTheDiskAndRecordsNothing counts on.
    return QDir(folder).entryList({ "*.xml" }, QDir::Files, QDir::Name);
}

// Each test starts with the three requests of ThreeRequests and one fresh disk in m_disk; further
// disks made by makeDisk live until the fixture is destroyed.
class Delivery : public ThreeRequests {
protected:
    void SetUp() override
    {
        ThreeRequests::SetUp();
        // Label "ZKF" and serial "ABCD-1234" give the identifier "ZKF2882343476" checked in the
        // first test.
        m_disk = makeDisk("ZKF", "ABCD-1234");
    }

    // A disk is a temporary folder holding a .jxvolume file with a label= line and a serial= line;
    // the run builds the disk identifier from them, so "OUTRO" and "1" give "OUTRO1" in the first
    // test.
    QString makeDisk(const QString& label, const QString& serial)
    {
        // The QTemporaryDir is moved into m_disks so the folder outlives this call and is removed
        // with the fixture; EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function
        // that returns a value.
        auto dir = std::make_unique<QTemporaryDir>();
        QFile volume(dir->filePath(".jxvolume"));
        EXPECT_TRUE(volume.open(QIODevice::WriteOnly));
        volume.write(QStringLiteral("label=%1\nserial=%2\n").arg(label, serial).toUtf8());
        m_disks.push_back(std::move(dir));
        return m_disks.back()->path();
    }

    // Each run built here writes diskettes for the program folder and learns its drive only from
    // chooseDrive, which returns the given value; an empty optional makes the run behave as when
    // no drive was chosen. The value is copied into the lambda, so the run does not depend on the
    // caller's argument.
    std::unique_ptr<DeliveryRun> diskRun(const std::optional<QString>& drive)
    {
        auto run = std::make_unique<DeliveryRun>(*m_jx, m_prompts, m_folder.path(), DeliveryRun::Mode::Diskette);
        DeliveryRun::Hooks hooks;
        hooks.chooseDrive = [drive] { return drive; };
        run->setHooks(hooks);
        return run;
    }

    QString m_disk;
    // Owns every disk folder made by makeDisk; m_disk points into its first element.
    std::vector<std::unique_ptr<QTemporaryDir>> m_disks;
};

} // namespace

TEST_F(Delivery, DisketteRunWritesEncryptedFilesAndOneRecordPerFilingAndDisk)
{
    auto run = diskRun(m_disk);
    // Indices 0 and 2 select the first and third of the three requests; the second is left alone
    // and must keep status "C".
    ASSERT_TRUE(run->FazerEntrega({ 0, 2 }));
    EXPECT_EQ(run->lines(),
        QStringList({ "Montando arquivo... ok.", "Criptografando arquivo... ok.", "Gravando em disquete... ok.",
            "Atualizando banco de dados... ok.", "Finalizando ok." }));
    EXPECT_EQ(run->finalText(), DeliveryRun::kWritten);
    // No Temp folder may remain in the program folder after the run.
    EXPECT_FALSE(QFileInfo::exists(m_folder.path() + "/Temp"));
    const QStringList onDisk = xmlFiles(m_disk);
    ASSERT_EQ(onDisk.size(), 2);
    // Same names in the same order: the run's list of written files matches the disk.
    EXPECT_EQ(onDisk, run->deliveredFiles());
    for (const QString& name : onDisk) {
        const QString file = m_disk + u'/' + name;
        EXPECT_TRUE(xmlfile::ConferirHash(file));
        EXPECT_FALSE(xmlfile::RetornarDados(file).contains("<cnpj>")) << "the data section must be encrypted";
    }
    // 0xABCD1234 as an unsigned number after the label.
    const QString disk = QStringLiteral("ZKF2882343476");
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS"), 2);
    for (const QString& id : { m_ids[0], m_ids[2] }) {
        EXPECT_EQ(status(id), "D");
        // One row per filing, joined with '|': disk identifier, delivery form 'D', an empty
        // protocol number (NULL turned into '' by ifnull) and transmitter version 10000.
        EXPECT_EQ(text("SELECT IDENTIFICADORDISQUETE || '|' || FORMAENTREGA || '|' || ifnull(NUMEROPROTOCOLO, '') || "
                       "'|' || VERSAOJXTRANSMISSAO FROM ENTREGAS WHERE SOLICITACAO_ID = "
                + id),
            disk + "|D||10000");
    }
    EXPECT_EQ(status(m_ids[1]), "C");
    const QString verifier = text("SELECT VERIFICADORINTEGRIDADE FROM ENTREGAS WHERE SOLICITACAO_ID = " + m_ids[2]);
    // The integrity verifier stored with the delivery is 40 characters long.
    EXPECT_EQ(verifier.size(), 40);

    // The same filing to the same disk keeps its one record; to another disk it gains one.
    ASSERT_TRUE(diskRun(m_disk)->FazerEntrega({ 2 })) << m_prompts.failures().join("; ").toStdString();
    // A second delivery of filing 2 to the same disk adds no row: the count stays 1.
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE SOLICITACAO_ID = " + m_ids[2]), 1);
    // A disk labelled "OUTRO" with serial "1" is a different disk, so the same filing gains a
    // second row, identified as "OUTRO1".
    ASSERT_TRUE(diskRun(makeDisk("OUTRO", "1"))->FazerEntrega({ 2 }));
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE SOLICITACAO_ID = " + m_ids[2]), 2);
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE IDENTIFICADORDISQUETE = 'OUTRO1'"), 1);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
}

TEST_F(Delivery, CancelledDriveChoiceRecordsNothing)
{
    auto run = diskRun(std::nullopt);
    EXPECT_FALSE(run->FazerEntrega({ 1 }));
    // With an empty drive choice, assembly and encryption still run; writing and the database
    // update are marked "falhou" and the last line is still "Finalizando ok.".
    EXPECT_EQ(run->lines(),
        QStringList({ "Montando arquivo... ok.", "Criptografando arquivo... ok.", "Gravando em disquete... falhou.",
            "Atualizando banco de dados... falhou.", "Finalizando ok." }));
    EXPECT_EQ(run->finalText(), DeliveryRun::kNotDone);
    // Nothing is recorded, the status is unchanged and the Temp folder is removed even though the
    // run failed.
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS"), 0);
    EXPECT_EQ(status(m_ids[1]), "C");
    EXPECT_FALSE(QFileInfo::exists(m_folder.path() + "/Temp"));
}

TEST_F(Delivery, CopyFailureAfterTwoFilesLeavesThemOnTheDiskAndRecordsNothing)
{
    // The third file's name is taken by a folder on the disk: its copy fails.
    auto probe = diskRun(m_disk);
    ASSERT_TRUE(probe->FazerEntrega({ 2 }));
    // The test relies on a run of filing 2 alone naming its file as the third file of the
    // three-filing run will; that file is removed and its name taken by a folder, so the later
    // copy cannot create it.
    const QString third = probe->deliveredFiles().first();
    QFile::remove(m_disk + u'/' + third);
    ASSERT_TRUE(QDir(m_disk).mkdir(third));
    // The snapshot already holds the probe's own delivery record, so the later comparison covers
    // only what the failing run does.
    const QString before = dump();

    ScriptedPrompts prompts;
    // A separate ScriptedPrompts, so shown() holds only this run's messages.
    DeliveryRun counted(*m_jx, prompts, m_folder.path(), DeliveryRun::Mode::Diskette);
    DeliveryRun::Hooks hooks;
    hooks.chooseDrive = [this] { return std::optional<QString>(m_disk); };
    counted.setHooks(hooks);
    EXPECT_FALSE(counted.FazerEntrega({ 0, 1, 2 }));
    // A single message carries both the copy error and the list of files already written.
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown().first().contains("Erro na gravação do arquivo no disquete! \r\nContacte o suporte do JX!"));
    EXPECT_TRUE(prompts.shown().first().contains("Arquivos já gravados no disquete:"));
    // The first two files stay on the disk; the folder bearing the third's name is not counted by
    // xmlFiles.
    EXPECT_EQ(xmlFiles(m_disk).size(), 2);
    EXPECT_EQ(counted.finalText(), DeliveryRun::kNotDone);
    // The writing line is left without a result and no database line follows: the next one is
    // already "Finalizando ok.".
    EXPECT_EQ(counted.lines().value(2), "Gravando em disquete...");
    EXPECT_EQ(counted.lines().value(3), "Finalizando ok.");
    // Neither the two written files nor the failure changed the database.
    EXPECT_EQ(dump(), before);
}

TEST_F(Delivery, FailureThatReachesTheRunLeavesTheDatabaseAsItWas)
{
    // The middle filing loses what it needs: generation marks it "I" inside the run.
    RecordSet& r = *m_jx->cdsSolicitacaoIE;
    ASSERT_TRUE(r.locate("ID_SOLICITACAO", m_ids[1].toLongLong()));
    db::Connection c;
    c.open(m_folder.databasePath(), db::kDatabaseKey);
    // This write goes through its own connection, behind the record set; reopenAt then reloads r
    // positioned on that filing, so the run sees the missing field.
    c.exec("UPDATE SOLICITACAO_IE SET ID_REGIME_RECOLHIMENTO = NULL WHERE ID_SOLICITACAO = " + m_ids[1]);
    c.close();
    m_jx->reopenAt(r, m_ids[1].toLongLong());
    const QString before = dump();

    DeliveryRun run(*m_jx, m_prompts, m_folder.path(), DeliveryRun::Mode::Diskette);
    DeliveryRun::Hooks hooks;
    // The drive choice throws, so the failure reaches the run itself after generation has already
    // changed filing 1 in memory.
    hooks.chooseDrive = []() -> std::optional<QString> { throw Error("O disco foi retirado."); };
    run.setHooks(hooks);
    // The Error's message must be shown as an error prompt.
    m_prompts.expectError("O disco foi retirado.");
    EXPECT_FALSE(run.FazerEntrega({ 0, 1, 2 }));
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
    // The whole database equals its snapshot, including filing 1's stored status "C".
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(status(m_ids[1]), "C");
    // The set shows what is stored, on the filing it was on.
    EXPECT_EQ(r.text("ID_SOLICITACAO"), m_ids[1]);
    EXPECT_EQ(r.text("STATUS"), "C");
    EXPECT_FALSE(QFileInfo::exists(m_folder.path() + "/Temp"));
}

TEST_F(Delivery, FilingWhoseStatusIsRefusedKeepsNoDeliveryRecord)
{
    db::Connection c;
    c.open(m_folder.databasePath(), db::kDatabaseKey);
    // The trigger aborts only STATUS updates on filing 1's row, so the other two filings' updates
    // go through.
    c.exec("CREATE TRIGGER recusa BEFORE UPDATE OF STATUS ON SOLICITACAO_IE WHEN NEW.ID_SOLICITACAO = " + m_ids[1]
        + " BEGIN SELECT RAISE(ABORT, 'situação recusada'); END");
    c.close();
    ScriptedPrompts prompts;
    DeliveryRun run(*m_jx, prompts, m_folder.path(), DeliveryRun::Mode::Diskette);
    DeliveryRun::Hooks hooks;
    hooks.chooseDrive = [this] { return std::optional<QString>(m_disk); };
    run.setHooks(hooks);
    // The run still reports success: two of the three filings were recorded.
    EXPECT_TRUE(run.FazerEntrega({ 0, 1, 2 }));
    EXPECT_EQ(run.lines().value(3), "Atualizando banco de dados... falhou.");
    // failures() lists only the refused filing's id.
    EXPECT_EQ(run.failures(), QStringList { m_ids[1] });
    EXPECT_EQ(run.deliveredFiles().size(), 2);
    ASSERT_FALSE(prompts.shown().isEmpty());
    // The last prompt is an information message: the kDisketteFailures text followed by the
    // refused filing's CNPJ line, ending in CR LF.
    EXPECT_EQ(prompts.shown().last(),
        ScriptedPrompts::kindName(ScriptedPrompts::Kind::Information) + ": " + DeliveryRun::kDisketteFailures + "-CNPJ Solicitação: 33.344.455/0001-83\r\n");
    // Its delivery row went back with its status, in the table and in the set.
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE SOLICITACAO_ID = " + m_ids[1]), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS"), 2);
    EXPECT_EQ(status(m_ids[0]) + status(m_ids[1]) + status(m_ids[2]), "DCD");
    ASSERT_TRUE(m_jx->cdsSolicitacaoIE->locate("ID_SOLICITACAO", m_ids[1].toLongLong()));
    EXPECT_EQ(m_jx->cdsSolicitacaoIE->text("STATUS"), "C");
    // cdsEntregas is left empty, with no row for the refused filing either.
    EXPECT_TRUE(m_jx->cdsEntregas->isEmpty());
}

TEST_F(Delivery, AFailureAfterTheCommitTakesNoDeliveryBack)
{
    // The records are committed before anything is cleaned up: what fails after them keeps them.
    DeliveryRun run(*m_jx, m_prompts, m_folder.path(), DeliveryRun::Mode::Diskette);
    DeliveryRun::Hooks hooks;
    hooks.chooseDrive = [this] { return std::optional<QString>(m_disk); };
    // The hook throws when the final "Finalizando" line is reported, which comes after the records
    // are committed.
    hooks.lineChanged = [](int, const QString& text, bool) {
        if (text == DeliveryRun::kFinishing)
            throw Error("falha no fim");
    };
    run.setHooks(hooks);
    m_prompts.expectError("falha no fim");
    // The error is shown, yet the run returns true and is not marked aborted.
    EXPECT_TRUE(run.FazerEntrega({ 0, 1, 2 }));
    EXPECT_FALSE(run.aborted());
    EXPECT_EQ(run.deliveredFiles(), xmlFiles(m_disk));
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
    // All three deliveries remain with form 'D', and every status is "D" both in the table and in
    // the record set.
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE FORMAENTREGA = 'D'"), 3);
    for (const QString& id : m_ids) {
        EXPECT_EQ(status(id), "D");
        ASSERT_TRUE(m_jx->cdsSolicitacaoIE->locate("ID_SOLICITACAO", id.toLongLong()));
        EXPECT_EQ(m_jx->cdsSolicitacaoIE->text("STATUS"), "D");
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.path() + "/Temp"));
}

TEST_F(Delivery, ReturnedDiskProtocolsAreListedAndCapturedOnce)
{
    auto run = diskRun(m_disk);
    ASSERT_TRUE(run->FazerEntrega({ 0, 1, 2 }));
    const QStringList names = run->deliveredFiles();
    ASSERT_EQ(names.size(), 3);
    // names[0] gets protocol 1001 with the default date 09/12/2026 and time 14:35:27.
    giveProtocol(m_disk + u'/' + names[0], "1001");
    giveProtocol(m_disk + u'/' + names[1], "2026000000000002", "10/12/2026", "08:09:59");
    // The third comes back without protocol; beside them a foreign file, a program file with
    // a broken verifier and one whose name is no program's.
    QFile foreign(m_disk + "/notas.xml");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<a/>");
    foreign.close();
    // A name in the program's pattern holding a copy of names[0] taken after its protocol was
    // stamped.
    const QString broken = m_disk + "/JXSCNPJ11222333000181" + "20200101101010.xml";
    ASSERT_TRUE(QFile::copy(m_disk + u'/' + names[0], broken));
    {
        // Changed after the stamp: the verifier no longer matches.
        pugi::xml_document document;
        xmlpass::load(document, broken);
        document.document_element().child("cabecalho").child("protocolo").child("numero").text().set("999");
        xmlpass::save(document, broken);
    }

    ProtocolCapture capture(*m_jx, m_prompts);
    // The broken file is expected in an error naming its native path.
    m_prompts.expectError(ProtocolCapture::kIncorrectFiles + QDir::toNativeSeparators(broken));
    ASSERT_TRUE(capture.LerDisquete(m_disk));
    RecordSet& list = *m_jx->cdsProtocolosAux;
    // Only the two files given a stamped protocol reach the list: the third without protocol, the
    // foreign file and the broken copy stay out of it.
    ASSERT_EQ(list.count(), 2);
    list.moveTo(1);
    // The number is padded with blanks: 16 digits become 17 characters here, as "555" becomes
    // "555" and 14 blanks in the last test.
    EXPECT_EQ(list.text("PROTOCOLO"), "2026000000000002 ");
    EXPECT_EQ(list.text("CONTA"), "2");
    EXPECT_EQ(list.text("HORA"), "08:09:59");
    EXPECT_EQ(list.text("COD_TIPO"), "S");
    EXPECT_EQ(list.text("TIPO"), "Solicitação de Inscrição Estadual");
    EXPECT_EQ(list.text("VERSAO"), "1.00.01");
    // Only the length, 18, is checked; the message prints the value when it differs.
    EXPECT_EQ(list.text("IDENTIFICADOR").size(), 18) << list.text("IDENTIFICADOR").toStdString();

    m_prompts.expectInformation(ProtocolCapture::kCaptured);
    // With the list left on its second row, the capture records that row's protocol on the
    // delivery of m_ids[1].
    ASSERT_TRUE(capture.capturarProtocolo());
    const QString id = m_ids[1];
    // The time 08:09:59 is stored as 08:09:00, the date 10/12/2026 as 2026-12-10, and the version
    // recorded at delivery (10000) becomes 10001, matching the returned file's 1.00.01.
    EXPECT_EQ(text("SELECT NUMEROPROTOCOLO || '|' || DATAHORAPROTOCOLO || '|' || VERSAOJXTRANSMISSAO FROM ENTREGAS "
                   "WHERE SOLICITACAO_ID = "
            + id),
        "2026000000000002 |2026-12-10 08:09:00|10001");
    // The receipt is built from the protocol's values as recorded: the returned file's verifier
    // and generator version, the file name.
    {
        db::Connection c;
        c.open(m_folder.databasePath(), db::kDatabaseKey);
        db::Statement s = c.prepare("SELECT RECIBO, VERIFICADORINTEGRIDADE, NOMEARQUIVO FROM ENTREGAS WHERE "
                                    "SOLICITACAO_ID = "
            + id);
        ASSERT_TRUE(s.step());
        // The stored receipt is decoded from Windows-1252 and split at CR LF.
        const QStringList receipt = Receipts::fromWindows1252(s.value(0).toByteArray()).split("\r\n");
        ASSERT_GT(receipt.size(), 3);
        // First line: the verifier, 14 blanks, then the version label and value.
        EXPECT_EQ(receipt[0],
            "Verificador de integridade: " + s.text(1) + QString(14, u' ') + "Versão do JX off-line Transmissor: 1.00.01");
        EXPECT_EQ(s.text(1), list.text("HAS"));
        // Second line: the file name left-justified to 50 characters, 15 blanks, then the request
        // date taken from the first ten characters of DATASOLICITACAOIE and shown as dd/MM/yyyy.
        EXPECT_EQ(receipt[1], "Nome do arquivo: " + s.text(2).leftJustified(50) + QString(15, u' ')
                + "Data da solicitação: "
                + QDate::fromString(text("SELECT substr(DATASOLICITACAOIE, 1, 10) FROM SOLICITACAO_IE WHERE "
                                         "ID_SOLICITACAO = "
                                         + id),
                    Qt::ISODate)
                      .toString("dd/MM/yyyy"));
        EXPECT_EQ(receipt[4], "  CNPJ: 33.344.455/0001-83" + QString(50, u' ') + "Localização:QZ");
        EXPECT_TRUE(receipt.last().isEmpty()) << "every line ends in CR LF";
    }
    EXPECT_EQ(status(id), "D");
    // Only one delivery holds a non-empty protocol; the other listed protocol, 1001, was not
    // captured.
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE NUMEROPROTOCOLO IS NOT NULL AND NUMEROPROTOCOLO <> ''"), 1);

    m_prompts.expectError(ProtocolCapture::kAlreadyCaptured);
    // Capturing the same row again fails with kAlreadyCaptured.
    EXPECT_FALSE(capture.capturarProtocolo());
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
}

TEST_F(Delivery, CaptureFromAnotherDiskFindsNoDelivery)
{
    // Filing 1 is delivered to m_disk only; its file is then copied to a second disk and given
    // protocol 555 there.
    ASSERT_TRUE(diskRun(m_disk)->FazerEntrega({ 1 }));
    const QString name = xmlFiles(m_disk).first();
    const QString other = makeDisk("OUTRO", "7");
    ASSERT_TRUE(QFile::copy(m_disk + u'/' + name, other + u'/' + name));
    giveProtocol(other + u'/' + name, "555");
    ProtocolCapture capture(*m_jx, m_prompts);
    ASSERT_TRUE(capture.LerDisquete(other));
    // The second disk has no recorded delivery of that file, so capture fails with kNotCaptured
    // and stores no 555.
    m_prompts.expectError(ProtocolCapture::kNotCaptured);
    EXPECT_FALSE(capture.capturarProtocolo());
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE NUMEROPROTOCOLO = '555'"), 0);

    // An empty disk, and an empty list.
    const QString empty = makeDisk("VAZIO", "9");
    m_prompts.expectError(ProtocolCapture::kNoProtocol);
    // A disk with no program files gives kNoProtocol and false.
    EXPECT_FALSE(capture.LerDisquete(empty));
    m_prompts.expectError(ProtocolCapture::kNothingToImport);
    // The same capture object then has nothing to import and fails with kNothingToImport.
    EXPECT_FALSE(capture.capturarProtocolo());
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
}

TEST_F(Delivery, TransmitterRunPairsEachReceiptWithItsOwnFiling)
{
    QTemporaryDir home;
    // Both variables are set only around FazerEntrega and cleared before any check, so they do not
    // remain set for later tests.
    qputenv("VELKOR_HOME", home.path().toUtf8());
    qputenv("VELKOR_RECUSAR", "2");
    DeliveryRun run(*m_jx, m_prompts, m_folder.path(), DeliveryRun::Mode::Transmitter);
    run.setTransmitterPath(VELKOR_PATH);
    QList<qint64> shown;
    DeliveryRun::Hooks hooks;
    // Collects each delivery id handed to showReceipt, in the order shown.
    hooks.showReceipt = [&shown](qint64 delivery) { shown << delivery; };
    run.setHooks(hooks);
    // Expected in order: the failure list naming the refused filing's CNPJ, then the print-receipt
    // question, answered yes.
    m_prompts.expectInformation(DeliveryRun::kTransmitRequestFailures + "-CNPJ Solicitação: 33.344.455/0001-83\r\n")
        .expectYesNo(DeliveryRun::kPrintReceipt, true);
    const bool delivered = run.FazerEntrega({ 0, 1, 2 });
    qunsetenv("VELKOR_RECUSAR");
    qunsetenv("VELKOR_HOME");
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
    EXPECT_EQ(run.lines(),
        QStringList({ "Montando arquivo... ok.", "Transmitindo arquivo... ok.", "Atualizando banco de dados... falhou.",
            "Gerando recibo de entrega... ok. ok.", "Finalizando ok." }));
    EXPECT_EQ(run.failures(), QStringList { m_ids[1] });
    EXPECT_EQ(run.deliveredFiles().size(), 2);
    ASSERT_EQ(shown.size(), 2);
    // Receipts come in filing order: first the delivery of m_ids[0], then that of m_ids[2], each
    // found by its ENTREGAS IDENTIFICADOR.
    EXPECT_EQ(text(QStringLiteral("SELECT SOLICITACAO_ID FROM ENTREGAS WHERE IDENTIFICADOR = %1").arg(shown[0])), m_ids[0]);
    EXPECT_EQ(text(QStringLiteral("SELECT SOLICITACAO_ID FROM ENTREGAS WHERE IDENTIFICADOR = %1").arg(shown[1])), m_ids[2]);
    // Transmitted filings get status "T" and form 'T'; the refused one stays "C".
    EXPECT_EQ(status(m_ids[0]) + status(m_ids[1]) + status(m_ids[2]), "TCT");
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE FORMAENTREGA = 'T'"), 2);
}

TEST(ReturnedFiles, HostileBytesAreIncorrectNeverFatal)
{
    // Empty, truncated, unterminated, entity-declaring, 100000 bytes of '<', and a minimal file
    // with only a protocol number: each must come back Incorrect rather than throw, and the
    // message shows its first 40 bytes.
    for (const QByteArray& bytes : { QByteArray(), QByteArray("<"), QByteArray("<arquivo><cabecalho>"),
             QByteArray("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><arquivo>&e;</arquivo>"),
             QByteArray(100000, '<'), QByteArray("<arquivo><cabecalho><protocolo><numero>1</numero></protocolo>"
                                                 "</cabecalho></arquivo>") })
        EXPECT_EQ(readReturnedFile(bytes).state, ReturnedFile::State::Incorrect) << bytes.left(40).toStdString();
}

TEST(ReturnedFiles, DeepNestingAndWideCharactersBehindAGoodVerifier)
{
    QByteArray deep = "<arquivo>";
    // 200000 nested elements under the root must also give Incorrect.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    EXPECT_EQ(readReturnedFile(deep).state, ReturnedFile::State::Incorrect);

    // A character reference beyond Latin-1 is written back as "?": the verifier still matches.
    QTemporaryDir dir;
    const QString file = dir.filePath("JXSCNPJ1122233300018120261209102030.xml");
    TInfCabecalho header;
    header.tipo_identificador = "CNPJ";
    header.identificador = "11222333000181";
    header.numero = "?1";
    // Generated and then stamped, so these bytes form a file with a good verifier.
    ASSERT_TRUE(xmlfile::GerarArquivoXML(file, header, "<solicitacao>\r\n</solicitacao>\r\n"));
    ScriptedPrompts quiet;
    ASSERT_TRUE(xmlfile::GravarVerificador(file, quiet));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The stamped bytes hold the number literally as "?1".
    ASSERT_TRUE(bytes.contains("<numero>?1</numero>"));
    bytes.replace("<numero>?1</numero>", "<numero>&#x20AC;1</numero>");
    // With a character reference in its place the bytes the verifier covered differ, and the state
    // is Incorrect.
    EXPECT_EQ(readReturnedFile(bytes).state, ReturnedFile::State::Incorrect);
    bytes.replace("<numero>&#x20AC;1</numero>", "<numero>?1</numero>");
    // Restoring the exact stamped text gives Protocol again.
    EXPECT_EQ(readReturnedFile(bytes).state, ReturnedFile::State::Protocol);
}

TEST(Transmitter, LocatedFromTheIniTheProgramFolderOrTheUser)
{
    TestProgramFolder folder;
    QTemporaryDir elsewhere;
    // An empty file bearing the transmitter's name, in a folder apart from the program folder.
    const QString exe = elsewhere.filePath(DeliveryRun::transmitterFileName());
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // With the ini removed there is no stored path.
    QFile::remove(folder.ini());
    TdtmDB database(TdtmDB::AtPath { folder.databasePath() });
    ScriptedPrompts prompts;
    TdtmJX jx(database, prompts, [] {}, folder.path());
    DeliveryRun run(jx, prompts, folder.path(), DeliveryRun::Mode::Transmitter);

    // Nowhere: the user is asked; a wrong folder, then the right one; the path is stored.
    QTemporaryDir wrong;
    // Expected in order: the notice asking for the folder, a folder without the transmitter, Sim
    // to choose again, then the folder that holds it.
    prompts.expectInformation(DeliveryRun::kAskTransmitterFolder)
        .expectFolder(DeliveryRun::kTransmitterFolderCaption, wrong.path())
        .expectYesNo(DeliveryRun::kTransmitterNotInFolder, true)
        .expectFolder(DeliveryRun::kTransmitterFolderCaption, elsewhere.path());
    const QString found = run.LocalizarTransmissor();
    // Canonical paths are compared, so differently spelt paths to the same file match.
    EXPECT_EQ(QFileInfo(found).canonicalFilePath(), QFileInfo(exe).canonicalFilePath());
    // The found path is written to the ini under section Velkor, key FILEPATH.
    EXPECT_EQ(ini::readValue(folder.ini(), "Velkor", "FILEPATH"), found);
    // Stored: used without a question.
    EXPECT_EQ(run.LocalizarTransmissor(), found);
    EXPECT_TRUE(prompts.allMet()) << prompts.failures().join("; ").toStdString();

    // The stored one gone, and none in the program folder: Não gives up.
    QFile::remove(exe);
    // With the stored file gone and none in the program folder the user is asked again, and Não
    // ends the search.
    prompts.expectInformation(DeliveryRun::kAskTransmitterFolder)
        .expectFolder(DeliveryRun::kTransmitterFolderCaption, wrong.path())
        .expectYesNo(DeliveryRun::kTransmitterNotInFolder, false);
    try {
        run.LocalizarTransmissor();
        ADD_FAILURE() << "no transmitter was given";
    } catch (const Error& e) {
        // The search ends in an Error whose user text is kTransmitterNotGiven.
        EXPECT_EQ(e.userText(), DeliveryRun::kTransmitterNotGiven);
    }
    // One in the program folder is taken at once.
    QFile local(folder.path() + u'/' + DeliveryRun::transmitterFileName());
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.close();
    // A transmitter in the program folder is taken with no prompt at all.
    EXPECT_EQ(QFileInfo(run.LocalizarTransmissor()).fileName(), DeliveryRun::transmitterFileName());
    EXPECT_TRUE(prompts.allMet()) << prompts.failures().join("; ").toStdString();
}

TEST_F(Delivery, AProtocolTheTransmitterRouteRecordedUnpaddedIsAlreadyCapturedFromADisk)
{
    ASSERT_TRUE(diskRun(m_disk)->FazerEntrega({ 2 })) << m_prompts.failures().join("; ").toStdString();
    const QString name = xmlFiles(m_disk).first();
    giveProtocol(m_disk + u'/' + name, "555");
    // The transmitter route keeps a number as the transmitter wrote it, without blanks.
    {
        db::Connection c;
        c.open(m_folder.databasePath(), db::kDatabaseKey);
        // A second delivery row for filing 2, form 'T', holding '555' without padding.
        c.exec("INSERT INTO ENTREGAS (SOLICITACAO_ID, NUMEROPROTOCOLO, FORMAENTREGA) VALUES (" + m_ids[2]
            + ", '555', 'T')");
    }
    ProtocolCapture capture(*m_jx, m_prompts);
    ASSERT_TRUE(capture.LerDisquete(m_disk));
    // Read from the disk, the same number is padded to 17 characters.
    EXPECT_EQ(m_jx->cdsProtocolosAux->text("PROTOCOLO"), "555" + QString(14, u' '));
    m_prompts.expectError(ProtocolCapture::kAlreadyCaptured);
    // The padded and unpadded numbers count as the same protocol, so capture refuses with
    // kAlreadyCaptured.
    EXPECT_FALSE(capture.capturarProtocolo());
    // After trimming, only the inserted row holds 555: the disk delivery was given no protocol.
    EXPECT_EQ(count("SELECT count(*) FROM ENTREGAS WHERE RTRIM(NUMEROPROTOCOLO) = '555'"), 1);
    EXPECT_TRUE(m_prompts.allMet()) << m_prompts.failures().join("; ").toStdString();
}
