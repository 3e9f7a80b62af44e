/*
 * Runs the editor's application object, from start-up through the menu commands to the closing of
 * the main window. run makes the single-instance guard and the application, then leaves the
 * opening of the main window to the event loop. A chosen menu item is looked up by its object name
 * in a table of member functions, and those actions work through m_windowHost, which may be null.
 * The enabled states of the menus come from Fncts::DrapMenu and from the window's own buttons, and
 * are recomputed when that flag changes. Preferences are copied between the application's fields,
 * the window and a PrefsEditeur record.
 */
#include "App.h"

#include "app/EditorPrefs.h"
#include "app/EditorTexts.h"
#include "app/FileTypes.h"
#include "app/GamesRootProbe.h"
#include "app/MenuBar1.h"
#include "app/MenuItems.h"
#include "app/PrefsWindow.h"
#include "app/WinPrefs.h"

#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "platform/ScreenService.h"
#include "GameRef.h"
#include "ReadFile.h"
#include "platform/KeyService.h"
#include "platform/MediaBackend.h"
#include "platform/QtTranslations.h"
#include "platform/SingleInstance.h"
#include "platform/SoundService.h"
#include "platform/Timings.h"
#include "ui/AppShell.h"
#include "ui/MenuKit.h"
#include "ui/WinInfos.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>

namespace bdxcreator {

App* app()
{
    // Gives null when there is no application object yet, or when it is not an App.
    return qobject_cast<App*>(QCoreApplication::instance());
}

bool itemEnabled(const QAction* item)
{
    // A missing item counts as disabled, so the actions below need no null check of their own.
    return item && item->isEnabled();
}

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
{
    initProg = false;
    Constructor();
    // Pictures as phones take them today exceed Qt's default limit.
    common::allowLargePictures();
    // On the main thread, before any window: the workers read the held keys,
    // and the first key of the program counts.
    platform::startKeyTracking();

    m_version = common::makeVersionData(*this, QStringLiteral("BdxCreator"), QStringLiteral(BDX_EDITOR_VERSION),
                                        QStringLiteral("© 2026 Les auteurs de BdxCreator. Tous droits réservés."),
                                        QStringLiteral("BdxCreator, l'éditeur des jeux de cartes de Brindlex"));

    // The bar belongs to the application; the main window shows it and then
    // holds it as its child, so it is tracked rather than owned outright.
    m_menuBar = new MenuBar1;
    // Needs m_menuBar to be set, since it looks up the items in the bar and connects to them.
    BindMenuBar();
}

App::~App()
{
    // The listener captures this, so it has to go before the object does; otherwise a later change
    // of DrapMenu would call into a destroyed application.
    Fncts::DrapMenu.removeListener(m_drapMenuListener);
    m_windows.clear();
    // The bar may have become a child of the main window. If it was deleted along with that
    // window, the tracked pointer is null by now and this delete does nothing.
    delete m_menuBar.data();
}

int App::run(int argc, char** argv)
{
    // The lambda limits the lifetimes: on each return the application is destroyed first and the
    // instance guard after it, and only then does endIfMediaLoaded get the status.
    const int status = [&] {
        // Sounds get their players, and the update check its request, once the
        // main window has drawn its first frame (its canvases), or at the latest
        // after a few seconds; then the media framework starts, off the main
        // thread, so that the first "Jouer son" does not wait for it.
        platform::holdMedia();
        platform::whenMediaReleased([] { platform::prepareSounds(); });
        FileTypes::_InitFileTypes();
        // Declared first, so that the folder stays locked until everything the
        // program writes is written.
        platform::SingleInstance seul(QStringLiteral("BdxCreator"));
        App application(argc, argv);
        // Before any window, preference or cleaning: a second start on the same
        // preferences folder brings the running editor forward and ends here.
        const platform::SingleInstance::Start depart = seul.start(application.prefsFolder());
        // A start that is not to run leaves here before the event loop, so no window is made and
        // no preference is loaded.
        if (depart != platform::SingleInstance::Start::Run)
            return seul.exitStatus(depart);
        // This is the latest moment of release mentioned above. With the application as context,
        // the timer is dropped if the application goes first.
        QTimer::singleShot(platform::timings::kMediaHoldMaxMs, &application, [] { platform::releaseMedia(); });
        platform::installQtTranslations(application);
        application._ApplicationAddMenuHandlers();
        // The rest runs once the event loop has started.
        QTimer::singleShot(0, &application, [&application] {
            // Sets the default text encoding before _LateStartup makes the main window, whose
            // opening can then rely on it.
            application.Event_Open();
            application._LateStartup();
        });
        return application.exec();
    }();
    // Its application object gone, the program ends: here at once when the
    // media module was loaded (MediaBackend.h).
    platform::endIfMediaLoaded(status);
    return status;
}

const QString& App::prefsFolder()
{
    // Worked out once and then kept. The test is for a null string, not an empty one, so an empty
    // but non-null result would be kept as well. run asks for it before the event loop starts.
    if (m_prefsFolder.isNull())
        m_prefsFolder = makeEditorPrefsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                              applicationDirPath());
    return m_prefsFolder;
}

MenuBar1* App::MenuBar() const
{
    return m_menuBar;
}

void App::BindMenuBar()
{
    MenuBar1* bar = m_menuBar;
    // "E&xit" closes the main window, whose close path saves and quits.
    if (QAction* quit = common::findMenuItem(bar, QStringLiteral("FichierQuitter")))
        connect(quit, &QAction::triggered, this, &App::CloseMainWindow);
    common::bindMenuCommands(bar, this, [this] { Event_EnableMenuItems(); },
                             [this](QAction* chosen) { DispatchMenuItem(chosen); });
    // The new value is ignored because Event_EnableMenuItems reads the flag itself. The returned
    // handle is kept for the destructor, which removes the listener.
    m_drapMenuListener = Fncts::DrapMenu.onChange([this](bool) { Event_EnableMenuItems(); });
}

const std::vector<App::MenuHandler>& App::MenuHandlers()
{
    // The names must equal the object names of the menu items exactly, as a row that matches none
    // is never reached. The table is static and constant because m_handlers keeps pointers to its
    // rows, which have to stay where they are.
    static const std::vector<MenuHandler> table {
        { "ApplePrefs", &App::_ApplePrefs_Action },
        { "AppleVMaJ", &App::_AppleVMaJ_Action },
        { "AppleApropos", &App::_AppleApropos_Action },
        { "FichierOuvrFich", &App::_FichierOuvrFich_Action },
        { "FichierSauvFich", &App::_FichierSauvFich_Action },
        { "FichierLanceBdxJeu", &App::_FichierLanceBdxJeu_Action },
        { "AideAide", &App::_AideAide_Action },
        { "FichierDupliqJeuC", &App::_FichierDupliqJeuC_Action },
        { "FichierExpDossJeu", &App::_FichierExpDossJeu_Action },
        { "FichierImpDossJeu", &App::_FichierImpDossJeu_Action },
        { "FichierImpFichText", &App::_FichierImpFichText_Action },
        { "FichierNouvJeuC", &App::_FichierNouvJeuC_Action },
        { "FichierRefaireMenuJ", &App::_FichierRefaireMenuJ_Action },
        { "FichierRenomJeuC", &App::_FichierRenomJeuC_Action },
        { "FichierSuppJeuC", &App::_FichierSuppJeuC_Action },
        { "FichierReFormatCtext", &App::_FichierReFormatCtext_Action },
    };
    return table;
}

void App::_ApplicationAddMenuHandlers()
{
    // Iterates by reference, so that the address stored is that of the table's row and not of a
    // loop copy. Until this has run, DispatchMenuItem finds no handler and returns false.
    for (const MenuHandler& row : MenuHandlers())
        m_handlers.insert(QString::fromLatin1(row.itemName), &row);
}

const App::MenuHandler* App::RegisteredHandler(const QString& itemName) const
{
    return m_handlers.value(itemName, nullptr);
}

// Returns whether a handler was found and called; the handler's own result is dropped. A null
// item, or one whose name has no row, gives false.
bool App::DispatchMenuItem(QAction* item)
{
    const MenuHandler* handler = item ? RegisteredHandler(item->objectName()) : nullptr;
    if (!handler)
        return false;
    (this->*handler->action)();
    return true;
}

void App::_LateStartup()
{
    _MakeDefaultView();
}

void App::_MakeDefaultView()
{
    // The accessor makes the main window and runs its opening.
    winMain();
}

void App::Event_Open()
{
    Fncts::DefAppEncod = QStringConverter::Utf8;
}

void App::Constructor()
{
}

void App::Event_EnableMenuItems()
{
    // Skips an item that the bar does not have.
    const auto set = [](QAction* item, bool enabled) {
        if (item)
            item->setEnabled(enabled);
    };
    // Read once, so that the items that follow the flag agree. Opening and saving a file follow
    // the window's two buttons instead: with the flag false and the open button enabled,
    // FichierOuvrFich stays enabled while FichierNouvJeuC is disabled. Without a window both are
    // disabled.
    const bool drap = Fncts::DrapMenu;
    set(AppleApropos(), drap);
    set(AppleVMaJ(), drap);
    set(ApplePrefs(), drap);
    set(FichierOuvrFich(), m_windowHost && m_windowHost->PushButtOuvFichEnabled());
    set(FichierSauvFich(), m_windowHost && m_windowHost->PushButtSauvFichEnabled());
    set(FichierNouvJeuC(), drap);
    set(FichierDupliqJeuC(), drap);
    set(FichierRenomJeuC(), drap);
    set(FichierSuppJeuC(), drap);
    set(FichierRefaireMenuJ(), drap);
    set(FichierImpFichText(), drap);
    set(FichierImpDossJeu(), drap);
    set(FichierExpDossJeu(), drap);
    set(FichierReFormatCtext(), drap);
    set(FichierLanceBdxJeu(), drap);
    set(AideAide(), drap);
}

EnableInputs App::enableInputs() const
{
    EnableInputs inputs;
    inputs.menus = Fncts::DrapMenu;
    // Without a window only the menus flag is filled in, and the other inputs keep the defaults of
    // EnableInputs.
    if (m_windowHost) {
        inputs.gameOpen = !m_windowHost->NomJeuCour().isEmpty();
        inputs.kind1 = m_windowHost->TypCart1();
        inputs.row = m_windowHost->PopupCartesIndex();
        // One unsaved card of the two is enough.
        inputs.unsaved = m_windowHost->DrapSauverCart1() || m_windowHost->DrapSauverCart2();
        inputs.keepProportions = m_windowHost->ChBoxImgC1PropValue();
        inputs.editingText = m_windowHost->BevButtEditTxtValue();
    }
    return inputs;
}

void App::EnableMenuBoutons()
{
    // The window's controls come first, because Event_EnableMenuItems reads the state of its open
    // and save buttons; in the other order the two menu items could copy the earlier state.
    if (m_windowHost)
        m_windowHost->applyControlStates(enableStates(enableInputs()));
    Event_EnableMenuItems();
}

bool App::_ApplePrefs_Action()
{
    // The state is tested here too, so a direct call respects a disabled item just as the menu
    // does. True is returned even when nothing was done.
    if (!itemEnabled(ApplePrefs()))
        return true;
    // When VrifCartesSauvees answers false, the preferences window is not opened.
    if (m_windowHost && !m_windowHost->VrifCartesSauvees())
        return true;
    ShowWinPrefs();
    // The states are recomputed once ShowWinPrefs returns, as the preferences may have changed
    // what they depend on.
    EnableMenuBoutons();
    return true;
}

bool App::_AppleApropos_Action()
{
    if (!itemEnabled(AppleApropos()))
        return true;
    ShowWinInfos();
    return true;
}

bool App::_FichierOuvrFich_Action()
{
    if (!itemEnabled(FichierOuvrFich()))
        return true;
    if (m_windowHost)
        m_windowHost->ActOuvrF();
    return true;
}

bool App::_FichierSauvFich_Action()
{
    if (!itemEnabled(FichierSauvFich()))
        return true;
    if (m_windowHost)
        m_windowHost->ActSauvF();
    return true;
}

bool App::_FichierReFormatCtext_Action()
{
    if (!itemEnabled(FichierReFormatCtext()))
        return true;
    ReFormatCtext();
    return true;
}

bool App::PrefsCharger()
{
    // Null both when there is no host and when the host is not a PrefsWindow. The application's
    // own fields are loaded in either case; the values meant for the window are then not applied.
    PrefsWindow* fenetre = dynamic_cast<PrefsWindow*>(m_windowHost);
    ContextePrefsEditeur contexte;
    // A folder that is not set is passed as a null string rather than as a path.
    contexte.DossierPref = Fncts::IsNone(DossierPref) ? QString() : DossierPref.absoluteFilePath();
    contexte.DateDuJour = DateDuJour;
    contexte.DossierProgramme = QCoreApplication::applicationDirPath();
    if (fenetre)
        contexte.FenetreMain = fenetre->tailleFenetre();
    contexte.Ecran = platform::screen().size();

    const ChargementPrefsEditeur chargement = chargerPrefsEditeur(contexte);
    const PrefsEditeur& p = chargement.Prefs;
    // This is the date read from the stored preferences. PrefsSauver writes DateDuJour into the
    // same field, so the next load finds the date of the run that saved last.
    DateDerLaunch = p.DateLaunch;
    AutoCheckUpdt = p.AutoCheckUpdt;
    DossJeux = p.DossJeux;
    BdxJeu = p.BdxJeu;
    DossImpExp = p.DossImpExp;
    DossFichImpTxt = p.DossFichImpTxt;
    AutoCreDossJ = p.AutoCreDossJ;
    if (fenetre) {
        fenetre->setDefTailleTextCartes(p.DefTailleTextCartes);
        fenetre->setNomJeuCour(p.NomJeuCour);
        fenetre->setCouleurFondLue(p.CouleurFond);
        // The window is moved only when the load produced a place; otherwise it stays where it is.
        if (chargement.Place)
            fenetre->deplacerFenetre(*chargement.Place);
    }
    return chargement.resultat();
}

void App::PrefsSauver()
{
    // Starts from the defaults of PrefsEditeur. Without a preferences window, the place, canvas
    // colour, text size and current game are saved with those defaults.
    PrefsEditeur p;
    p.DateLaunch = DateDuJour;
    p.AutoCheckUpdt = AutoCheckUpdt;
    p.DossJeux = DossJeux;
    p.BdxJeu = BdxJeu;
    p.DossImpExp = DossImpExp;
    p.DossFichImpTxt = DossFichImpTxt;
    p.AutoCreDossJ = AutoCreDossJ;
    if (const PrefsWindow* fenetre = dynamic_cast<PrefsWindow*>(m_windowHost)) {
        const QPoint place = fenetre->placeFenetre();
        p.Left = place.x();
        p.Top = place.y();
        p.CoulFondCanv = fenetre->CoulFondCanv();
        p.DefTailleTextCartes = fenetre->DefTailleTextCartes();
        p.NomJeuCour = fenetre->NomJeuCour();
    }
    sauverPrefsEditeur(p, Fncts::IsNone(DossierPref) ? QString() : DossierPref.absoluteFilePath());
}

bool App::ExtInFileType(const QString& extension, bool withImgBdx)
{
    // The background and back take pictures only; the pairs every card file.
    return withImgBdx ? FileTypes::ImgBdx().hasExtension(extension) : FileTypes::TextImgSon().hasExtension(extension);
}

QString App::RetNomGrp(const QString& name)
{
    return common::RetNomGrp(name);
}

bool App::VrifDossJeuOk()
{
    return dossierJeuxNonInscriptible(DossJeux.absoluteFilePath());
}

void App::ShowWinPrefs()
{
    showWinPrefs();
}

void App::ShowWinInfos()
{
    common::AboutContent content;
    content.title = Localisation::Menu_AppleApropos();
    content.programName = QStringLiteral("BdxCreator");
    content.shortVersion = m_version.shortVersion;
    content.copyrightLine = m_version.longVersion;
    content.infoText = Localisation::Infos_Texte();
    // The accessor itself is passed, not its picture, so the file is loaded when the icon is first
    // painted.
    content.icon = &common::IconApp_128;
    // The window is a local object, so it lasts until showModal returns and is then destroyed with
    // its controls.
    common::WinInfos window(std::move(content), dialogParent());
    window.showModal();
}

void App::CloseMainWindow()
{
    // With a window, quitting goes through its close path, which can save first. Without one there
    // is nothing to close, so the event loop is ended directly.
    if (m_windowHost)
        m_windowHost->closeWindow();
    else
        quit();
}

} // namespace bdxcreator
