/*
 * Builds menu bars from tables of entries and finds their items again by name. Each entry becomes
 * a QAction whose object name and dynamic properties hold its identity, and the lookups walk the
 * bar's tree comparing them. Order matters: a title must be on the bar before entries name it or
 * its submenus as parent, a submenu must come before its members, and usePlainSeparators() reaches
 * only the menus that exist when it is called.
 */
#include "MenuKit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTextEdit>

namespace common {

namespace {

// Separators keep their stored caption "-", which some styles would draw as a
// section title beside the line: menus of the bar draw plain lines.
class PlainSeparatorStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator) {
            // The option is const, so a copy loses its text; the action keeps its "-".
            QStyleOptionMenuItem plain(*item);
            plain.text.clear();
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// While the bar holds the focus, as in its keyboard browsing, no text field
// has it, and the editing items, whose keys belong to the focused widget,
// match through the bar all the same, with nothing to act on: the key
// would be ambiguous with another item of it, or act nowhere. Such a key is
// taken from the shortcuts at its override, and at its press the bar's
// other item that shows it acts, as its only item would.
class EditingKeysOnTheBar final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Qt sends a key first as ShortcutOverride; accepting that keeps it out of shortcut matching
    // and brings it back as a KeyPress, so one key passes here twice. With Ctrl+A shown by an
    // editing item and an Options item, the first pass only claims the key and the second triggers
    // the Options item. When no enabled editing item shows the key, both events go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        auto* bar = qobject_cast<QMenuBar*>(watched);
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || bar == nullptr || !bar->hasFocus())
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence sequence(key->keyCombination());
        bool editing = false;
        QAction* other = nullptr;
        forEachMenuItem(bar, [&](QAction* item) {
            if (item->menu() != nullptr || !item->isEnabled() || !item->isVisible() || item->shortcut() != sequence)
                return;
            // makeItem() gives this context to editing items alone, so it serves as their mark.
            // Among the others the first in menu order wins.
            if (item->shortcutContext() == Qt::WidgetShortcut)
                editing = true;
            else if (other == nullptr)
                other = item;
        });
        if (!editing)
            return QObject::eventFilter(watched, event);
        event->accept();
        // A held key repeats the action only if the action allows it; the override pass never
        // triggers anything.
        if (type == QEvent::KeyPress && other != nullptr && (!key->isAutoRepeat() || other->autoRepeat()))
            other->trigger();
        return true;
    }
};

// Performs a standard editing command on the text field that has the focus.
void performEdit(const QString& command)
{
    // Read at the moment of the command. With no focus, or focus on another kind of widget, every
    // cast below gives null and the command does nothing.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        // A read-only field still allows copying and selecting. EditClear also asks for a
        // selection, because del() without one would remove the character after the cursor.
        const bool editable = !line->isReadOnly();
        if (command == u"EditUndo" && editable)
            line->undo();
        else if (command == u"EditCut" && editable)
            line->cut();
        else if (command == u"EditCopy")
            line->copy();
        else if (command == u"EditPaste" && editable)
            line->paste();
        else if (command == u"EditClear" && editable && line->hasSelectedText())
            line->del();
        else if (command == u"EditSelectAll")
            line->selectAll();
        return;
    }
    // Generic because the two multi-line editors share these method names but no base class that
    // declares them. removeSelectedText() does nothing without a selection, so EditClear needs no
    // test here.
    auto apply = [&command](auto* edit) {
        const bool editable = !edit->isReadOnly();
        if (command == u"EditUndo" && editable)
            edit->undo();
        else if (command == u"EditCut" && editable)
            edit->cut();
        else if (command == u"EditCopy")
            edit->copy();
        else if (command == u"EditPaste" && editable)
            edit->paste();
        else if (command == u"EditClear" && editable)
            edit->textCursor().removeSelectedText();
        else if (command == u"EditSelectAll")
            edit->selectAll();
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        apply(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        apply(plain);
}

// Makes the action for any entry but a submenu, owned by the menu; the caller still has to add it
// to the menu.
QAction* makeItem(QMenu* menu, const MenuItemEntry& entry)
{
    auto* item = new QAction(menu);
    item->setObjectName(QString::fromLatin1(entry.name));
    // Editing and quit items count as automatically enabled whatever their entry says.
    item->setProperty(kItemAutoEnableProperty,
                      entry.autoEnable || entry.kind == MenuItemKind::Editing || entry.kind == MenuItemKind::Quit);
    // Left unset outside a family, so that findMenuItem() can tell "no index" from index 0.
    if (entry.index >= 0)
        item->setProperty(kItemIndexProperty, entry.index);
    // Qt's default role lets macOS move an item according to its caption; only the kinds below opt
    // into a move.
    item->setMenuRole(QAction::NoRole);
    switch (entry.kind) {
    case MenuItemKind::Separator:
        item->setSeparator(true);
        item->setText(QStringLiteral("-"));
        break;
    case MenuItemKind::ApplicationSeparator:
        item->setSeparator(true);
        item->setText(QStringLiteral("-"));
        item->setMenuRole(QAction::ApplicationSpecificRole);
        break;
    case MenuItemKind::Quit:
        item->setText(quitCaption());
        item->setMenuRole(QAction::QuitRole);
        break;
    case MenuItemKind::Application:
        // qstricmp() returns 0 on a match, ignoring case.
        item->setMenuRole(qstricmp(entry.name, "AppleAPropos") == 0 ? QAction::AboutRole
                                                                      : QAction::ApplicationSpecificRole);
        break;
    case MenuItemKind::Preferences:
        item->setMenuRole(QAction::PreferencesRole);
        break;
    default:
        break;
    }
    // Runs after the switch, so a caption given in the entry replaces the "-" or the quit caption
    // set there.
    if (entry.caption)
        item->setText(entry.caption());
    item->setCheckable(entry.checkable);
    item->setVisible(true);
    // Tests the first character: the default "" sets no shortcut. The pointer itself must not be
    // null.
    if (*entry.shortcut) {
        item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        // The editing keys belong to the focused text field, which handles them
        // itself; the menu only shows them. This also leaves Ctrl+A, which the
        // Edit and Options menus both show, to the Options item when no field
        // has the focus.
        if (entry.kind == MenuItemKind::Editing)
            item->setShortcutContext(Qt::WidgetShortcut);
    }
    if (entry.kind == MenuItemKind::Editing) {
        const QString command = item->objectName();
        // The command name is copied into the lambda, and the item as context ends the connection
        // with it.
        QObject::connect(item, &QAction::triggered, item, [command] { performEdit(command); });
    }
    return item;
}

// Visits a parent before its children. Each level walks a list taken beforehand: items that visit
// adds to that level are not seen, and it must not delete items still to come.
void visitMenu(const QList<QAction*>& items, const std::function<void(QAction*)>& visit)
{
    for (QAction* item : items) {
        visit(item);
        if (QMenu* submenu = item->menu())
            visitMenu(submenu->actions(), visit);
    }
}

} // namespace

QString quitCaption()
{
    return QStringLiteral("E&xit");
}

QMenu* addMenuTitle(QMenuBar* bar, const char* name, QString (*caption)(), bool autoEnable)
{
    auto* menu = new QMenu(caption(), bar);
    // The name goes on the title action as well, because menuNamed() compares action names, not
    // menu names.
    menu->setObjectName(QString::fromLatin1(name));
    QAction* title = menu->menuAction();
    title->setObjectName(menu->objectName());
    title->setProperty(kItemAutoEnableProperty, autoEnable);
    title->setMenuRole(QAction::NoRole);
    title->setVisible(true);
    bar->addAction(title);
    return menu;
}

void buildMenuItems(const QMenuBar* bar, QMenu* menu, std::initializer_list<MenuItemEntry> entries)
{
    for (const MenuItemEntry& entry : entries) {
        QMenu* target = menu;
        if (entry.parent) {
            // Searches the bar as built so far; an entry whose parent is not found is dropped
            // without notice.
            target = menuNamed(bar, QString::fromLatin1(entry.parent));
            if (!target)
                continue;
        }
        if (entry.kind == MenuItemKind::Submenu) {
            // The caption is called untested, so a submenu entry must have one. Its shortcut,
            // index and enabling fields are not read.
            auto* submenu = new QMenu(entry.caption(), target);
            submenu->setObjectName(QString::fromLatin1(entry.name));
            QAction* parentItem = submenu->menuAction();
            parentItem->setObjectName(submenu->objectName());
            parentItem->setProperty(kItemAutoEnableProperty, false);
            parentItem->setMenuRole(QAction::NoRole);
            parentItem->setVisible(true);
            target->addAction(parentItem);
            continue;
        }
        target->addAction(makeItem(target, entry));
    }
}

void usePlainSeparators(QMenuBar* bar)
{
    // setStyle() takes no ownership; as a child of the bar, the one style shared by these menus is
    // freed with it.
    auto* style = new PlainSeparatorStyle;
    style->setParent(bar);
    for (QMenu* menu : bar->findChildren<QMenu*>())
        menu->setStyle(style);
}

void keepEditingKeysToTextFields(QMenuBar* bar)
{
    bar->installEventFilter(new EditingKeysOnTheBar(bar));
}

QMenu* menuNamed(const QMenuBar* bar, const QString& name)
{
    // The walk cannot be stopped early, so the test on found keeps the first match in menu order.
    QMenu* found = nullptr;
    forEachMenuItem(bar, [&](QAction* item) {
        if (!found && item->menu() && item->objectName() == name)
            found = item->menu();
    });
    return found;
}

void forEachMenuItem(const QMenuBar* bar, const std::function<void(QAction*)>& visit)
{
    // A null bar has no items, so the lookups built on this return nullptr for it.
    if (bar)
        visitMenu(bar->actions(), visit);
}

QAction* findMenuItem(const QMenuBar* bar, const QString& name, std::optional<qint64> index)
{
    QAction* found = nullptr;
    forEachMenuItem(bar, [&](QAction* item) {
        if (found || item->objectName() != name)
            return;
        if (index) {
            // An unset property would convert to 0 and pass for member 0, hence the validity test.
            // Without a requested index the first item of that name is taken.
            const QVariant itemIndex = item->property(kItemIndexProperty);
            if (!itemIndex.isValid() || itemIndex.toLongLong() != *index)
                return;
        }
        found = item;
    });
    return found;
}

QAction* appendFamilyMember(QMenu* menu, const QString& name, qint64 index, const QString& caption)
{
    // Accepts a null menu, so a failed menuNamed() can be passed straight in.
    if (!menu)
        return nullptr;
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setProperty(kItemIndexProperty, index);
    item->setProperty(kItemAutoEnableProperty, false);
    item->setMenuRole(QAction::NoRole);
    item->setCheckable(true);
    menu->addAction(item);
    return item;
}

} // namespace common
