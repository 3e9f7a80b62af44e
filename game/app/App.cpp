#include "App.h"

#include "app/FileTypes.h"
#include "app/GamesMenu.h"
#include "app/MemorySettings.h"
#include "windows/DialogsHost.h"
#include "app/MenuItems.h"
#include "app/PrefsFile.h"
#include "app/Ressources.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "ReadFile.h"
#include "ui/AppShell.h"
#include "platform/MediaBackend.h"
#include "platform/KeyService.h"
#include "platform/QtTranslations.h"
#include "platform/SingleInstance.h"
#include "platform/SoundService.h"
#include "platform/Timings.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>

namespace brindlex {

App* app()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

bool itemEnabled(const QAction* item)
{
    return item && item->isEnabled();
}

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
    , CharTouches(32, QString())
{
    InitProg = false;
    Constructor();
    // Card pictures as phones take them today exceed Qt's default limit.
    common::allowLargePictures();
    // On the main thread, before any window: the workers read the held keys,
    // and the first key of the program counts.
    platform::startKeyTracking();

    m_version = common::makeVersionData(*this, QStringLiteral("Brindlex"), QStringLiteral(BDX_VERSION),
                                        QStringLiteral("© 2026 Les auteurs de Brindlex"),
                                        QStringLiteral("Brindlex, le jeu des paires de cartes"));
    // The program ends through the main window's quit path only. A message
    // shown before the main window is the only window while it is open: its
    // closing must not end the program.
    setQuitOnLastWindowClosed(false);

    // The bar belongs to the application; the main window shows it and then
    // holds it as its child, so it is tracked rather than owned outright.
    m_menuBar = new Menu1;
    BindMenuBar();
    InstallDialogsHost();
}

App::~App()
{
    Fncts::DrapMenu.removeListener(m_drapMenuListener);
    m_windows.clear();
    delete m_menuBar.data();
    if (dialogsHost() == m_dialogsHost.get())
        setDialogsHost(nullptr);
}

int App::run(int argc, char** argv)
{
    const int status = [&] {
        keepFreedMemory();
        // Sounds get their players, and the update check its request, once the
        // main window has drawn its first frame (WinMain's board canvas), or at
        // the latest after a few seconds: loading the media module (Qt
        // Multimedia) would otherwise delay the window.
        platform::holdMedia();
        FileTypes::_Initialize();
        // Declared first, so that the folder stays locked until everything the
        // program writes is written.
        platform::SingleInstance seul(QStringLiteral("Brindlex"));
        App application(argc, argv);
        // Before any window, preference or cleaning: a second start on the same
        // preferences folder brings the running game forward and ends here.
        const platform::SingleInstance::Start depart = seul.start(application.prefsFolder());
        if (depart != platform::SingleInstance::Start::Run)
            return seul.exitStatus(depart);
        // Decoded on pool threads while the menus and the main window are built:
        // the pictures of the first frame. Not before the check: a second start
        // would wait for them before it ends.
        prechargerImages();
        QTimer::singleShot(platform::timings::kMediaHoldMaxMs, &application, [] { platform::releaseMedia(); });
        // Then the media framework starts, off the main thread.
        platform::whenMediaReleased([] { platform::prepareSounds(); });
        platform::installQtTranslations(application);
        application._ApplicationAddMenuHandlers();
        // The rest runs once the event loop has started.
        QTimer::singleShot(0, &application, [&application] {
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
    if (m_prefsFolder.isNull())
        m_prefsFolder = common::makePrefsFolder(gamePrefsRule(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), applicationDirPath()));
    return m_prefsFolder;
}

void App::BindMenuBar()
{
    Menu1* bar = m_menuBar;
    if (QAction* quit = findMenuItem(bar, QStringLiteral("FichierQuitter")))
        connect(quit, &QAction::triggered, this, &App::CloseMainWindow);
    common::bindMenuCommands(bar, this, [this] { Event_EnableMenuItems(); }, [this](QAction* chosen) {
        if (!RegisteredHandler(chosen->objectName()))
            return;
        // The handlers set the check marks themselves; undo the toggle that
        // Qt made before the command runs.
        if (chosen->isCheckable()) {
            const QSignalBlocker blocker(chosen);
            chosen->setChecked(!chosen->isChecked());
        }
        DispatchMenuItem(chosen);
    });
    m_drapMenuListener = Fncts::DrapMenu.onChange([this](bool) { Event_EnableMenuItems(); });
}

const std::vector<App::MenuHandler>& App::MenuHandlers()
{
    static const std::vector<MenuHandler> table {
        { "AideAide", &App::_AideAide_Action, nullptr },
        { "AppleAPropos", &App::_AppleAPropos_Action, nullptr },
        { "AppleAPropJeu", &App::_AppleAPropJeu_Action, nullptr },
        { "AppleVMaJ", &App::_AppleVMaJ_Action, nullptr },
        { "FenetreControle", &App::_FenetreControle_Action, nullptr },
        { "FichierNouvellePartie", &App::_FichierNouvellePartie_Action, nullptr },
        { "FenetreScores", &App::_FenetreScores_Action, nullptr },
        { "ApplePrefs", &App::_ApplePrefs_Action, nullptr },
        { "FichierTeleChargerJeu", &App::_FichierTeleChargerJeu_Action, nullptr },
        { "OptionsAnimations", &App::_OptionsAnimations_Action, nullptr },
        { "FichSmJeu", nullptr, &App::_FichSmJeu_Action },
        { "OptionsPause", &App::_OptionsPause_Action, nullptr },
        { "OptionsSon", &App::_OptionsSon_Action, nullptr },
        { "OptionsVoirTouches", &App::_OptionsVoirTouches_Action, nullptr },
        { "OptSmNbC", nullptr, &App::_OptSmNbC_Action },
        { "FichierChargerAutreJeu", &App::_FichierChargerAutreJeu_Action, nullptr },
        { "AideVerrPref", &App::_AideVerrPref_Action, nullptr },
        { "FichierChoixGrp", &App::_FichierChoixGrp_Action, nullptr },
        { "FichierLanceBdxCrt", &App::_FichierLanceBdxCrt_Action, nullptr },
        { "FichierImportJeuCour", &App::_FichierImportJeuCour_Action, nullptr },
        { "AidePerso", &App::_AidePerso_Action, nullptr },
    };
    return table;
}

void App::_ApplicationAddMenuHandlers()
{
    for (const MenuHandler& row : MenuHandlers())
        m_handlers.insert(QString::fromLatin1(row.itemName), &row);
}

const App::MenuHandler* App::RegisteredHandler(const QString& itemName) const
{
    return m_handlers.value(itemName, nullptr);
}

bool App::DispatchMenuItem(QAction* item)
{
    const MenuHandler* handler = item ? RegisteredHandler(item->objectName()) : nullptr;
    if (!handler)
        return false;
    if (handler->indexedAction)
        (this->*handler->indexedAction)(item->property(kItemIndexProperty).toLongLong());
    else
        (this->*handler->action)();
    return true;
}

void App::_LateStartup()
{
    _MakeDefaultView();
}

void App::_MakeDefaultView()
{
    MainWindow();
}

void App::Event_Open()
{
    Fncts::DefAppEncod = QStringConverter::Utf8;
}

void App::Event_AppearanceChanged()
{
}

void App::Constructor()
{
}

void App::Event_EnableMenuItems()
{
    const auto set = [](QAction* item, bool enabled) {
        if (item)
            item->setEnabled(enabled);
    };
    const auto drap = [] { return bool(Fncts::DrapMenu); };

    set(FichierNouvellePartie(), drap());
    set(FichierChargerJeu(), drap());
    const qint16 gamesItems = qint16(NbJeux + NbSepGrp);
    for (qint16 i = 0; i < gamesItems; ++i)
        set(FichSmJeu(i), drap());
    set(FichierChargerAutreJeu(), drap());
    set(FichierChoixGrp(), drap());
    set(FichierTeleChargerJeu(), drap());
    set(FichierImportJeuCour(), drap());
    set(FichierLanceBdxCrt(), drap());
    set(AppleAPropos(), drap());
    set(AppleAPropJeu(), drap());
    set(AppleVMaJ(), drap());
    set(ApplePrefs(), drap() && !VerrouPref);
    set(OptionsPause(), drap());
    set(OptionsAnimations(), drap());
    set(OptionsSon(), drap());
    set(OptionsVoirTouches(), drap());
    set(OptionsNbCartes(), drap());
    for (qint64 j = 0; j < 4; ++j)
        set(OptSmNbC(j), drap());
    set(FenetreControle(), TpDrapMenuA);
    set(FenetreScores(), TpDrapMenuA);
    set(AideAide(), drap());
    set(AidePerso(), drap());
    set(AideVerrPref(), drap() && !VerrouPref);
}

void App::EnableMenuBoutons()
{
    if (Fncts::DrapMenu) {
        TpDrapMenuA = true;
    } else {
        WinMain* window = MainWindow();
        TpDrapMenuA = window && window->PlatEnCours;
    }
    Event_EnableMenuItems();
    EnableSideWindowButtons(Fncts::DrapMenu, TpDrapMenuA);
}

void App::CloseMainWindow()
{
    // The main window's close path saves the preferences and ends the program.
    for (QWidget* window : topLevelWidgets()) {
        if (auto* main = qobject_cast<WinMain*>(window)) {
            main->close();
            return;
        }
    }
    quit();
}

} // namespace brindlex
