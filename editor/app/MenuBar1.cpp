/*
 * Builds the editor's menu bar from tables, one method for each menu. The constructor runs the
 * three builders in the order File, Edit, Help, then passes the filled bar to two common helpers.
 * In each table a row gives an item's name, its kind, the function that supplies its label and,
 * where there is one, its shortcut. The names link this code to MenuItems.cpp, which finds the
 * items again by those strings. menuBar1() reaches the bar through the application object.
 */
#include "MenuBar1.h"

#include "app/App.h"
#include "app/EditorTexts.h"

#include "ui/MenuKit.h"

#include <QMenu>

namespace bdxcreator {

using Kind = common::MenuItemKind;

MenuBar1::MenuBar1(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    Untitled2();
    // Both helpers receive the whole bar, so they stand after the builders, when the menus and
    // their separators exist.
    common::usePlainSeparators(this);
    common::keepEditingKeysToTextFields(this);
}

void MenuBar1::Untitled0()
{
    using namespace Localisation;
    QMenu* menu = common::addMenuTitle(this, "FichMenu", &Menu_Fichier, true);
    // Labels are passed as function addresses, not as finished texts, so this table fixes no
    // wording. A command's name must stay equal to the string its accessor in MenuItems.cpp looks
    // up. Separators carry no label, and FichierQuitter passes none either: its kind alone marks
    // it out.
    common::buildMenuItems(this, menu,
        {
            { "FichierOuvrFich", Kind::Command, &Menu_FichOuvr, "Ctrl+O" },
            { "FichierSauvFich", Kind::Command, &Menu_FichEnreg, "Ctrl+S" },
            { "UntitledSeparator1", Kind::Separator, nullptr, "", nullptr, -1, false, true },
            { "FichierNouvJeuC", Kind::Command, &Btn_NouvJeuC },
            { "FichierDupliqJeuC", Kind::Command, &Btn_DupliqJeuC },
            { "FichierRenomJeuC", Kind::Command, &Btn_RenomJeuC },
            { "FichierSuppJeuC", Kind::Command, &Btn_SuppJeuC },
            { "UntitledSeparator2", Kind::Separator, nullptr, "", nullptr, -1, false, true },
            { "FichierImpFichText", Kind::Command, &Menu_ImpFichText },
            { "FichierImpDossJeu", Kind::Command, &Menu_ImpDossJeu },
            { "FichierExpDossJeu", Kind::Command, &Menu_ExpDossJeu },
            { "FichierReFormatCtext", Kind::Command, &Menu_ReFormatCtext },
            { "UntitledSeparator3", Kind::Separator, nullptr, "", nullptr, -1, false, true },
            { "FichierRefaireMenuJ", Kind::Command, &Btn_RefaireMenuJ },
            { "UntitledSeparator4", Kind::Separator, nullptr, "", nullptr, -1, false, true },
            { "FichierLanceBdxJeu", Kind::Command, &Menu_FichLaBdxJeu },
            { "FichierQuitter", Kind::Quit, nullptr },
        });
}

void MenuBar1::Untitled1()
{
    using namespace Localisation;
    QMenu* menu = common::addMenuTitle(this, "EditMenu", &Menu_Edit, true);
    // The separators here avoid the names used in the File table (UntitledSeparator1 to 4), which
    // keeps names unique across the bar. The Apple items sit in this table with kinds of their
    // own, unlike the Editing rows above them.
    common::buildMenuItems(this, menu,
        {
            { "EditUndo", Kind::Editing, &Menu_EditUndo, "Ctrl+Z" },
            { "EditSeparator1", Kind::Separator, nullptr, "", nullptr, -1, false, true },
            { "EditCut", Kind::Editing, &Menu_EditCut, "Ctrl+X" },
            { "EditCopy", Kind::Editing, &Menu_EditCopy, "Ctrl+C" },
            { "EditPaste", Kind::Editing, &Menu_EditPaste, "Ctrl+V" },
            { "EditClear", Kind::Editing, &Menu_EditClear },
            { "EditSelectAll", Kind::Editing, &Menu_EditSelectAll, "Ctrl+A" },
            { "UntitledSeparator", Kind::Separator, nullptr, "", nullptr, -1, false, true },
            { "AppleApropos", Kind::Application, &Menu_AppleApropos },
            { "AppleVMaJ", Kind::Application, &Menu_AppleVMaJ },
            { "UntitledSeparator0", Kind::ApplicationSeparator, nullptr, "", nullptr, -1, false, true },
            { "ApplePrefs", Kind::Preferences, &Menu_Preferences },
        });
}

void MenuBar1::Untitled2()
{
    using namespace Localisation;
    QMenu* menu = common::addMenuTitle(this, "AideMenu", &Menu_Aide, true);
    common::buildMenuItems(this, menu,
        {
            { "AideAide", Kind::Command, &Menu_AideAide, "Ctrl+?" },
        });
}

MenuBar1* menuBar1()
{
    App* application = app();
    // The application object may not exist yet, or no longer, so callers have to be ready for
    // nullptr.
    return application ? application->MenuBar() : nullptr;
}

} // namespace bdxcreator
