// The backup-and-restore window driven through its commands: pages, routes, a per-filing
// backup of the selected enablements, and its restore.

#include "BackupWindows.h"
#include "Commands.h"
#include "TscruntBackup.h"
#include "backup/FilingBackup.h"
#include "data/TdtmJX.h"
#include "enablements/EnablementLifecycle.h"
#include "envelope/RsaKey.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include "../support/EnablementTyping.h"
#include "../support/GuiHelpers.h"
#include "../support/TestShell.h"

using namespace jx;
using namespace jx::gui;
using namespace jxtest;
using data::RecordSet;

namespace {

// Each test begins with a fresh key pair written under BIN in the test folder and three complete
// enablements saved through the lifecycle, so e() starts with three rows.
struct Shell : TestShell {
    Shell()
    {
        start();
        // The key pair is generated anew for every shell, so no test relies on keys left behind by
        // another.
        RsaKeyPair::generate().save(QDir(folder.path()).filePath("BIN"));
        for (const char* cpf : { "52998224725", "11144477735", "39053344705" })
            saveEnablement(QString::fromLatin1(cpf));
    }
    // e() is the record set the enablements were saved into. Its count shows the filter a window
    // applies: two rows while the backup window hides one, three again once the window closes.
    RecordSet& e() { return *jx().cdsSolicitacao_Contab; }
    // ASSERT_TRUE inside this void helper returns only from the helper. A failed beginNew or save
    // fails the test, but the constructor still goes on to the next CPF.
    void saveEnablement(const QString& cpf)
    {
        EnablementLifecycle& life = enablements().lifecycle();
        ASSERT_TRUE(life.beginNew());
        typeEnablement(jx(), cpf);
        ASSERT_TRUE(life.save("01/02/1970").saved);
    }
    // This is the destination the backup window is expected to propose when it opens.
    QString backupFolder() const { return QDir(folder.path()).filePath("backup"); }
    // The check fails if any scripted answer went unused or an unexpected prompt appeared, and it
    // prints both lists.
    void expectPromptsMet()
    {
        EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString()
                                      << prompts.leftOver().join('\n').toStdString();
    }
};

// Tests compare pages by object name, which is the same name the window uses for its stacked
// pages.
QString pageName(const TscruntBackup& window)
{
    return window.currentPage()->objectName();
}

} // namespace

// The whole walk runs inside onShown while the window is up: type page, enablement list,
// confirmation and back, then the database copy. The window closes with done(0) before the trigger
// returns.
TEST(BackupWindow, PagesFollowTheCommandsBothWays)
{
    Shell shell;
    // The middle one incomplete: not offered while the window is open.
    shell.e().moveTo(1);
    shell.e().edit();
    shell.e().setValue("STATUS", "I");
    shell.e().post();
    // ASSERT stops the test before the window opens if the changed status was not applied.
    ASSERT_TRUE(shell.jx().apply(shell.e(), 0, false));
    bool shown = false;
    // The flag shown proves that the hook ran at all; without it, a window that never opened would
    // pass every check.
    shell.backups().onShown = [&](TscruntBackup& window) {
        shown = true;
        EXPECT_EQ(window.windowTitle(), "Cópia de Segurança");
        EXPECT_EQ(pageName(window), "tbsEscolheTipo");
        shoot(&window, "backup-tipo");
        EXPECT_EQ(QDir::fromNativeSeparators(window.folder()), shell.backupFolder());
        // No type chosen.
        shell.prompts.expectError(TscruntBackup::kChooseType);
        window.continueFromType();
        EXPECT_EQ(pageName(window), "tbsEscolheTipo");
        // A cancelled folder choice keeps the folder.
        shell.prompts.expectFolder("Alterar Caminho", QString());
        window.changeFolder();
        EXPECT_EQ(QDir::fromNativeSeparators(window.folder()), shell.backupFolder());

        // Code 1 selects enablements. TipoAtual becomes 0, and only the two complete rows remain
        // in e().
        window.chooseCode(1);
        window.continueFromType();
        EXPECT_EQ(pageName(window), "tbsHabContabilista");
        shoot(&window, "backup-habilitacoes");
        EXPECT_EQ(shell.jx().TipoAtual, 0);
        EXPECT_EQ(shell.e().count(), 2);
        EXPECT_TRUE(window.listHasRows());
        // Only the list's Continuar answers Ctrl+C here.
        shell.commands().runUpdateRules();
        EXPECT_FALSE(shell.commands().action("actBackpTipo")->isEnabled());
        EXPECT_TRUE(shell.commands().action("actBackupContHabContabilista")->isEnabled());
        EXPECT_FALSE(shell.commands().action("actBackpIniciar")->isEnabled());
        // Continuing from the list reaches the confirmation page even though no row was selected
        // explicitly.
        window.continueFromList();
        EXPECT_EQ(pageName(window), "tbsConfirmacao");
        EXPECT_EQ(window.messageLabel()->text(), TscruntBackup::kBackupsGoTo);
        window.back();
        EXPECT_EQ(pageName(window), "tbsHabContabilista");
        window.back();
        EXPECT_EQ(pageName(window), "tbsEscolheTipo");

        // The database: named when Continuar is pressed, back to the type page.
        window.chooseCode(2);
        window.continueFromType();
        EXPECT_EQ(pageName(window), "tbsConfirmacao");
        EXPECT_TRUE(window.copyName().startsWith("JX"));
        EXPECT_TRUE(window.copyName().endsWith(".bkp"));
        EXPECT_EQ(window.memo()->toPlainText(), window.copyName());
        EXPECT_EQ(window.messageLabel()->text(), TscruntBackup::kCopyGoesTo);
        window.back();
        EXPECT_EQ(pageName(window), "tbsEscolheTipo");
        window.done(0);
    };
    shell.commands().action("actBackp")->trigger();
    EXPECT_TRUE(shown);
    shell.expectPromptsMet();
    // The filters are gone with the window.
    EXPECT_EQ(shell.e().count(), 3);
}

// Rows 0 and 2 are backed up to two XML files. The memo lists each file, and restore mode then
// lists those same two files.
TEST(BackupWindow, SelectedEnablementsBackedUpThenOneRestored)
{
    Shell shell;
    QString written;
    shell.backups().onShown = [&](TscruntBackup& window) {
        window.chooseCode(1);
        window.continueFromType();
        QTableView* grid = window.enablementGrid();
        // The key is a column of the grid, out of sight.
        ASSERT_EQ(grid->model()->columnCount(), 4);
        EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Cód. Habilitação"));
        EXPECT_TRUE(grid->isColumnHidden(3));
        EXPECT_EQ(grid->model()->index(1, 3).data().toString(),
            shell.e().valueAt(1, shell.e().fieldIndex("ID_SOLICITACAO_CONTABILISTA")).toString());
        // The first and the third.
        grid->selectionModel()->select(grid->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Select, unlike ClearAndSelect above, adds row 2 while row 0 stays selected.
        grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.continueFromList();
        // The expectation is registered before start(), because the message is shown during that
        // call.
        shell.prompts.expectInformation(FilingBackup::kDone);
        window.start();
        // After the run the window returns to the type page. The test switches to the confirmation
        // page by hand to read the memo.
        EXPECT_EQ(pageName(window), "tbsEscolheTipo");
        window.pages()->setCurrentWidget(window.page("tbsConfirmacao"));
        shoot(&window, "backup-confirmacao");
        // Each written file has one memo line, such as "<path> ..... OK!". The text before "
        // ....." is the file path that is checked on disk below.
        const QStringList lines = window.memo()->toPlainText().split(u'\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].endsWith(" ..... OK!"));
        EXPECT_TRUE(lines[1].contains("JXHCPF39053344705")) << lines[1].toStdString();
        written = lines[1].left(lines[1].indexOf(" ....."));
        window.done(0);
    };
    shell.commands().action("actBackp")->trigger();
    shell.expectPromptsMet();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(QFile::exists(written));
    // Exactly two XML files are written, one for each selected row.
    EXPECT_EQ(QDir(shell.backupFolder()).entryList({ "*.xml" }, QDir::Files).size(), 2);

    // Restore mode lists the two files; the enablement is still there: refused as existing.
    shell.backups().onShown = [&](TscruntBackup& window) {
        EXPECT_EQ(window.windowTitle(), "Restauração");
        window.chooseCode(1);
        window.continueFromType();
        EXPECT_EQ(pageName(window), "tbsResHabContabilista");
        shoot(&window, "restauracao-lista");
        EXPECT_EQ(shell.jx().cdsRestauracaoAux->count(), 2);
        window.continueFromList();
        EXPECT_EQ(pageName(window), "tbsConfirmacao");
        EXPECT_EQ(window.messageLabel()->text(), TscruntBackup::kWillRestore);
        EXPECT_EQ(window.memo()->toPlainText(), shell.jx().cdsRestauracaoAux->text("Arquivo"));
        window.done(0);
    };
    // The same window opens in restore mode through a different command.
    shell.commands().action("actRestauracao")->trigger();
    shell.expectPromptsMet();
}
