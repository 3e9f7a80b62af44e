/*
 * Builds the game's menu bar from tables, one method per menu, and gives the rest of the program
 * access to it. The constructor runs the four methods, then applies the two settings that concern
 * the whole bar. The item names in the tables are the keys by which MenuItems.cpp and the games
 * menu find their actions later, so a renamed entry must be renamed there too. Captions are passed
 * as addresses of the Localisation functions, not as finished text.
 */
#include "MenuBar.h"

#include "app/App.h"

#include "Localisation.h"

#include <QMenu>

#include <initializer_list>

namespace brindlex {

using Kind = common::MenuItemKind;

Menu1::Menu1(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("Menu1"));
    // The order of these calls is the order in which the titles are added: File, Edit, Options,
    // Help.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();

    // Both calls receive the bar itself, so they come after the four menus have been filled.
    common::usePlainSeparators(this);
    common::keepEditingKeysToTextFields(this);
}

void Menu1::Untitled0()
{
    using namespace Localisation;
    QMenu* menu = common::addMenuTitle(this, "FichMenu", &Menu_Fichier, false);
    // The FichSmJeu entry, index 0 under FichierChargerJeu, is the item that ChargerMenuJeu reuses
    // for the first game; its name has to equal kFamilleJeux. It shows the waiting text until the
    // games folder has been read. Without it gamesMenuItem(menu, 0) finds nothing and no game can
    // be added.
    common::buildMenuItems(this, menu,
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
    QMenu* menu = common::addMenuTitle(this, "EditMenu", &Menu_Edit, true);
    // Separator names are unique only within a menu: UntitledSeparator0 and UntitledSeparator1
    // occur here and again in the Options menu, so such a name does not identify one item of the
    // whole bar.
    common::buildMenuItems(this, menu,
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
    QMenu* menu = common::addMenuTitle(this, "OptionsMenu", &Menu_Options, false);
    // The four OptSmNbC entries share one name and differ by index: 0 for 12 cards, 1 for 16, 2
    // for 24 and 3 for 32. Code that asks for OptSmNbC(2) relies on this order.
    common::buildMenuItems(this, menu,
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
    QMenu* menu = common::addMenuTitle(this, "AideMenu", &Menu_Aide, true);
    common::buildMenuItems(this, menu,
        {
            { "AideAide", Kind::Command, &Menu_AideAide, "Ctrl+?" },
            { "AidePerso", Kind::Command, &Menu_AidePerso },
            { "AideVerrPref", Kind::Command, &Menu_AideVerrPref },
        });
}

QMenu* Menu1::menuNamed(const QString& name) const
{
    return common::menuNamed(this, name);
}

Menu1* menu1()
{
    // The pointer is fetched from the application object at each call, so nothing here outlives
    // that object.
    App* application = app();
    return application ? application->MenuBar() : nullptr;
}

} // namespace brindlex
