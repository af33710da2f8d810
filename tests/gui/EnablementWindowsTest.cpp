// The enablement's windows and the pending-item list driven through their controls: the
// browser, the form, the verify command and the jump from an item to its control.

#include "Commands.h"
#include "TFrmHabContabilista.h"
#include "TFrmVerificarPendencias.h"
#include "TFrmbrsContabilista.h"
#include "TscrUntPesquisa.h"
#include "data/TdtmJX.h"
#include "enablements/EnablementLifecycle.h"
#include "search/Search.h"
#include "verification/Verification.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../support/EnablementTyping.h"
#include "../support/GuiHelpers.h"
#include "../support/PendingChooser.h"
#include "../support/TestShell.h"

using namespace jx;
using namespace jx::gui;
using namespace jxtest;
using data::RecordSet;

namespace {

// Shows the window, makes it the active one and waits for the window system to report it active;
// the wait's result is dropped, so a platform that never activates it still lets the test go on,
// while later focus checks rely on the activation having happened.
void activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window);
}

// Starts the shell on construction; e() is the enablement record set that the browser, the form
// and the search all read and move.
struct Shell : TestShell {
    Shell() { start(); }
    RecordSet& e() { return *jx().cdsSolicitacao_Contab; }
    void expectPromptsMet()
    {
        // Both the expected prompts that failed and those never shown are printed, so a failure
        // names the scripted answer that went wrong.
        EXPECT_TRUE(prompts.allMet()) << prompts.failures().join('\n').toStdString()
                                      << prompts.leftOver().join('\n').toStdString();
    }
    // Creates and saves one complete enablement for the CPF through the lifecycle; an ASSERT
    // inside this void helper returns only from the helper, so the calling test goes on after a
    // failed save.
    void saveComplete(const QString& cpf)
    {
        EnablementLifecycle& life = enablements().lifecycle();
        ASSERT_TRUE(life.beginNew());
        typeEnablement(jx(), cpf);
        ASSERT_TRUE(life.save("01/02/1970").saved);
    }
};

} // namespace

// The browser is modal, so each check runs from a zero-delay timer that fires inside openBrowser's
// own event loop: it waits for the browser, records what it sees and closes it so openBrowser
// returns. The first pass sees an empty table, the second three saved enablements.
TEST(EnablementWindows, BrowserOffersItsColumnsAndCommandsFollowTheList)
{
    Shell shell;
    QAction* insert = shell.commands().action("actSolicitacaoContab_Inc");
    QAction* edit = shell.commands().action("actSolicitacaoContab_Alterar");
    QStringList order;
    bool editWhenEmpty = true;
    bool editWhenListed = false;
    QTimer::singleShot(0, [&] {
        auto* browser = waitForModal<TFrmbrsContabilista>();
        if (!browser)
            return;
        // The enablement of commands comes from the update rules; running them here makes edit's
        // state follow the list now shown instead of whatever window was in front before.
        shell.commands().runUpdateRules();
        for (int i = 0; i < browser->orderList()->count(); ++i)
            order << browser->orderList()->itemText(i);
        editWhenEmpty = edit->isEnabled();
        EXPECT_TRUE(insert->isEnabled());
        EXPECT_FALSE(browser->printButton()->isVisible());
        browser->close();
    });
    shell.enablements().openBrowser();
    EXPECT_EQ(order, QStringList({ "Identificação", "UF CRC", "CRC", "Identificador CRC", "Status" }));
    // With no row to edit, the edit command is disabled while insert stays enabled.
    EXPECT_FALSE(editWhenEmpty);
    EXPECT_EQ(shell.jx().TipoAtual, 0);

    // Saved in the order 529, 111, 390 so that sorting is visible: the first column must come back
    // as 111, 390, 529.
    for (const char* cpf : { "52998224725", "11144477735", "39053344705" })
        shell.saveComplete(cpf);
    QStringList sorted;
    QTimer::singleShot(0, [&] {
        auto* browser = waitForModal<TFrmbrsContabilista>();
        if (!browser)
            return;
        shell.commands().runUpdateRules();
        editWhenListed = edit->isEnabled();
        QComboBox* list = browser->orderList();
        // Setting the index alone does not emit activated; emitting it reproduces a user's pick,
        // which is what sorts the grid by Identificação.
        list->setCurrentIndex(0);
        Q_EMIT list->activated(0);
        QAbstractItemModel* model = browser->grid()->model();
        // Column 0 shows the CPF with dots and dash, while the saved values are bare digits.
        for (int r = 0; r < model->rowCount(); ++r)
            sorted << model->index(r, 0).data().toString();
        shoot(browser, "habilitacoes");
        browser->close();
    });
    shell.enablements().openBrowser();
    EXPECT_TRUE(editWhenListed);
    EXPECT_EQ(sorted, QStringList({ "111.444.777-35", "390.533.447-05", "529.982.247-25" }));
}

// The labels name the fields in refused-value messages and in the search's column list;
// only the key, the kind of filing and the two moments go without one.
TEST(EnablementWindows, EveryColumnTheUserMeetsHasItsLabel)
{
    Shell shell;
    RecordSet& e = shell.e();
    // The set is opened if closed so that its field list and labels can be read.
    if (!e.isOpen())
        shell.jx().openSet(e);
    // "CRC" is its own label.
    const QStringList unlabelled { "ID_SOLICITACAO_CONTABILISTA", "TIPO_SOLICITACAO_CONTAB", "DATACRIACAO",
        "DATAHABILITACAOCONTABILISTA", "CRC" };
    for (int f = 0; f < e.fieldCount(); ++f) {
        const data::Field& field = e.field(f);
        // Computed and in-memory fields are skipped, and a field whose label is still its own name
        // counts as unlabelled.
        if (!field.computed && !field.memory && !unlabelled.contains(field.name)) {
            EXPECT_NE(field.label, field.name) << field.name.toStdString();
        }
    }
    auto labelOf = [&e](const char* name) { return e.field(e.fieldIndex(QLatin1String(name))).label; };
    EXPECT_EQ(labelOf("TIPO_IDENTIFICACAO_RESP"), "Tipo da Identificação do Responsável");
    EXPECT_EQ(labelOf("CPF_RESPONSAVEL"), "CPF do Responsável");
    EXPECT_EQ(labelOf("ID_ENDERECO"), "Endereço");
    EXPECT_EQ(labelOf("ID_COMUNICACAO"), "Comunicação");
    // The refused-value message quotes the field's label, not its column name.
    EXPECT_EQ(e.refusedValueText("ID_ENDERECO", "x"), "Valor inválido para o campo \"Endereço\": \"x\".");
}

TEST(EnablementWindows, TypedThroughTheFormAndSaved)
{
    Shell shell;
    // One enablement is saved before the form opens, so the table holds two afterwards; the count
    // of 2 checked at the end rests on this.
    shell.saveComplete("52998224725");
    TdtmJX& jx = shell.jx();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* form = waitForModal<TFrmHabContabilista>();
        if (!form)
            return;
        seen = true;
        auto* kind = qobject_cast<QComboBox*>(form->control("dbLkTipoIdentificacao"));
        // The identification-kind list holds exactly two entries.
        EXPECT_EQ(kind->count(), 2); // CNPJ and CPF only
        const int firm = kind->findText("CNPJ");
        kind->setCurrentIndex(firm);
        // Emitting activated makes the form react as to a user's pick; choosing CNPJ turns the
        // responsible's CPF caption bold.
        Q_EMIT kind->activated(firm);
        EXPECT_TRUE(form->caption("lblCPFResponsavel")->font().bold());
        auto* id = qobject_cast<QLineEdit*>(form->control("dbIdentificacao"));
        id->setFocus();
        // The cursor goes to position 0 so the typed digits fill the mask from its start.
        id->setCursorPosition(0);
        QTest::keyClicks(id, "11222333000181");
        QTest::keyClick(id, Qt::Key_Tab);
        // The control shows the formatted CNPJ while the record keeps only its 14 digits.
        EXPECT_EQ(id->text(), "11.222.333/0001-81");
        EXPECT_EQ(shell.e().text("IDENTIFICACAO"), "11222333000181");
        auto* mail = qobject_cast<QLineEdit*>(form->control("dbEmailResponsavel"));
        mail->setFocus();
        QTest::keyClicks(mail, "A&B<x>@C.COM");
        // Typed characters are replaced as they arrive: "A&B<x>@C.COM" becomes "AeB(x)@C.COM", '&'
        // turning into 'e' and '<' '>' into '(' ')'.
        EXPECT_EQ(mail->text(), "AeB(x)@C.COM");
        auto* birth = qobject_cast<QLineEdit*>(form->control("dbdNascimento"));
        birth->setFocus();
        birth->setCursorPosition(0);
        // 31022005 is 31 February 2005, a date that does not exist.
        QTest::keyClicks(birth, "31022005");
        // An impossible date stops the save with the focus on it.
        shell.prompts.expectError(EnablementLifecycle::kInvalidDate);
        EXPECT_FALSE(form->save());
        EXPECT_EQ(form->focusWidget(), birth);
        // Selecting all makes the new digits replace the refused date instead of adding to it.
        birth->selectAll();
        QTest::keyClicks(birth, "01022005");
        RecordSet& a = *jx.cdsSolicitacao_Contab_End;
        // The CEP is set on the address record set directly, not through a control of the form.
        a.setValue("CEP", "70000123");
        shoot(form, "habilitacao");
        shell.commands().runUpdateRules();
        QAction* save = shell.commands().action("actSolicitacaoContab_Salvar");
        EXPECT_TRUE(save->isEnabled());
        save->trigger();
        // If the save did not close the form, the prompts shown explain why, and done(Rejected)
        // ends the modal loop so newEnablement returns instead of hanging.
        if (form->isVisible()) {
            ADD_FAILURE() << "the form did not close: " << shell.prompts.shown().join('\n').toStdString();
            form->QDialog::done(QDialog::Rejected);
        }
    });
    shell.enablements().newEnablement();
    EXPECT_TRUE(seen);
    shell.expectPromptsMet();
    // The row must hold the CNPJ's digits with TIPO_IDENTIFICACAO 3, where typeEnablement's CPF
    // holders use 4; the birth date typed as 01022005 is stored as 2005-02-01, and the mail as it
    // was rewritten while typed.
    EXPECT_EQ(shell.count("SELECT count(*) FROM SOLICITACAO_CONTAB WHERE IDENTIFICACAO = '11222333000181' AND "
                          "TIPO_IDENTIFICACAO = 3 AND STATUS = 'I' AND DATANACRESP = '2005-02-01' AND "
                          "EMAIL_RESPONSAVEL = 'AeB(x)@C.COM'"),
        1);
    // No transaction is left open after the save.
    EXPECT_FALSE(jx.database().inTransaction());

    // Esc on a changed enablement asks, and Sim leaves the table as it was.
    QTimer::singleShot(0, [&] {
        auto* form = waitForModal<TFrmHabContabilista>();
        if (!form)
            return;
        auto* crc = qobject_cast<QLineEdit*>(form->control("dbCRC"));
        crc->setFocus();
        crc->selectAll();
        QTest::keyClicks(crc, "999");
        // The cancel question is answered yes ("Sim"), so the change to CRC is thrown away.
        shell.prompts.expectYesNo(RequestLifecycle::kCancelQuestion, true);
        // Cancelar (Esc) is enabled by the idle rules for the window in front, which may not
        // have run since the form came up.
        shell.commands().runUpdateRules();
        QTest::keyClick(crc, Qt::Key_Escape);
    });
    // editEnablement opens the enablement the record set stands on, in the same modal way as
    // newEnablement.
    shell.enablements().editEnablement();
    shell.expectPromptsMet();
    // Nothing was written: no row has CRC 999 and the table still holds the two enablements from
    // before.
    EXPECT_EQ(shell.count("SELECT count(*) FROM SOLICITACAO_CONTAB WHERE CRC = '999'"), 0);
    EXPECT_EQ(shell.count("SELECT count(*) FROM SOLICITACAO_CONTAB"), 2);
    EXPECT_FALSE(jx.database().inTransaction());
}

TEST(EnablementWindows, VerifySaysThereIsNoneOrJumpsToTheItemsControl)
{
    Shell shell;
    shell.saveComplete("52998224725");
    shell.saveComplete("11144477735");
    shell.saveComplete("39053344705");
    TdtmJX& jx = shell.jx();
    // The second saved enablement is made current, then put into edit, before the form is built on
    // it.
    ASSERT_TRUE(shell.e().locate("IDENTIFICACAO", "11144477735"));
    shell.enablements().lifecycle().beginEdit();
    // The form is built directly instead of opened modally, so verify can be called on it and its
    // focus checked without a timer.
    TFrmHabContabilista form(shell.commands(), jx, shell.enablements().lifecycle(), shell.prompts);
    activate(&form);
    // A birth date still being typed counts: the verification takes it first.
    shell.e().setValue("DATANACRESP", QVariant());
    auto* birth = qobject_cast<QLineEdit*>(form.control("dbdNascimento"));
    birth->setFocus();
    birth->selectAll();
    QTest::keyClicks(birth, "01021970");
    // With every rule met, verify shows only the information that nothing is pending.
    shell.prompts.expectInformation(PendingCommands::kNoPendingEnablement);
    shell.pending().verify(form);
    shell.expectPromptsMet();
    // Only the first ten characters are compared, so a time part stored with the date does not
    // matter.
    EXPECT_EQ(shell.e().value("DATANACRESP").toString().left(10), "1970-02-01");

    // Three faults are made, one on each record set: the CRC is emptied, the phone shortened and
    // the bairro cleared.
    shell.e().setValue("CRC", QVariant());
    jx.cdsSolicitacao_Contab_Com->setValue("TELEFONE", "123");
    jx.cdsSolicitacao_Contab_End->setValue("BAIRRO", QVariant());
    // Each case gives the text of a pending item to pick, the control that must get the focus and
    // whether the pick is made by Enter; the bairro lives behind the address button, so the focus
    // goes to that button.
    const struct {
        const char* text;
        const char* control;
        bool byEnter;
    } cases[] = { { "CRC deve", "dbCRC", false }, { "Telefone", "dbTelefone", true },
        { "Bairro", "btn_actSolicitacaoContab_Endereco", false } };
    for (const auto& c : cases) {
        Chooser chooser { QString::fromUtf8(c.text), c.byEnter, false, {} };
        chooser.arm(jx);
        shell.pending().verify(form);
        EXPECT_TRUE(chooser.listed);
        // Every control name the pending list offered must be a real child of the form.
        for (const QString& control : chooser.controls)
            EXPECT_NE(form.findChild<QWidget*>(control), nullptr) << control.toStdString();
        // Asserted rather than expected, so a null focus widget stops the test before objectName
        // would be called on it.
        ASSERT_NE(form.focusWidget(), nullptr);
        EXPECT_EQ(form.focusWidget()->objectName(), QLatin1String(c.control)) << c.text;
    }
    // The record has changed, so closing the form asks the cancel question, answered yes here.
    shell.prompts.expectYesNo(RequestLifecycle::kCancelQuestion, true);
    form.done(QDialog::Rejected);
    shell.expectPromptsMet();
}

TEST(EnablementWindows, ThreeErrorsAndOneWarningShowTheirTotalsAndIcons)
{
    Shell shell;
    TdtmJX& jx = shell.jx();
    Verification verification(jx);
    // The pending rows are cleared first, so only the four added below are counted.
    jx.cdsPendecias->clearRows();
    verification.AdicionarPendencia("E", "Dados Iniciais", "um");
    verification.AdicionarPendencia("A", "Dados Iniciais", "dois");
    verification.AdicionarPendencia("E", "Sócios", "três");
    verification.AdicionarPendencia("E", "Responsáveis", "quatro");
    // Rows of kind "E" count as errors: three of the four, the "A" row being the one warning.
    EXPECT_EQ(verification.errorCount(), 3);
    TFrmVerificarPendencias list(shell.commands(), jx, false);
    activate(&list);
    EXPECT_EQ(list.findChild<QLabel*>("lblErros")->text(), "3");
    EXPECT_EQ(list.findChild<QLabel*>("lblAvisos")->text(), "1");
    EXPECT_EQ(list.findChild<QLabel*>("lblLinha1")->text(),
        "Os ERROS impedem a gravação da Habilitação para entrega à ZKF, enquanto os");
    EXPECT_EQ(list.property("helpTopic").toInt(), 27);
    // The first column is 23 pixels wide, room for the kind's icon.
    EXPECT_EQ(list.grid()->horizontalHeader()->sectionSize(0), 23);
    // Each row's icon at the cell's left edge, one pixel down: red on errors, yellow on the warning.
    const QImage shot = list.grid()->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) {
        const QRect cell = list.grid()->visualRect(list.grid()->model()->index(row, 0));
        if (row == 1) {
            // The warning's triangle is sampled 5 pixels in and 14 down (1 of margin plus 13 into
            // the icon); red and green both above 150 make yellow.
            const QRgb triangle = shot.pixel(cell.left() + 5, cell.top() + 1 + 13);
            EXPECT_GT(qRed(triangle), 150);
            EXPECT_GT(qGreen(triangle), 150);
        } else {
            // Each error's diamond is sampled 3 pixels in and 9 down; red above 150 with green
            // below 100 makes red.
            const QRgb diamond = shot.pixel(cell.left() + 3, cell.top() + 1 + 8);
            EXPECT_GT(qRed(diamond), 150) << row;
            EXPECT_LT(qGreen(diamond), 100) << row;
        }
    }
    shoot(&list, "pendencias-habilitacao");
    // Without a form to go to, choosing an item keeps the list open.
    QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {},
        list.grid()->visualRect(list.grid()->model()->index(2, 1)).center());
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(list.chosenControl().isEmpty());
}

TEST(SearchWindow, PartialSearchThroughTheDialogPutsTheMatchesFirst)
{
    Shell shell;
    shell.commands().runUpdateRules();
    // With no enablement saved, the search command is disabled.
    EXPECT_FALSE(shell.commands().action("actSolicitacaoContab_Pesquisar")->isEnabled()); // nothing to search
    for (const char* cpf : { "52998224725", "11144477735", "39053344705" })
        shell.saveComplete(cpf);
    TdtmJX& jx = shell.jx();
    ASSERT_TRUE(shell.e().locate("IDENTIFICACAO", "11144477735"));
    shell.enablements().lifecycle().beginEdit();
    // Only the second enablement gets CRC 777, so a partial search for "77" matches it alone; the
    // others keep 123.
    shell.e().setValue("CRC", "777");
    ASSERT_TRUE(shell.enablements().lifecycle().save("01/02/1970").saved);
    TFrmbrsContabilista browser(shell.commands(), jx, TFrmBrowser::Mode::Maintenance);
    activate(&browser);
    shell.commands().runUpdateRules();
    QAction* search = shell.commands().action("actSolicitacaoContab_Pesquisar");
    ASSERT_TRUE(search->isEnabled());
    QStringList forms;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = waitForModal<TscrUntPesquisa>();
        if (!dialog)
            return;
        // The field list offers five columns, the same ones the browser sorts by.
        EXPECT_EQ(dialog->fieldList()->count(), 5);
        dialog->fieldList()->setCurrentIndex(dialog->fieldList()->findText("CRC"));
        for (QAbstractButton* b : dialog->forms()->buttons())
            if (!b->isHidden())
                forms << b->text();
        // Parcial is checked when the dialog opens, so typing "77" alone makes a partial search.
        EXPECT_EQ(dialog->forms()->checkedId(), 1); // Parcial
        // An empty value is refused; the dialog stays.
        shell.prompts.expectInformation(Search::kEmptyValue);
        QTest::keyClick(dialog->valueEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        dialog->valueEdit()->setFocus();
        QTest::keyClicks(dialog->valueEdit(), "77");
        shoot(dialog, "pesquisa");
        // Return with a value searches and closes the dialog, letting trigger return.
        QTest::keyClick(dialog->valueEdit(), Qt::Key_Return);
        closed = !dialog->isVisible();
        if (!closed)
            dialog->reject();
    });
    search->trigger();
    EXPECT_TRUE(closed);
    EXPECT_EQ(forms, QStringList({ "Exata", "Parcial", "Iniciada com" }));
    // The match is sorted to the first row of the grid and becomes the current record.
    EXPECT_EQ(browser.grid()->model()->index(0, 0).data().toString(), "111.444.777-35");
    EXPECT_EQ(shell.e().text("IDENTIFICACAO"), "11144477735");
    // The details follow the browser again.
    shell.e().moveTo(2);
    EXPECT_EQ(jx.cdsSolicitacao_Contab_End->value("ID_ENDERECO"), shell.e().value("ID_ENDERECO"));
    // Esc: the dialog goes, the browser keeps its row and order.
    const QString current = shell.e().text("IDENTIFICACAO");
    bool escaped = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = waitForModal<TscrUntPesquisa>();
        if (!dialog)
            return;
        QTest::keyClicks(dialog->valueEdit(), "52");
        QTest::keyClick(dialog->valueEdit(), Qt::Key_Escape);
        escaped = !dialog->isVisible();
        if (!escaped)
            dialog->reject();
    });
    search->trigger();
    EXPECT_TRUE(escaped);
    EXPECT_EQ(shell.e().text("IDENTIFICACAO"), current);
    // The Esc leaves the current record as it was and the match still first in the grid.
    EXPECT_EQ(browser.grid()->model()->index(0, 0).data().toString(), "111.444.777-35");
    shell.expectPromptsMet();
}

// The search marks and re-sorts every row: the grid paints once at the end, and paints again
// after a search that found nothing or was refused.
TEST(SearchWindow, TheGridIsNotPaintedWhileTheSearchMarksAndSorts)
{
    Shell shell;
    // All three enablements are saved with CRC 123, so the search for "123" below marks every row.
    for (const char* cpf : { "52998224725", "11144477735", "39053344705" })
        shell.saveComplete(cpf);
    TFrmbrsContabilista browser(shell.commands(), shell.jx(), TFrmBrowser::Mode::Maintenance);
    activate(&browser);
    QTableView* grid = browser.grid();
    QList<bool> paintingDuringSearch;
    // Records whether the grid may paint each time the record set reports changed values or a
    // reset, which is when the grid would repaint.
    auto watch = [&] { paintingDuringSearch << grid->updatesEnabled(); };
    QObject::connect(&shell.e(), &RecordSet::valuesChanged, grid, watch);
    QObject::connect(&shell.e(), &RecordSet::dataReset, grid, watch);
    // The dialog is built directly on the grid and the record set, with the table and its key
    // field named for the search.
    TscrUntPesquisa search(shell.jx(), grid, shell.e(), QStringLiteral("SOLICITACAO_CONTAB"),
        QStringLiteral("ID_SOLICITACAO_CONTABILISTA"));
    activate(&search);
    search.fieldList()->setCurrentIndex(search.fieldList()->findText("CRC"));
    shell.prompts.expectInformation(Search::kEmptyValue);
    // An empty value is refused, and the grid must still be allowed to paint after the refusal.
    EXPECT_FALSE(search.confirm());
    EXPECT_TRUE(grid->updatesEnabled());
    search.valueEdit()->setText("123");
    EXPECT_TRUE(search.confirm());
    // At least one change was reported during the search, and none of them while painting was
    // enabled.
    EXPECT_FALSE(paintingDuringSearch.isEmpty());
    EXPECT_FALSE(paintingDuringSearch.contains(true));
    // Painting is turned back on once the search ends.
    EXPECT_TRUE(grid->updatesEnabled());
    shell.expectPromptsMet();
}
