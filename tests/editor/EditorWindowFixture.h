#pragma once

// A main window of the editor opened in temporary folders, with the parts of
// the editor it calls recorded and answered by hooks; and the about window
// answered as a user would.

#include "app/App.h"
#include "app/EditorPrefs.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "ui/WinInfos.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace testsupport {

// The rows of one of the window's lists, in order.
inline QStringList rowsOf(const bdxcreator::PopupMenu* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->ListCount(); ++i)
        rows << popup->List(i);
    return rows;
}

struct EditorWindowFixture
{
    QTemporaryDir dir;
    QString config = dir.filePath(QStringLiteral("config"));
    QString programme = dir.filePath(QStringLiteral("bin"));
    QString documents = dir.filePath(QStringLiteral("Documents"));
    // The games root that the preferences give unless a test says otherwise.
    QString jeux = dir.filePath(QStringLiteral("Jeux"));

    // What the window asked of the other parts, in order.
    QStringList calls;
    QList<int> exits;
    bool firstRun = false;
    // Run by the preferences reader after the defaults: sets the preferences
    // as a file would.
    std::function<void(bdxcreator::App&, bdxcreator::WinMain&)> preferences;
    // Rows of the games list that its builder makes, and the row it selects.
    QStringList gameRows { QStringLiteral("Animaux") };
    int gameRow = 0;
    bool initProgAtPairsChange = false;
    // The window lays its controls out by the row chosen itself.
    bool realLayout = false;
    // The program enables the window's controls itself.
    bool realEnabling = false;
    // What the user does in the preferences dialog.
    std::function<void(bdxcreator::App&)> winPrefs;
    // The application object reads and writes the preferences file itself,
    // in config, instead of the hooks below.
    bool realPrefs = false;
    // The file operations of the window's saves (empty: the real ones).
    common::SwapOps saveOps;
    Fncts::DeleteEntry deleteEntry; // the deletion of a card game's entries (empty: the real one)
    common::MountProbe mountPoint;  // the look for a mount point in a card game deleted (empty: the real one)

    EditorWindowFixture()
    {
        QDir().mkpath(config);
        QDir().mkpath(programme);
        QDir().mkpath(documents);
        QDir().mkpath(jeux);
        bdxcreator::App* a = bdxcreator::app();
        a->initProg = false;
        a->DrapOkQuit = false;
        a->AutoCheckUpdt = false;
        a->AutoCreDossJ = true;
        a->DossJeux = QFileInfo();
        a->DossierPref = QFileInfo();
        Fncts::DrapMenu = false;
    }

    // realCardGame: the window lists, reads and shows the card games itself.
    void attach(bdxcreator::WinMain& w, bool realCardGame = false)
    {
        w.setDossiersDemarrage(bdxcreator::makeEditorPrefsFolder(config, programme), programme, documents);
        bdxcreator::WinMain::Hooks hooks;
        hooks.PrefsCharger = [this, &w] {
            calls << QStringLiteral("PrefsCharger");
            bdxcreator::App* a = bdxcreator::app();
            a->DateDerLaunch = a->DateDuJour;
            a->DossJeux = QFileInfo(jeux);
            w.CoulFondCanv = QColor(255, 255, 255);
            w.DefTailleTextCartes = 10;
            if (preferences)
                preferences(*a, w);
            return firstRun;
        };
        hooks.PrefsSauver = [this] { calls << QStringLiteral("PrefsSauver"); };
        if (!realEnabling)
            hooks.EnableMenuBoutons = [this] { calls << QStringLiteral("EnableMenuBoutons"); };
        hooks.WinPrefs = [this] {
            calls << QStringLiteral("WinPrefs");
            if (winPrefs)
                winPrefs(*bdxcreator::app());
        };
        if (!realLayout)
            hooks.ReDimCanv = [this] { calls << QStringLiteral("ReDimCanv"); };
        hooks.FairePopJeux = [this, &w](bool usable) {
            calls << QStringLiteral("FairePopJeux %1").arg(usable);
            for (const QString& row : gameRows)
                w.PopupJeux()->AddRow(row);
            // The command rows that close every games list.
            for (const char* row : {"-", "Nouveau Jeu de cartes…", "Dupliquer Jeu de cartes…",
                                    "Renommer Jeu de cartes…", "Supprimer Jeu de cartes…", "-",
                                    "Rafraîchir popupmenu Jeu"})
                w.PopupJeux()->AddRow(QString::fromUtf8(row));
            w.PopupJeux()->setListIndex(gameRow);
        };
        hooks.FairePopCartes = [this, &w](bool usable, bool alerts, const QString& row) {
            calls << QStringLiteral("FairePopCartes %1 %2 '%3'").arg(usable).arg(alerts).arg(row);
            for (int i = 0; i < 4; ++i)
                w.PopupCartes()->AddRow(QStringLiteral("row %1").arg(i));
        };
        hooks.PopupCartes_Change = [this, &w] {
            calls << QStringLiteral("PopupCartes_Change %1").arg(w.PopupCartes()->ListIndex());
            initProgAtPairsChange = bdxcreator::app()->initProg;
        };
        hooks.quitter = [this](int code) { exits << code; };
        hooks.saveOps = saveOps;
        hooks.deleteEntry = deleteEntry;
        hooks.mountPoint = mountPoint;
        if (realPrefs) {
            hooks.PrefsCharger = nullptr;
            hooks.PrefsSauver = nullptr;
        }
        if (realCardGame) {
            hooks.FairePopJeux = nullptr;
            hooks.FairePopCartes = nullptr;
            hooks.PopupCartes_Change = nullptr;
        }
        w.setHooks(hooks);
    }

    // The calls that begin with prefix.
    QStringList callsOf(const QString& prefix) const { return calls.filter(QRegularExpression(u'^' + prefix)); }
};

// While it lives, every about window that comes up as the active modal
// window is read and closed with its Ok button.
struct AboutWindowAnswers
{
    struct Shown
    {
        QString title;
        QString programName;
        QString text;
    };
    QList<Shown> shown;
    QTimer watcher;

    AboutWindowAnswers()
    {
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            auto* window = qobject_cast<common::WinInfos*>(QApplication::activeModalWidget());
            // Read once: the Ok button ends the awaited answer.
            if (!window || !window->isVisible() || !window->DrapMovableModal)
                return;
            shown.append({ window->windowTitle(), window->StaticTextNomProg()->text(),
                           window->TexteInfo()->toPlainText() });
            window->BoutonOk()->click();
        });
        watcher.start();
    }
};

} // namespace testsupport
