#include "MenuBar.h"

#include "app/App.h"

#include "Localisation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTextEdit>

#include <initializer_list>

namespace brindlex {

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
            QStyleOptionMenuItem plain(*item);
            plain.text.clear();
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

enum class Kind {
    Command, // bound to the App handler of its name
    Submenu, // parent of a submenu
    Separator,
    Application, // program-level command (about, notice, update check)
    Preferences,
    Quit,
    Editing, // standard editing command on the focused text field
};

struct ItemEntry
{
    const char* name;
    Kind kind;
    QString (*caption)(); // none for separators and the quit item
    const char* shortcut = "";
    const char* parent = nullptr; // submenu parent of a family member
    qint64 index = -1; // member of a numbered family when >= 0
    bool checkable = false;
};

QString quitCaption()
{
    return QStringLiteral("E&xit");
}

// Performs a standard editing command on the text field that has the focus.
void performEdit(const QString& command)
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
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

QAction* makeItem(QMenu* menu, const ItemEntry& entry)
{
    auto* item = new QAction(menu);
    item->setObjectName(QString::fromLatin1(entry.name));
    item->setProperty(kItemAutoEnableProperty, entry.kind == Kind::Editing || entry.kind == Kind::Quit);
    if (entry.index >= 0)
        item->setProperty(kItemIndexProperty, entry.index);
    item->setMenuRole(QAction::NoRole);
    switch (entry.kind) {
    case Kind::Separator:
        item->setSeparator(true);
        item->setText(QStringLiteral("-"));
        break;
    case Kind::Quit:
        item->setText(quitCaption());
        item->setMenuRole(QAction::QuitRole);
        break;
    case Kind::Application:
        item->setMenuRole(qstrcmp(entry.name, "AppleAPropos") == 0 ? QAction::AboutRole
                                                                      : QAction::ApplicationSpecificRole);
        break;
    case Kind::Preferences:
        item->setMenuRole(QAction::PreferencesRole);
        break;
    default:
        break;
    }
    if (entry.caption)
        item->setText(entry.caption());
    item->setCheckable(entry.checkable);
    item->setVisible(true);
    if (*entry.shortcut) {
        item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        // The editing keys belong to the focused text field, which handles them
        // itself; the menu only shows them. This also leaves Ctrl+A, which the
        // Edit and Options menus both show, to the Options item when no field
        // has the focus.
        if (entry.kind == Kind::Editing)
            item->setShortcutContext(Qt::WidgetShortcut);
    }
    if (entry.kind == Kind::Editing) {
        const QString command = item->objectName();
        QObject::connect(item, &QAction::triggered, item, [command] { performEdit(command); });
    }
    return item;
}

QMenu* addMenuTitle(QMenuBar* bar, const char* name, QString (*caption)(), bool autoEnable)
{
    auto* menu = new QMenu(caption(), bar);
    menu->setObjectName(QString::fromLatin1(name));
    QAction* title = menu->menuAction();
    title->setObjectName(menu->objectName());
    title->setProperty(kItemAutoEnableProperty, autoEnable);
    title->setMenuRole(QAction::NoRole);
    title->setVisible(true);
    bar->addAction(title);
    return menu;
}

void buildItems(const Menu1* bar, QMenu* menu, std::initializer_list<ItemEntry> entries)
{
    for (const ItemEntry& entry : entries) {
        QMenu* target = menu;
        if (entry.parent) {
            target = bar->menuNamed(QString::fromLatin1(entry.parent));
            if (!target)
                continue;
        }
        if (entry.kind == Kind::Submenu) {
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

} // namespace

Menu1::Menu1(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("Menu1"));
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();

    auto* style = new PlainSeparatorStyle;
    style->setParent(this);
    for (QMenu* menu : findChildren<QMenu*>())
        menu->setStyle(style);
}

void Menu1::Untitled0()
{
    using namespace Localisation;
    QMenu* menu = addMenuTitle(this, "FichMenu", &Menu_Fichier, false);
    buildItems(this, menu,
        {
            { "FichierNouvellePartie", Kind::Command, &Menu_FichierNouvellePartie, "Ctrl+N" },
            { "FichierChargerJeu", Kind::Submenu, &Menu_FichierChargerJeu },
            { "FichSmJeu", Kind::Command, &Txt_Attente, "", "FichierChargerJeu", 0, true },
            { "FichierChargerAutreJeu", Kind::Command, &Menu_FichierChargerAutreJeu, "Ctrl+O" },
            { "FichierChoixGrp", Kind::Command, &Menu_FichierChoixGrp, "Ctrl+J" },
            { "UntitledSeparator5", Kind::Separator, nullptr },
            { "FichierTeleChargerJeu", Kind::Command, &Menu_FichierTeleChargerJeu },
            { "FichierImportJeuCour", Kind::Command, &Menu_FichierImportJeuCour },
            { "FichierLanceBdxCrt", Kind::Command, &Menu_FichLaBdxCrt },
            { "UntitledSeparator", Kind::Separator, nullptr },
            { "FichierQuitter", Kind::Quit, nullptr },
        });
}

void Menu1::Untitled1()
{
    using namespace Localisation;
    QMenu* menu = addMenuTitle(this, "EditMenu", &Menu_Edit, true);
    buildItems(this, menu,
        {
            { "EditUndo", Kind::Editing, &Menu_EditUndo, "Ctrl+Z" },
            { "UntitledSeparator2", Kind::Separator, nullptr },
            { "EditCut", Kind::Editing, &Menu_EditCut, "Ctrl+X" },
            { "EditCopy", Kind::Editing, &Menu_EditCopy, "Ctrl+C" },
            { "EditPaste", Kind::Editing, &Menu_EditPaste, "Ctrl+V" },
            { "EditClear", Kind::Editing, &Menu_EditClear },
            { "EditSelectAll", Kind::Editing, &Menu_EditSelectAll, "Ctrl+A" },
            { "UntitledSeparator1", Kind::Separator, nullptr },
            { "AppleAPropos", Kind::Application, &Menu_AppleApropos1 },
            { "AppleAPropJeu", Kind::Application, &Apropos2_Title, "Ctrl+I" },
            { "AppleVMaJ", Kind::Application, &Menu_AppleVMaJ },
            { "UntitledSeparator0", Kind::Separator, nullptr },
            { "ApplePrefs", Kind::Preferences, &Menu_Preferences },
        });
}

void Menu1::Untitled2()
{
    using namespace Localisation;
    QMenu* menu = addMenuTitle(this, "OptionsMenu", &Menu_Options, false);
    buildItems(this, menu,
        {
            { "OptionsPause", Kind::Command, &Menu_OptionsPause, "Ctrl+P", nullptr, -1, true },
            { "OptionsVoirTouches", Kind::Command, &Menu_OptionsVoirTouches, "Ctrl+K", nullptr, -1, true },
            { "OptionsAnimations", Kind::Command, &Menu_OptionsAnimations, "Ctrl+A", nullptr, -1, true },
            { "OptionsSon", Kind::Command, &Menu_OptionsSon, "Ctrl+S", nullptr, -1, true },
            { "UntitledSeparator1", Kind::Separator, nullptr },
            { "OptionsNbCartes", Kind::Submenu, &Menu_OptionsDistribuer },
            { "OptSmNbC", Kind::Command, &Menu_12Cartes, "", "OptionsNbCartes", 0, true },
            { "OptSmNbC", Kind::Command, &Menu_16Cartes, "", "OptionsNbCartes", 1, true },
            { "OptSmNbC", Kind::Command, &Menu_24Cartes, "", "OptionsNbCartes", 2, true },
            { "OptSmNbC", Kind::Command, &Menu_32Cartes, "", "OptionsNbCartes", 3, true },
            { "UntitledSeparator0", Kind::Separator, nullptr },
            { "FenetreControle", Kind::Command, &Menu_OptionsControle, "Ctrl+1", nullptr, -1, true },
            { "FenetreScores", Kind::Command, &Menu_OptionsScores, "Ctrl+2", nullptr, -1, true },
        });
}

void Menu1::Untitled3()
{
    using namespace Localisation;
    QMenu* menu = addMenuTitle(this, "AideMenu", &Menu_Aide, true);
    buildItems(this, menu,
        {
            { "AideAide", Kind::Command, &Menu_AideAide, "Ctrl+?" },
            { "AidePerso", Kind::Command, &Menu_AidePerso },
            { "AideVerrPref", Kind::Command, &Menu_AideVerrPref },
        });
}

QMenu* Menu1::menuNamed(const QString& name) const
{
    QMenu* found = nullptr;
    forEachMenuItem(this, [&](QAction* item) {
        if (!found && item->menu() && item->objectName() == name)
            found = item->menu();
    });
    return found;
}

Menu1* menu1()
{
    App* application = app();
    return application ? application->MenuBar() : nullptr;
}

namespace {

void visitMenu(const QList<QAction*>& items, const std::function<void(QAction*)>& visit)
{
    for (QAction* item : items) {
        visit(item);
        if (QMenu* submenu = item->menu())
            visitMenu(submenu->actions(), visit);
    }
}

} // namespace

void forEachMenuItem(const QMenuBar* bar, const std::function<void(QAction*)>& visit)
{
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

} // namespace brindlex
