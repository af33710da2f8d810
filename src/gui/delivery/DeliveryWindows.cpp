/*
 * Wires the delivery and protocol-capture commands to modal windows that are built on demand. The
 * constructor registers a handler and an availability rule for each command name. Each handler
 * builds its window on the stack, runs it and lets it go. When the chooseDrive callback is set, it
 * is passed down to the window so that window can ask for a drive.
 */
#include "DeliveryWindows.h"

#include "Commands.h"
#include "TscrUntCaptura.h"
#include "TscrUntCheckDisquete.h"
#include "TscruntEntrega.h"
#include "delivery/UnregisteredDeliveries.h"

#include <QAction>
#include <QApplication>

namespace jx::gui {

DeliveryWindows::DeliveryWindows(
    Commands& commands, TdtmJX& jx, UserPrompts& prompts, const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_commands(commands)
    , m_jx(jx)
    , m_prompts(prompts)
    , m_programFolder(programFolder)
{
    // Shorthand that registers a slot under a command name, with this object as the receiver.
    auto on = [this](const char* name, auto slot) { m_commands.on(name, this, slot); };
    on("actEntrega_Disquete", [this] { openWizard(DeliveryRun::Mode::Diskette); });
    on("actEntrega_Internet", [this] { openWizard(DeliveryRun::Mode::Transmitter); });
    on("actProtocolo_Capturar", [this] { openCapture(TscrUntCaptura::Mode::Capture); });
    on("actImprimirReciboDisquete", [this] { openCapture(TscrUntCaptura::Mode::Receipt); });
    // Acts only when the delivery wizard is the active window; from any other window the command
    // does nothing.
    on("actEntrega_FazEntrega", [] {
        if (auto* wizard = qobject_cast<TscruntEntrega*>(Commands::activeWindow()))
            wizard->FazerEntrega();
    });
    m_commands.alwaysAvailable(
        { "actEntrega_Disquete", "actEntrega_Internet", "actProtocolo_Capturar", "actImprimirReciboDisquete" });
    // Enabled only while the active window is a wizard that reports it can confirm.
    m_commands.setUpdateRule(QStringLiteral("actEntrega_FazEntrega"), [] {
        auto* wizard = qobject_cast<TscruntEntrega*>(Commands::activeWindow());
        return wizard && wizard->canConfirm();
    });
    m_commands.runUpdateRules();
}

void DeliveryWindows::openWizard(DeliveryRun::Mode mode)
{
    TscruntEntrega wizard(m_commands, m_jx, m_prompts, m_programFolder, mode, QApplication::activeWindow());
    // The lambda holds the wizard by reference, which is valid because the wizard lives until this
    // method returns.
    if (chooseDrive)
        wizard.chooseDrive = [this, &wizard] { return chooseDrive(&wizard, TscrUntCheckDisquete::kCaption); };
    // Rules are rerun before exec so the confirm command reflects the wizard while it is shown,
    // and again after exec so it goes off once the wizard closes.
    m_commands.runUpdateRules();
    wizard.exec();
    m_commands.runUpdateRules();
}

void DeliveryWindows::openCapture(TscrUntCaptura::Mode mode)
{
    TscrUntCaptura capture(m_commands, m_jx, m_prompts, QApplication::activeWindow());
    // The capture window is told where unregistered deliveries are kept, derived from the program
    // folder.
    capture.unregisteredFolder = unregistered::folder(m_programFolder);
    if (chooseDrive)
        capture.chooseDrive = chooseDrive;
    capture.AbrirCaptura(mode);
}

} // namespace jx::gui
