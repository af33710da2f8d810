/*
 * Registers the backup and restore commands, plus the page commands of the backup window, and
 * opens that window modally. The page commands act on whichever TscruntBackup window is active and
 * do nothing otherwise. Update rules enable each page command only on its pages, and running them
 * again around the modal window keeps command states in step with it.
 */
#include "BackupWindows.h"

#include "Commands.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <functional>

namespace jx::gui {

BackupWindows::BackupWindows(
    Commands& commands, TdtmJX& jx, UserPrompts& prompts, const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_commands(commands)
    , m_jx(jx)
    , m_prompts(prompts)
    , m_programFolder(programFolder)
{
    // Each handler is registered with this object as its context.
    auto on = [this](const char* name, auto slot) { m_commands.on(name, this, slot); };
    on("actBackp", [this] { openWindow(TscruntBackup::Mode::Backup); });
    on("actRestauracao", [this] { openWindow(TscruntBackup::Mode::Restore); });
    // The page commands act on the window in front.
    auto onWindow = [&on](const char* name, void (TscruntBackup::*command)()) {
        on(name, [command] {
            if (auto* window = qobject_cast<TscruntBackup*>(Commands::activeWindow()))
                (window->*command)();
        });
    };
    onWindow("actBackpSelecionaCaminho", &TscruntBackup::changeFolder);
    onWindow("actBackpTipo", &TscruntBackup::continueFromType);
    onWindow("actBackupContHabContabilista", &TscruntBackup::continueFromList);
    onWindow("actBackupVoltar", &TscruntBackup::back);
    onWindow("actBackpIniciar", &TscruntBackup::start);
    m_commands.alwaysAvailable({ "actBackp", "actRestauracao" });
    // Each command only on its pages: Continuar of the type page and of a list share Ctrl+C.
    auto onPage = [](std::function<bool(const QString& page)> wanted) {
        return [wanted] {
            auto* window = qobject_cast<TscruntBackup*>(Commands::activeWindow());
            return window && wanted(window->currentPage()->objectName());
        };
    };
    const auto typePage = [](const QString& page) { return page == QLatin1String("tbsEscolheTipo"); };
    m_commands.setUpdateRule(QStringLiteral("actBackpSelecionaCaminho"), onPage(typePage));
    m_commands.setUpdateRule(QStringLiteral("actBackpTipo"), onPage(typePage));
    m_commands.setUpdateRule(
        QStringLiteral("actBackupVoltar"), onPage([typePage](const QString& page) { return !typePage(page); }));
    m_commands.setUpdateRule(QStringLiteral("actBackpIniciar"),
        onPage([](const QString& page) { return page == QLatin1String("tbsConfirmacao"); }));
    // Continuar on a list depends on the list having rows, not on the page.
    m_commands.setUpdateRule(QStringLiteral("actBackupContHabContabilista"), [] {
        auto* window = qobject_cast<TscruntBackup*>(Commands::activeWindow());
        return window && window->listHasRows();
    });
    m_commands.runUpdateRules();
}

void BackupWindows::openWindow(TscruntBackup::Mode mode)
{
    // The window is built on the stack and parented to the active window. exec blocks until it
    // closes, and the window is destroyed when this method returns.
    TscruntBackup window(m_commands, m_jx, m_prompts, m_programFolder, mode, QApplication::activeWindow());
    if (endProgram)
        window.endProgram = endProgram;
    // The zero-delay timer fires once exec's event loop runs, so onShown gets the window after it
    // is shown.
    if (onShown)
        QTimer::singleShot(0, &window, [this, &window] { onShown(window); });
    // The update rules run once with the window open and again after it closes, so commands follow
    // its state.
    m_commands.runUpdateRules();
    window.exec();
    m_commands.runUpdateRules();
}

} // namespace jx::gui
