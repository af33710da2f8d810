/*
 * Wires the accountant-enablement commands to a modal browser and an edit form, while
 * EnablementLifecycle does the record work of new, edit and delete. m_browserOpen is true only
 * while the browser opened here is running. New, edit and delete act only while that browser is
 * the active window; save, cancel and address act only while the form is active. The form is
 * opened only after the lifecycle has begun an insert or edit, and if the form cannot be built,
 * that operation is abandoned.
 */
#include "EnablementWindows.h"

#include "Commands.h"
#include "PendingCommands.h"
#include "TFrmCadastroEndereco.h"
#include "TFrmHabContabilista.h"
#include "TFrmbrsContabilista.h"
#include "TscrUntPesquisa.h"
#include "data/TdtmJX.h"
#include "enablements/EnablementLifecycle.h"
#include "verification/Verification.h"

#include <QAction>
#include <QApplication>

namespace jx::gui {

EnablementWindows::EnablementWindows(
    Commands& commands, TdtmJX& jx, UserPrompts& prompts, PendingCommands& pending, QObject* parent)
    : QObject(parent)
    , m_commands(commands)
    , m_jx(jx)
    , m_prompts(prompts)
    , m_pending(pending)
    , m_lifecycle(std::make_unique<EnablementLifecycle>(jx, prompts, Verification::check(jx)))
{
    auto on = [this](const char* name, auto slot) { m_commands.on(name, this, slot); };
    on("actSolicitacaoContab_Abrir", [this] { openBrowser(); });
    // Only from the browser itself: an edit under way must not be replaced.
    auto fromBrowser = [](auto run) {
        return [run] {
            if (qobject_cast<TFrmbrsContabilista*>(Commands::activeWindow()))
                run();
        };
    };
    on("actSolicitacaoContab_Inc", fromBrowser([this] { newEnablement(); }));
    on("actSolicitacaoContab_Alterar", fromBrowser([this] { editEnablement(); }));
    on("actSolicitacaoContab_Excluir", fromBrowser([this] { deleteEnablement(); }));
    on("actSolicitacaoContab_Endereco", [this] { editAddress(); });
    on("actSolicitacaoContab_Pesquisar", [this] {
        if (auto* browser = qobject_cast<TFrmbrsContabilista*>(Commands::activeWindow())) {
            // Searches the enablement set through the grid of the browser that is on top, with
            // that browser as the parent.
            TscrUntPesquisa search(m_jx, browser->grid(), *m_jx.cdsSolicitacao_Contab,
                QStringLiteral("SOLICITACAO_CONTAB"), QStringLiteral("ID_SOLICITACAO_CONTABILISTA"), browser);
            search.exec();
        }
    });
    // The rule checks only for rows; the handler itself ignores windows other than the browser.
    m_commands.setUpdateRule(
        "actSolicitacaoContab_Pesquisar", [this] { return !m_jx.cdsSolicitacao_Contab->isEmpty(); });
    on("actSolicitacaoContab_Salvar", [] {
        if (auto* form = qobject_cast<TFrmHabContabilista*>(Commands::activeWindow()))
            form->save();
    });
    on("actSolicitacaoContab_Cancelar", [] {
        if (auto* form = qobject_cast<TFrmHabContabilista*>(Commands::activeWindow()))
            form->done(QDialog::Rejected);
    });

    auto formOpen = [] { return qobject_cast<TFrmHabContabilista*>(Commands::activeWindow()) != nullptr; };
    // Not while the form or a list stands over the browser: an edit must not be replaced.
    auto browsing = [this] {
        // The flag shows that the browser was opened here, and the cast shows that it is the
        // window on top.
        return m_browserOpen && qobject_cast<TFrmbrsContabilista*>(Commands::activeWindow()) != nullptr;
    };
    m_commands.alwaysAvailable({ "actSolicitacaoContab_Abrir" });
    m_commands.setUpdateRule("actSolicitacaoContab_Inc", browsing);
    // Edit and delete also need a current row.
    for (const char* name : { "actSolicitacaoContab_Alterar", "actSolicitacaoContab_Excluir" })
        m_commands.setUpdateRule(QLatin1String(name),
            [this, browsing] { return browsing() && !m_jx.cdsSolicitacao_Contab->isEmpty(); });
    for (const char* name : { "actSolicitacaoContab_Salvar", "actSolicitacaoContab_Cancelar", "actSolicitacaoContab_Endereco" })
        m_commands.setUpdateRule(QLatin1String(name), formOpen);
    m_commands.runUpdateRules();
}

EnablementWindows::~EnablementWindows() = default;

void EnablementWindows::openBrowser()
{
    // 0 marks enablements, matching the coding used by the receipt chooser.
    m_jx.TipoAtual = 0;
    // The list opens without the sort chosen last time.
    data::RecordSet& enablements = *m_jx.cdsSolicitacao_Contab;
    enablements.clearSort();
    if (!enablements.isOpen())
        m_jx.openSet(enablements);
    TFrmbrsContabilista browser(m_commands, m_jx, TFrmBrowser::Mode::Maintenance, QApplication::activeWindow());
    // Set before the rules run, so the browser's commands are enabled when it appears.
    m_browserOpen = true;
    m_commands.runUpdateRules();
    browser.exec();
    m_browserOpen = false;
}

void EnablementWindows::openForm()
{
    // The edit's transaction is open: if the form cannot even be shown, end it here rather
    // than leave it for the next command to commit.
    std::unique_ptr<TFrmHabContabilista> form;
    try {
        form = std::make_unique<TFrmHabContabilista>(m_commands, m_jx, *m_lifecycle, m_prompts, QApplication::activeWindow());
        // The pending list is shown with kind 0, parented to this form.
        form->showPendingList = [this, window = form.get()] { m_pending.showList(0, window); };
    } catch (...) {
        // Abandons the begun operation, then rethrows so the caller still sees the failure.
        m_lifecycle->abandon();
        throw;
    }
    m_commands.runUpdateRules();
    form->exec();
}

void EnablementWindows::newEnablement()
{
    // The form opens only if beginNew accepts; a refusal leaves nothing begun and no window open.
    if (m_lifecycle->beginNew())
        openForm();
}

void EnablementWindows::editEnablement()
{
    // With no current row there is nothing to edit, and no operation is begun.
    if (m_jx.cdsSolicitacao_Contab->isEmpty())
        return;
    m_lifecycle->beginEdit();
    openForm();
}

void EnablementWindows::deleteEnablement()
{
    // Delete runs straight through the lifecycle, without opening a window.
    m_lifecycle->deleteCurrent();
}

void EnablementWindows::editAddress()
{
    // Edits the address linked by the current enablement's ID_ENDERECO, writing to the enablement
    // address set.
    runAddressForm(m_commands, m_jx, m_prompts, m_lifecycle->addresses(),
        m_jx.cdsSolicitacao_Contab->value("ID_ENDERECO"), *m_jx.cdsSolicitacao_Contab_End);
}

} // namespace jx::gui
