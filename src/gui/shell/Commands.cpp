/*
 * Builds one QAction per command-table entry, owned by this object and looked up by its object
 * name, with caption, tips, shortcut, style picture and starting enabled state taken from the
 * entry. The generic commands act on whatever activeWindow() reports when they fire, while help
 * and about go through callbacks the owner sets. An application-wide event filter lets an open
 * pop-up take a plain Esc before any shortcut does. A repeating 200 ms timer reapplies the enable
 * rules registered by name. The free functions make buttons and menu entries that drive these same
 * actions, so every control shares one enabled state.
 */
#include "Commands.h"

#include "CommandTable.h"
#include "StandardIcons.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace jx::gui {

namespace {

// The first matching test wins, in the order name, hint, caption, category: a command whose hint
// is "Excluir" gets the trash picture whatever its category, and a Backup command whose caption
// contains "Salvar" is caught by the caption test before the category one. Anything unmatched gets
// the new-folder picture.
QStyle::StandardPixmap pictureFor(const CommandDef& def)
{
    const QString name = QLatin1String(def.name);
    const QString hint = QString::fromUtf8(def.hint);
    if (name == QLatin1String("actAjuda"))
        return QStyle::SP_DialogHelpButton;
    if (name == QLatin1String("actSobre"))
        return QStyle::SP_MessageBoxInformation;
    if (name == QLatin1String("actSairPrincipal"))
        return QStyle::SP_DialogCloseButton;
    if (hint == QLatin1String("Inserir"))
        return QStyle::SP_FileIcon;
    if (hint == QLatin1String("Editar"))
        return QStyle::SP_FileDialogDetailedView;
    if (hint == QLatin1String("Excluir"))
        return QStyle::SP_TrashIcon;
    if (hint == QLatin1String("Pesquisar"))
        return QStyle::SP_FileDialogContentsView;
    if (QString::fromUtf8(def.caption).contains(QLatin1String("Salvar")) || hint == QLatin1String("OK"))
        return QStyle::SP_DialogSaveButton;
    if (QString::fromUtf8(def.caption).contains(QLatin1String("Cancelar")))
        return QStyle::SP_DialogCancelButton;
    if (QString::fromUtf8(def.caption).contains(QLatin1String("Fechar")))
        return QStyle::SP_DialogCloseButton;
    const QString category = QString::fromUtf8(def.category);
    if (category == QLatin1String("Entregas"))
        return name == QLatin1String("actEntrega_Disquete") ? QStyle::SP_DriveFDIcon : QStyle::SP_DriveNetIcon;
    if (category == QLatin1String("Backup"))
        return QStyle::SP_DialogSaveButton;
    if (category == QLatin1String("Restauracao"))
        return QStyle::SP_BrowserReload;
    if (category == QLatin1String("Protocolo"))
        return QStyle::SP_FileDialogInfoView;
    if (category == QLatin1String("Solicitacao_Contab"))
        return QStyle::SP_DirHomeIcon;
    return QStyle::SP_FileDialogNewFolder;
}

// An open pop-up (a combo's list, a completer, a menu) takes its own Esc: without this the
// window's Esc command (Cancelar/Fechar) would run first and close or question the window.
class PopupKeysFirst : public QObject {
public:
    using QObject::QObject;

protected:
    // ShortcutOverride reaches the filter before Qt matches shortcuts; accepting it and returning
    // true sends the key on as an ordinary key press to the pop-up. Esc with any modifier, or Esc
    // with no pop-up open, is left to the shortcut system.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                key->accept(); // delivered as a key press to the pop-up, not as a shortcut
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Commands::Commands(QObject* parent)
    : QObject(parent)
{
    for (const CommandDef& def : commandTable()) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(def.name));
        action->setText(QString::fromUtf8(def.caption));
        action->setToolTip(QString::fromUtf8(def.hint));
        action->setStatusTip(QString::fromUtf8(def.hint));
        action->setProperty("category", QString::fromUtf8(def.category));
        // An empty shortcut text, whose first character is the terminator, leaves the action
        // without a key.
        if (*def.shortcut)
            action->setShortcut(QKeySequence(QLatin1String(def.shortcut)));
        // Style pictures need a QApplication; under a plain QCoreApplication the actions are made
        // without icons.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            action->setIcon(standardIcon(pictureFor(def)));
        // This is only the starting state: a rule set for the name replaces it at the next timer
        // tick.
        action->setEnabled(def.built);
        // A repeated name replaces the earlier entry in the lookup, though both actions stay
        // children of this object.
        m_actions.insert(action->objectName(), action);
    }

    // Generic commands: they act on whatever window is active when they run.
    connect(action("actSalvarPadrao"), &QAction::triggered, this, [] {
        // On a window that is not a dialog, Salvar does nothing, whereas Cancelar below closes it.
        if (auto* dialog = qobject_cast<QDialog*>(activeWindow()))
            dialog->done(QDialog::Accepted);
    });
    connect(action("actCancelarPadrao"), &QAction::triggered, this, [] {
        if (auto* dialog = qobject_cast<QDialog*>(activeWindow()))
            dialog->done(QDialog::Rejected);
        else if (QWidget* window = activeWindow())
            window->close();
    });
    // Sair also closes whatever activeWindow() returns, so with a modal dialog open it closes that
    // dialog rather than the main window.
    for (const char* name : { "actFecharPadrao", "actSairPrincipal" }) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, [] {
            if (QWidget* window = activeWindow())
                window->close();
        });
    }
    connect(action("actAjuda"), &QAction::triggered, this, [this] {
        // Does nothing until the shell sets showHelp; with no active window the topic is 0.
        if (showHelp)
            showHelp(helpTopicOf(activeWindow()));
    });
    connect(action("actSobre"), &QAction::triggered, this, [this] {
        if (showAbout)
            showAbout();
    });

    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        qApp->installEventFilter(new PopupKeysFirst(this));

    // The timer repeats and starts at once; its ticks come from the event loop, so rules are
    // reapplied only while that loop runs.
    auto* idle = new QTimer(this);
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, &Commands::runUpdateRules);
    idle->start();
}

QAction* Commands::action(const QString& name) const
{
    return m_actions.value(name);
}

void Commands::setUpdateRule(const QString& name, std::function<bool()> rule)
{
    // A second rule for the same name replaces the first.
    m_rules.insert(name, std::move(rule));
}

void Commands::alwaysAvailable(std::initializer_list<const char*> names)
{
    // From the next tick on, a rule that always returns true overrides an entry that was made
    // disabled.
    for (const char* name : names)
        setUpdateRule(QLatin1String(name), [] { return true; });
}

void Commands::runUpdateRules()
{
    // Rules whose name has no action are skipped; every rule runs on each tick, about five times a
    // second.
    for (auto it = m_rules.cbegin(); it != m_rules.cend(); ++it) {
        if (QAction* a = action(it.key()))
            a->setEnabled(it.value()());
    }
}

QWidget* Commands::activeWindow()
{
    // The top modal widget wins, so generic commands reach the dialog that blocks input; with
    // none, the active window, which may be null.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QToolButton* makeCommandButton(QWidget* parent, Commands& commands, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btn_") + name);
    // The button takes its text, picture, tip and enabled state from the action and triggers it
    // when clicked.
    button->setDefaultAction(commands.action(name));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QAction* makeMenuEntry(QWidget* owner, Commands& commands, const QString& name)
{
    // name must be a known command, because the result is used without a check.
    QAction* command = commands.action(name);
    // Icon, text and tips are copied once, so later changes to them do not reach the entry; only
    // the enabled state is kept in step, by the connection below.
    auto* entry = new QAction(command->icon(), command->text(), owner);
    entry->setObjectName(QStringLiteral("mnu_") + name);
    entry->setToolTip(command->toolTip());
    entry->setStatusTip(command->statusTip());
    entry->setEnabled(command->isEnabled());
    QObject::connect(command, &QAction::changed, entry, [command, entry] { entry->setEnabled(command->isEnabled()); });
    // Triggering the command itself runs every slot connected to its triggered signal, the generic
    // handlers and those added with on() included.
    QObject::connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    return entry;
}

int helpTopicOf(const QWidget* window)
{
    // Both a null window and a window without the property give 0.
    return window ? window->property("helpTopic").toInt() : 0;
}

} // namespace jx::gui
