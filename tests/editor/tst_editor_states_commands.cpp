// Every command of the editor's window from every state of its cards: each
// cell builds a state, runs one command as the user does (menu items, the
// window's buttons and lists, its keys, its close), and then checks that no
// internal error or unexpected message showed, that the folder holds what it
// held unless the command writes, that what the window shows is what the
// folder stores (or the unsaved change is still there to save), and that the
// next command works.

#include "SmallCardGame.h"
#include "TestParts.h"

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/MenuBar1.h"
#include "app/PictureTools.h"
#include "app/WinPrefs.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "ModalCloser.h"
#include "platform/Ticks.h"
#include "ui/MenuKit.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

namespace bdxcreator {

class TestAccess
{
public:
    static void setRoutine(WinMain& w, std::function<QImage(const QImage&, int, bool)> routine)
    {
        w.m_pivotRoutine = std::move(routine);
    }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;
namespace Loc = bdxcreator::Localisation;

namespace {

enum class State {
    Unchanged,
    Name,
    Picture,
    Turn,
    Text,
    Sound,
    TurnRunning,
    ThirtyCards,
    NewPair,
    NoCardGame,
};

enum class Command {
    CardsPopup,
    GamesPopup,
    GamesPopupNew,
    ArrowDown,
    AltArrowDown,
    Save,
    ClearCard,
    Swap,
    New,
    Duplicate,
    Rename,
    Delete,
    Import,
    Export,
    TextImport,
    LaunchTest,
    LaunchCancel,
    LaunchNoTest,
    Preferences,
    PreferencesOk,
    ExitBack,
    ExitContinue,
    CloseBack,
    CloseContinue,
};

} // namespace

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Command)

namespace {

// The states whose cards hold a change not saved.
bool unsaved(State state)
{
    switch (state) {
    case State::Name:
    case State::Picture:
    case State::Turn:
    case State::Text:
    case State::Sound:
    case State::NewPair:
        return true;
    default:
        return false;
    }
}

// The commands that ask the unsaved-cards question first.
bool asks(Command command)
{
    switch (command) {
    case Command::Save:
    case Command::ClearCard:
    case Command::Swap:
    case Command::ExitBack:
    case Command::ExitContinue:
    case Command::CloseBack:
    case Command::CloseContinue:
        return false;
    default:
        return true;
    }
}

// Every file under root with its digest.
std::map<QString, QByteArray> digests(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(root.size())] =
            QCryptographicHash::hash(testsupport::fileBytes(path), QCryptographicHash::Md5).toHex();
    }
    return files;
}

// What the window shows of the current row.
struct View
{
    QString game;
    int row = -1;
    QString name;
    QString kind1;
    QString kind2;
    QImage card1;
    QImage card2;
    QString notice;
    bool ordered = false;
    bool operator==(const View&) const = default;
};

View viewOf(const WinMain& w)
{
    return { w.NomJeuCour,       w.PopupCartes()->ListIndex(), w.TxtFieldNomC()->text(), w.TypCart1, w.TypCart2,
             w.ImgCarte1,        w.ImgCarte2,                  w.TxtAreaC1()->toPlainText(),
             w.RdButtOrdo(1)->isChecked() };
}

char* toString(const View& v)
{
    return qstrdup(qPrintable(QStringLiteral("%1 row %2 '%3' %4/%5 %6x%7 %8x%9 ordered %10")
                                  .arg(v.game)
                                  .arg(v.row)
                                  .arg(v.name, v.kind1, v.kind2)
                                  .arg(v.card1.width())
                                  .arg(v.card1.height())
                                  .arg(v.card2.width())
                                  .arg(v.card2.height())
                                  .arg(v.ordered)));
}

QAction* menuItem(const char* name)
{
    return common::findMenuItem(bdxcreator::menuBar1(), QString::fromLatin1(name));
}

// The window on the card games "Animaux" (its pairs: the text pairs P00 to
// P13, the picture pair "Pomme" and the sound pair "Son"; P12 left out for a
// game of 30 cards) and "Zoo", or on an empty games folder. Every window
// that would wait for an answer (the naming window, the preferences) is
// closed with Escape and counted.
struct Editor : testsupport::ShownWindow
{
    testsupport::RecordingLauncher launcher;
    QTemporaryDir outside;

    explicit Editor(State state)
    {
        if (state != State::NoCardGame) {
            testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Animaux"));
            testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Zoo"));
            const QString c = cartes();
            QStringList gone { "P14-1.txt", "P14-2.txt", "P15-1.txt", "P15-2.txt" };
            if (state == State::ThirtyCards || state == State::NewPair)
                gone << "P12-1.txt" << "P12-2.txt";
            for (const QString& card : gone)
                QVERIFY(QFile::remove(c + u'/' + card));
            for (const char* card : { "Pomme-1.png", "Pomme-2.png" })
                QVERIFY(testsupport::gradient(QSize(100, 142)).save(c + u'/' + QLatin1String(card)));
            testsupport::writeTestFile(c + QStringLiteral("/Son-1.wav"), "RIFF");
            testsupport::writeTestFile(c + QStringLiteral("/Son-2.wav"), "RIFF");
        }
        QVERIFY(testsupport::gradient(QSize(100, 142)).save(outside.filePath(QStringLiteral("photo.png"))));
        testsupport::writeTestFile(outside.filePath(QStringLiteral("bruit.wav")), "RIFF");
        // The empty games folder, and a game of other than 32 cards, are told
        // of at the opening.
        const bool told = state == State::NoCardGame || state == State::ThirtyCards || state == State::NewPair;
        open(true, told ? 1 : 0);
        dialogs.boxes.clear();
        bdxcreator::app()->BdxJeu = QFileInfo(QCoreApplication::applicationFilePath());
    }

    QString cartes() const { return f.jeux + QStringLiteral("/Animaux/Cartes"); }

    // Card 1, cleared, takes a file as the Open button gives it.
    void openOnCard1(const QString& file)
    {
        if (w.PushButtEffCarte()->isEnabled()) {
            dialogs.answers = { 2 };
            w.PushButtEffCarte()->click();
        }
        dialogs.files = { outside.filePath(file) };
        QVERIFY(w.PushButtOuvFich()->isEnabled());
        w.PushButtOuvFich()->click();
    }

    // The user picks row of a list in its open list.
    static void choose(bdxcreator::PopupMenu* popup, int row)
    {
        QVERIFY(popup->isEnabled());
        popup->setCurrentIndex(row);
        emit popup->activated(row);
    }

    // A button as the user clicks it: a disabled or hidden one takes no click.
    static bool click(QAbstractButton* button)
    {
        if (!button->isEnabled() || !button->isVisible())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // A menu item as the user chooses it: its menu is opened first, which
    // enables the items that fit.
    static bool choose(const char* item)
    {
        QAction* action = menuItem(item);
        if (action == nullptr)
            return false;
        bdxcreator::app()->Event_EnableMenuItems();
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    bool modified() const { return w.DrapSauverCart1 || w.DrapSauverCart2; }
};

// The messages that a command may show besides the unsaved-cards question.
QStringList messagesOf(Command command)
{
    switch (command) {
    case Command::ClearCard:
        return { Loc::Txt_SurEffCart() };
    case Command::Delete:
        return { Loc::Txt_SurEffJeuC().left(20) };
    case Command::TextImport:
        return { Loc::Txt_ImpFichText1().left(20) };
    case Command::LaunchTest:
    case Command::LaunchCancel:
    case Command::LaunchNoTest:
        return { Loc::Txt_TestJeuDsBdx() };
    default:
        return {};
    }
}

} // namespace

class TestEditorStatesCommands : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    testsupport::FakeKeys m_keys;
    platform::ScopedSpeed m_speed { 0.0 };

    // Builds state on e's window. A turn running stays held on go until
    // it is released.
    void build(Editor& e, State state, QSemaphore& started, QSemaphore& go)
    {
        WinMain& w = e.w;
        switch (state) {
        case State::Unchanged:
        case State::ThirtyCards:
            e.show(QStringLiteral("Pomme"));
            break;
        case State::Name:
            e.show(QStringLiteral("P03"));
            w.TxtFieldNomC()->setFocus();
            QTest::keyClick(w.TxtFieldNomC(), Qt::Key_End);
            QTest::keyClicks(w.TxtFieldNomC(), QStringLiteral("b"));
            QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("P03b"));
            break;
        case State::Picture:
            e.show(QStringLiteral("P03"));
            e.openOnCard1(QStringLiteral("photo.png"));
            break;
        case State::Turn:
            e.show(QStringLiteral("Pomme"));
            QVERIFY(Editor::click(w.PushButtRotD()));
            QVERIFY(Editor::idle());
            break;
        case State::Text:
            e.show(QStringLiteral("P03"));
            QVERIFY(Editor::click(w.BevButtEditTxt()));
            QVERIFY(w.BevButtEditTxt()->isChecked());
            w.TxtAreaC1()->setFocus();
            QTest::keyClicks(w.TxtAreaC1(), QStringLiteral("zz"));
            break;
        case State::Sound:
            e.show(QStringLiteral("P03"));
            e.openOnCard1(QStringLiteral("bruit.wav"));
            QCOMPARE(w.TypCart1, QLatin1String(bdxcreator::kCarteTypeSon));
            break;
        case State::TurnRunning:
            e.show(QStringLiteral("Pomme"));
            TestAccess::setRoutine(w, [&started, &go](const QImage& picture, int kind, bool cancellable) {
                started.release();
                go.acquire();
                return Fncts::PivotImg(picture, kind, cancellable);
            });
            QVERIFY(Editor::click(w.PushButtRotD()));
            QVERIFY(started.tryAcquire(1, testsupport::kWaitBoundMs));
            break;
        case State::NewPair: {
            const int row = testsupport::rowsOf(w.PopupCartes()).indexOf(QRegularExpression(QStringLiteral("\\\\.*")));
            QVERIFY(row > 2);
            w.PopupCartes()->setListIndex(row);
            e.openOnCard1(QStringLiteral("photo.png"));
            break;
        }
        case State::NoCardGame:
            QVERIFY(w.NomJeuCour.isEmpty());
            break;
        }
        if (unsaved(state))
            QVERIFY2(e.modified() || w.BevButtEditTxt()->isChecked(), "the state holds no change");
        e.dialogs.boxes.clear();
        e.dialogs.plainMessages.clear();
        e.dialogs.fileDialogs.clear();
    }

    // Runs command as the user gives it. Queues the answers of its
    // questions: "Continuer" to the unsaved-cards question when the
    // state asks it.
    void run(Editor& e, Command command, bool questionAsked)
    {
        WinMain& w = e.w;
        auto& answers = e.dialogs.answers;
        if (questionAsked && asks(command))
            answers.push_back(2);
        const int row = w.PopupCartes()->ListIndex();
        switch (command) {
        case Command::CardsPopup:
            if (w.PopupCartes()->isEnabled())
                Editor::choose(w.PopupCartes(), row == 3 ? 4 : 3);
            break;
        case Command::GamesPopupNew:
            if (w.PopupJeux()->isEnabled())
                Editor::choose(w.PopupJeux(), testsupport::rowsOf(w.PopupJeux()).indexOf(Loc::Btn_NouvJeuC()));
            break;
        case Command::GamesPopup: {
            const int zoo = testsupport::rowsOf(w.PopupJeux()).indexOf(QStringLiteral("Zoo"));
            if (w.PopupJeux()->isEnabled())
                Editor::choose(w.PopupJeux(), zoo >= 0 ? zoo : 0);
            break;
        }
        case Command::ArrowDown:
            e.key(Qt::Key_Down);
            break;
        case Command::AltArrowDown:
            m_keys.setModifiers(Qt::AltModifier);
            e.key(Qt::Key_Down, Qt::AltModifier);
            m_keys.setModifiers(Qt::NoModifier);
            break;
        case Command::Save:
            // Any file it replaces or leaves is replaced or deleted.
            answers.insert(answers.end(), 6, 1);
            Editor::click(w.PushButtSauvFich());
            break;
        case Command::ClearCard:
            answers.push_back(2);
            Editor::click(w.PushButtEffCarte());
            break;
        case Command::Swap:
            Editor::click(w.PushButtInvCart());
            break;
        case Command::New:
            Editor::choose("FichierNouvJeuC");
            break;
        case Command::Duplicate:
            Editor::choose("FichierDupliqJeuC");
            break;
        case Command::Rename:
            Editor::choose("FichierRenomJeuC");
            break;
        case Command::Delete:
            answers.push_back(1); // "Ne pas supprimer"
            Editor::choose("FichierSuppJeuC");
            break;
        case Command::Import:
            Editor::choose("FichierImpDossJeu");
            break;
        case Command::Export:
            Editor::choose("FichierExpDossJeu");
            break;
        case Command::TextImport:
            answers.push_back(3); // "Annuler"
            Editor::choose("FichierImpFichText");
            break;
        case Command::LaunchTest:
        case Command::LaunchCancel:
        case Command::LaunchNoTest:
            answers.push_back(command == Command::LaunchTest ? 1 : command == Command::LaunchCancel ? 2 : 3);
            Editor::choose("FichierLanceBdxJeu");
            break;
        case Command::Preferences:
            Editor::choose("ApplePrefs");
            break;
        case Command::PreferencesOk: {
            // Its Ok button, the folder and the text size unchanged.
            e.modalGuard.stop();
            bool answered = false;
            QTimer::singleShot(0, &w, [&answered] {
                auto* prefs = qobject_cast<bdxcreator::WinPrefs*>(QApplication::activeModalWidget());
                if (prefs == nullptr)
                    return;
                answered = true;
                const testsupport::ModalCloser closer(prefs);
                prefs->PushButtOk()->click();
            });
            if (Editor::choose("ApplePrefs"))
                QVERIFY(answered);
            e.modalGuard.start(0);
            break;
        }
        case Command::ExitBack:
        case Command::ExitContinue:
            answers.push_back(command == Command::ExitBack ? 1 : 2);
            Editor::choose("FichierQuitter");
            break;
        case Command::CloseBack:
        case Command::CloseContinue:
            answers.push_back(command == Command::CloseBack ? 1 : 2);
            w.close();
            break;
        }
    }

    // What the window shows is what the folder stores: showing the row
    // again from its files changes nothing. An unsaved change left on
    // screen must still be there to save.
    static void shownIsStored(Editor& e)
    {
        WinMain& w = e.w;
        if (e.modified()) {
            QVERIFY(w.PushButtSauvFich()->isEnabled());
            return;
        }
        const View before = viewOf(w);
        const std::size_t boxes = e.dialogs.boxes.size();
        w.PopupCartes()->setListIndex(w.PopupCartes()->ListIndex());
        QCOMPARE(viewOf(w), before);
        QCOMPARE(e.dialogs.boxes.size(), boxes);
        QVERIFY(!e.modified());
    }

private slots:
    void init() { m_keys.setModifiers(Qt::NoModifier); }

    void cell_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Command>("command");
        const std::pair<State, const char*> states[] = {
            { State::Unchanged, "nothing changed" }, { State::Name, "a name" },
            { State::Picture, "a picture" },         { State::Turn, "a turn" },
            { State::Text, "a text" },               { State::Sound, "a sound" },
            { State::TurnRunning, "a turn running" }, { State::ThirtyCards, "30 cards" },
            { State::NewPair, "the new-pair row" },  { State::NoCardGame, "no card game" },
        };
        const std::pair<Command, const char*> commands[] = {
            { Command::CardsPopup, "cards popup" },
            { Command::GamesPopup, "games popup" },
            { Command::GamesPopupNew, "games popup, Nouveau" },
            { Command::ArrowDown, "Down" },
            { Command::AltArrowDown, "Alt+Down" },
            { Command::Save, "Enregistrer" },
            { Command::ClearCard, "Effacer carte" },
            { Command::Swap, "swap" },
            { Command::New, "Nouveau" },
            { Command::Duplicate, "Dupliquer" },
            { Command::Rename, "Renommer" },
            { Command::Delete, "Supprimer" },
            { Command::Import, "Importer" },
            { Command::Export, "Exporter" },
            { Command::TextImport, "text import" },
            { Command::LaunchTest, "Lancer, Tester" },
            { Command::LaunchCancel, "Lancer, Annuler" },
            { Command::LaunchNoTest, "Lancer, Ne pas tester" },
            { Command::Preferences, "Préférences" },
            { Command::PreferencesOk, "Préférences, OK" },
            { Command::ExitBack, "Exit, Revenir" },
            { Command::ExitContinue, "Exit, Continuer" },
            { Command::CloseBack, "close, Revenir" },
            { Command::CloseContinue, "close, Continuer" },
        };
        for (const auto& [state, stateName] : states) {
            for (const auto& [command, commandName] : commands)
                QTest::addRow("%s / %s", stateName, commandName) << state << command;
        }
    }

    void cell()
    {
        QFETCH(State, state);
        QFETCH(Command, command);
        Editor e(state);
        WinMain& w = e.w;
        QSemaphore started;
        QSemaphore go;
        // A turn held is let go whatever the cell's outcome, and joined.
        auto release = qScopeGuard([&go] {
            go.release(16);
            testsupport::waitUntil([] { return bdxcreator::app()->ThrPn1 == -1; });
        });
        build(e, state, started, go);
        if (QTest::currentTestFailed())
            return;
        const auto stored = digests(e.f.jeux);
        const bool running = state == State::TurnRunning;
        const bool questionAsked = unsaved(state);
        const bool modifiedBefore = e.modified();

        run(e, command, questionAsked && !running);
        if (running) {
            // Nothing runs while a turn does; it ends as it would have.
            QVERIFY(e.dialogs.boxes.empty());
            go.release();
            QVERIFY(Editor::idle());
        }

        // No internal box but the naming window's own over an empty
        // collection, and no message the command does not give.
        QStringList internal;
        if (state == State::NoCardGame && command == Command::Rename)
            internal << QStringLiteral("Please contact the authors.\nWinNomDossJeu : App.ThrPt1 should contains more "
                                       "than 2 characters.");
        QCOMPARE(e.dialogs.plainMessages, internal);
        QStringList allowed = messagesOf(command);
        if (questionAsked)
            allowed << Loc::Txt_CarteNonSauvees();
        for (const auto& box : e.dialogs.boxes) {
            const QString& message = box.request.message;
            QVERIFY2(!message.contains(QStringLiteral("contact the authors")), qPrintable(message));
            if (command == Command::Save)
                continue;
            const bool known = std::any_of(allowed.cbegin(), allowed.cend(),
                                           [&message](const QString& text) { return message.startsWith(text); });
            QVERIFY2(known, qPrintable(message));
        }
        QVERIFY2(e.dialogs.answers.empty() || command == Command::Save || running || command == Command::ExitBack
                     || command == Command::CloseBack || !asks(command) || e.modalWindows > 0
                     || e.dialogs.answers.size() < 2,
                 "a question was not asked");

        if (command != Command::Save)
            QCOMPARE(digests(e.f.jeux), stored);

        // The program quits unless the user goes back to changes not saved;
        // never while a turn runs.
        const bool quits = !running
            && (command == Command::ExitContinue || command == Command::CloseContinue
                || (!modifiedBefore && (command == Command::ExitBack || command == Command::CloseBack)));
        if (quits) {
            QTRY_COMPARE_WITH_TIMEOUT(e.f.exits, QList<int>({ 0 }), testsupport::kWaitBoundMs);
            return;
        }
        QVERIFY(e.f.exits.isEmpty());
        QVERIFY(Editor::idle());

        shownIsStored(e);
        if (QTest::currentTestFailed())
            return;

        // The next command works: another row, from its files.
        e.dialogs.boxes.clear();
        e.dialogs.plainMessages.clear();
        e.dialogs.answers = { 2 };
        const bool wasModified = e.modified();
        const int next = w.PopupCartes()->ListIndex() == 3 ? 4 : 3;
        Editor::choose(w.PopupCartes(), next);
        QCOMPARE(w.PopupCartes()->ListIndex(), next);
        QCOMPARE(w.TxtFieldNomC()->text(), w.PopupCartes()->List(next));
        QCOMPARE(e.dialogs.boxes.size(), std::size_t(wasModified ? 1 : 0));
        QVERIFY(!e.modified());
        QVERIFY(e.dialogs.plainMessages.isEmpty());
    }

    // While the preferences are open, the window behind them takes no
    // command: every menu item is off, and the window is blocked.
    void preferencesOpen_refusesEveryCommand_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* item : { "FichierOuvrFich", "FichierSauvFich", "FichierNouvJeuC", "FichierDupliqJeuC",
                                  "FichierRenomJeuC", "FichierSuppJeuC", "FichierImpFichText", "FichierImpDossJeu",
                                  "FichierExpDossJeu", "FichierReFormatCtext", "FichierRefaireMenuJ",
                                  "FichierLanceBdxJeu", "FichierQuitter", "ApplePrefs" })
            QTest::newRow(item) << QString::fromLatin1(item);
    }

    void preferencesOpen_refusesEveryCommand()
    {
        QFETCH(QString, item);
        Editor e(State::Picture);
        WinMain& w = e.w;
        e.show(QStringLiteral("P03"));
        e.openOnCard1(QStringLiteral("photo.png"));
        const View before = viewOf(w);
        const auto stored = digests(e.f.jeux);
        e.modalGuard.stop();
        e.dialogs.boxes.clear();
        e.dialogs.answers = { 2 };
        bool tried = false;
        QTimer::singleShot(0, &w, [&] {
            auto* prefs = qobject_cast<bdxcreator::WinPrefs*>(QApplication::activeModalWidget());
            if (prefs == nullptr)
                return;
            tried = true;
            // A failed check returns here: the preferences close all the same.
            const testsupport::ModalCloser closer(prefs);
            QAction* action = menuItem(item.toLatin1().constData());
            bdxcreator::app()->Event_EnableMenuItems();
            // Exit stays on: the window refuses to close while the menus are off.
            QVERIFY(action && (item == QStringLiteral("FichierQuitter") || !action->isEnabled()));
            action->trigger();
            QVERIFY(QApplication::activeModalWidget() == prefs);
            // The window's keys do not reach it.
            const int row = w.PopupCartes()->ListIndex();
            QTest::keyClick(w.windowHandle(), Qt::Key_Down);
            QCOMPARE(w.PopupCartes()->ListIndex(), row);
            prefs->PushButtAnnuler()->click();
        });
        QVERIFY(Editor::choose("ApplePrefs"));
        QVERIFY(tried);
        e.modalGuard.start(0);
        // Only the question of the preferences themselves showed.
        QCOMPARE(e.dialogs.boxes.size(), std::size_t(1));
        QVERIFY(e.dialogs.plainMessages.isEmpty());
        QVERIFY(e.f.exits.isEmpty());
        QCOMPARE(digests(e.f.jeux), stored);
        // The change dropped by that question is gone from the screen.
        QVERIFY(!(viewOf(w) == before));
        shownIsStored(e);
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorStatesCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}
#include "tst_editor_states_commands.moc"
