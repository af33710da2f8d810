// Backing up 1,000 requests against the routines it is made of called directly (generation,
// encryption, verifier, copy); restoring the 1,000 backup files into an empty database against
// decrypting them and inserting the same rows with plain statements, one transaction a file.

#include "BenchDatabase.h"
#include "BenchRatio.h"

#include "backup/FilingBackup.h"
#include "backup/Restore.h"
#include "backup/RestorePlan.h"
#include "data/TdtmJX.h"
#include "db/ReferenceData.h"
#include "db/Schema.h"
#include "db/Sqlite.h"
#include "envelope/DeliveryCrypto.h"
#include "envelope/ManipulaXml.h"
#include "envelope/RsaKey.h"
#include "layouts/FileGeneration.h"
#include "platform/Files.h"
#include "platform/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Number of requests `main` fills before any benchmark runs. Each benchmark here works on every
// row the data module then holds, so when nothing fails this is also the value of each "files"
// counter.
constexpr int kRequests = 1000;

// Where `BM_Backup` writes. `backupFiles` lists the `*.xml` files found here for both restore
// benchmarks. `main` creates the folder before the benchmarks start.
QString backupFolder()
{
    return QDir(jxbench::folder().path()).filePath("backup");
}

// `main` saves the generated RSA key pair here. The backup encryption, the direct `DeliveryCrypto`
// and both restores are all given this folder, so they share one key pair.
QString keysFolder()
{
    return QDir(jxbench::folder().path()).filePath("BIN");
}

// Row positions 0 to count-1 of the requests set, in order; empty when there are no requests. With
// 1,000 requests this yields 0 to 999.
QList<int> allRows(jx::TdtmJX& jx)
{
    QList<int> rows;
    for (int v = 0; v < jx.cdsSolicitacaoIE->count(); ++v)
        rows << v;
    return rows;
}

void BM_Backup(benchmark::State& state)
{
    jx::ScriptedPrompts prompts;
    jx::TdtmDB database(jxbench::folder().path(), prompts, [] {});
    jx::TdtmJX jx(database, prompts, [] {}, jxbench::folder().path());
    jx.TipoAtual = 1;
    const QList<int> rows = allRows(jx);
    for (auto _ : state) {
        // The backup object is built inside the loop, so `written()` holds only the files of this
        // run.
        jx::FilingBackup backup(jx, prompts, jxbench::folder().path());
        backup.run(rows, backupFolder());
        state.counters["files"] = double(backup.written().size());
    }
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SameRoutinesDirectly(benchmark::State& state)
{
    jx::ScriptedPrompts prompts;
    jx::TdtmDB database(jxbench::folder().path(), prompts, [] {});
    jx::TdtmJX jx(database, prompts, [] {}, jxbench::folder().path());
    jx.TipoAtual = 1;
    const QList<int> rows = allRows(jx);
    // Scratch folder for the direct generation. `ScratchWrites` is built per iteration, so it
    // lasts for that iteration only.
    const QString temp = QDir(jxbench::folder().path()).filePath("Temp2");
    // Destination of the copies, created once outside the timed loop.
    const QString target = QDir(jxbench::folder().path()).filePath("direto");
    QDir().mkpath(target);
    for (auto _ : state) {
        const jx::files::ScratchWrites scratch(temp);
        jx::FileGeneration generation(jx, jxbench::folder().path());
        QStringList ids;
        QStringList failures;
        // `ids` and `failures` are filled by reference but not read afterwards. Rows that fail to
        // generate are therefore not reported, and the counter shows only the files returned.
        const QStringList files = generation.GerarArquivos(rows, ids, temp, failures);
        jx::DeliveryCrypto crypto(keysFolder(), prompts);
        // Per file: encrypt first, then write the verifier onto the encrypted file, then copy the
        // result. The copy reads the file only after both steps.
        for (const QString& file : files) {
            crypto.CriptografarArquivo(file);
            jx::xmlfile::GravarVerificador(file, prompts);
            // A file that cannot be opened is not copied, yet it still counts in the "files"
            // counter.
            QFile source(file);
            if (source.open(QIODevice::ReadOnly))
                jx::files::replaceContent(QDir(target).filePath(QFileInfo(file).fileName()), source.readAll());
        }
        state.counters["files"] = double(files.size());
    }
}
BENCHMARK(BM_SameRoutinesDirectly)->Unit(benchmark::kMillisecond)->Iterations(1);

// An empty database of its own, for the restores.
struct EmptyProgramFolder {
    QTemporaryDir dir;
    EmptyProgramFolder()
    {
        QDir(dir.path()).mkpath("Banco");
        jx::db::createDatabase(dir.filePath("Banco/JX.mdb"));
    }
};

// Full paths sorted by name, so every restore run imports the files in the same order.
QStringList backupFiles()
{
    QStringList files;
    for (const QString& name : QDir(backupFolder()).entryList({ "*.xml" }, QDir::Files, QDir::Name))
        files << QDir(backupFolder()).filePath(name);
    return files;
}

void BM_Restore(benchmark::State& state)
{
    // Listed once, outside the timed loop.
    const QStringList files = backupFiles();
    for (auto _ : state) {
        // Building the empty folder and the data module is left untimed. Timing resumes before
        // `Restore` is constructed, so its construction counts.
        state.PauseTiming();
        EmptyProgramFolder empty;
        jx::ScriptedPrompts prompts;
        jx::TdtmDB database(empty.dir.path(), prompts, [] {});
        jx::TdtmJX jx(database, prompts, [] {}, empty.dir.path());
        jx.TipoAtual = 1;
        state.ResumeTiming();
        jx::Restore restore(jx, prompts, empty.dir.path());
        restore.setKeysFolder(keysFolder());
        int restored = 0;
        for (const QString& file : files) {
            // A file that throws is reported on stderr and left uncounted, and the loop goes on
            // with the next one. The counter is thus the number actually restored.
            try {
                restore.ImportarSolicitacao(file);
                ++restored;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        }
        state.counters["files"] = double(restored);
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1);

// Builds the `INSERT` from the columns in the order given and binds the values 1-based in that
// same order. It returns the new row's id so callers can store it as a foreign key. For example,
// {TELEFONE, EMAIL} into COMUNICACAO becomes "INSERT INTO COMUNICACAO (TELEFONE,EMAIL) VALUES
// (?,?)".
qint64 insert(jx::db::Connection& c, const char* table, jx::restore::Values values)
{
    QStringList columns;
    QStringList marks;
    for (const auto& [column, value] : values) {
        columns << column;
        marks << QStringLiteral("?");
    }
    jx::db::Statement s = c.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(table), columns.join(u','), marks.join(u',')));
    int i = 1;
    for (const auto& [column, value] : values)
        s.bind(i++, value);
    s.run();
    return c.lastInsertId();
}

void BM_DecryptAndInsert(benchmark::State& state)
{
    const QStringList files = backupFiles();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyProgramFolder empty;
        jx::ScriptedPrompts prompts;
        jx::TdtmDB database(empty.dir.path(), prompts, [] {});
        jx::TdtmJX jx(database, prompts, [] {}, empty.dir.path());
        // The raw connection of the database the module has just opened, so both see the same
        // file.
        jx::db::Connection& c = database.connection();
        state.ResumeTiming();
        jx::Restore restore(jx, prompts, empty.dir.path());
        restore.setKeysFolder(keysFolder());
        for (const QString& file : files) {
            using namespace jx::restore;
            // Decryption and parsing are called directly instead of `ImportarSolicitacao`. Unlike
            // `BM_Restore`, this loop has no try/catch.
            const RestorePlan plan
                = parseBackup(restore.decryptedData(file, Kind::Request), Kind::Request);
            // Each file's rows go into one transaction, committed once the file's last person is
            // inserted.
            jx::db::Transaction transaction(c);
            // A copy, because the plan is const and the foreign keys are appended to the request's
            // values.
            Values filing = plan.filing;
            // The address is inserted first so its id can go into the request row. The address is
            // taken as present; the contact is inserted only when the plan has one.
            filing.emplace_back(QStringLiteral("ID_ENDERECO_ESTABELECIMENTO"), insert(c, "ENDERECO", plan.address->values));
            if (plan.contact)
                filing.emplace_back(QStringLiteral("ID_COMUNICACAO_EMPRESA"), insert(c, "COMUNICACAO", *plan.contact));
            // This key becomes `ID_SOLICITACAO` on every partner and responsible row below.
            const qint64 key = insert(c, "SOLICITACAO_IE", filing);
            // Iterates over pointers to both lists so one body serves both. The target table is
            // chosen by comparing the pointer with `&plan.partners`.
            for (const auto* people : { &plan.partners, &plan.responsibles }) {
                for (const Person& p : *people) {
                    Values row = p.values;
                    row.emplace_back(QStringLiteral("ID_SOLICITACAO"), key);
                    // A person's own address and contact are inserted before the person, so their
                    // ids can be appended to the person's row.
                    if (p.address)
                        row.emplace_back(QStringLiteral("ID_ENDERECO"), insert(c, "ENDERECO", p.address->values));
                    if (p.contact)
                        row.emplace_back(QStringLiteral("ID_COMUNICACAO"), insert(c, "COMUNICACAO", *p.contact));
                    insert(c, people == &plan.partners ? "SOLICITACAO_IE_SOCIO" : "SOLICITACAO_IE_RESPONSAVEL", row);
                }
            }
            transaction.commit();
        }
    }
}
BENCHMARK(BM_DecryptAndInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The order matters: the database is created, the keys are saved, and the backup folder is made,
// all before the requests are filled and completed. `runWithRatios` then pairs each benchmark with
// its direct counterpart by run name. The "/iterations:1" suffix matches the name Google Benchmark
// gives a benchmark registered with `Iterations(1)`.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    jxbench::createDatabase();
    jx::RsaKeyPair::generate().save(keysFolder());
    QDir().mkpath(backupFolder());
    jxbench::fillRequests(kRequests);
    jxbench::completeRequests();
    return jxbench::runWithRatios(argc, argv,
        { { "BM_Backup/iterations:1", "BM_SameRoutinesDirectly/iterations:1" },
            { "BM_Restore/iterations:1", "BM_DecryptAndInsert/iterations:1" } }, "backup");
}
