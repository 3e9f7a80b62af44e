// The help, about, update-check and game-launch commands.

#include "App.h"

#include "app/EditorTexts.h"
#include "app/FileTypes.h"
#include "app/MenuItems.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "GameRef.h"
#include "MessageTexts.h"
#include "ProgramFinder.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/Launcher.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

namespace bdxcreator {

namespace {

const QString kProgramName = QStringLiteral("BdxCreator");

} // namespace

// The file name replaces the last path segment of the update-check address, so a base ending in
// "/dir/check.txt" with "BdxCreator_FAQ.html" gives "/dir/BdxCreator_FAQ.html". The pages opened
// this way must therefore sit in the same folder as the update check's target.
QUrl App::siteAddress(const QString& fileName)
{
    return QUrl(QStringLiteral(BDX_UPDATE_URL)).resolved(QUrl(fileName));
}

QWidget* App::dialogParent() const
{
    return m_windowHost ? m_windowHost->hostWidget() : nullptr;
}

bool App::_AideAide_Action()
{
    if (!itemEnabled(AideAide()))
        return true;
    const QString message = common::msgHelpNotAvailable(kProgramName, Localisation::Menu_AppleApropos());
    // The answer is the position of the button in the call: 1 opens the about window, 3 the FAQ
    // page, and 2 just closes the message.
    const qint16 answer = Fncts::MyDialogBox(message, QString(), Localisation::Btn_LireAbout(),
                                             Localisation::Btn_Fermer(), Localisation::Btn_FAQ(), 0, nullptr);
    if (answer == 1)
        ShowWinInfos();
    else if (answer == 3)
        platform::launcher().openUrl(siteAddress(QStringLiteral("BdxCreator_FAQ.html")));
    return true;
}

bool App::_AppleVMaJ_Action()
{
    if (!itemEnabled(AppleVMaJ()))
        return true;
    // The answer comes back through the main window's update check, which
    // reports every outcome while Fncts::AlertVerAjour is True.
    if (m_windowHost)
        m_windowHost->EnvoyerVerMaJ();
    return true;
}

bool App::_FichierLanceBdxJeu_Action()
{
    if (!itemEnabled(FichierLanceBdxJeu()))
        return true;
    // Asked before the program is looked for, so going back to unsaved cards leaves BdxJeu and the
    // clipboard untouched. Without a window there is nothing to ask and the command goes on.
    if (m_windowHost && !m_windowHost->VrifCartesSauvees())
        return true;

    // The user is asked only when the remembered path is not a program. Whatever the dialog
    // returns replaces BdxJeu before the second test, so a bad choice ends this command and the
    // next launch asks again.
    if (!common::isProgram(BdxJeu.filePath())) {
        BdxJeu = Fncts::MyDialogLoad(QFileInfo(QCoreApplication::applicationDirPath()),
                                     Localisation::Txt_SelectApplicBdxJeu(), FileTypes::QueApp().dialogFilter(),
                                     dialogParent());
        if (!common::isProgram(BdxJeu.filePath()))
            return true;
    }

    // The hand-over names the current card game's folder; no card game, no
    // games root or a name a hand-over cannot carry: nothing to test.
    const QString gameName = m_windowHost ? m_windowHost->NomJeuCour() : QString();
    QString handOver;
    if (!gameName.isEmpty() && Fncts::PasNil_Existe_Alias(DossJeux, true)) {
        const QString folder = common::checkedChildPath(DossJeux.absoluteFilePath(), gameName);
        if (!folder.isEmpty())
            handOver = common::writeHandOver(folder);
    }
    // 3 means start without testing. It stands when there is no hand-over, so the question is
    // skipped and the program still starts.
    qint16 answer = 3;
    if (!handOver.isEmpty())
        answer = Fncts::MyDialogBox(Localisation::Txt_TestJeuDsBdx(), QString(), Localisation::Btn_Tester(),
                                    Localisation::Btn_Annuler(), Localisation::Btn_NePasTester(), 0, dialogParent());

    if (answer == 1) {
        Fncts::PressPapTxt(handOver);
    } else {
        // An old hand-over would make the game load a card game not asked for.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard is emptied only when its text is recognised as a hand-over, whatever the
        // other status it parses to; other text the user copied stays.
        if (clipboard && common::parseHandOver(clipboard->text()).status != common::HandOverStatus::NotHandOver)
            Fncts::PressPapTxt(QString());
    }
    // Tested after the clipboard step on purpose: a cancel also clears an old hand-over, and only
    // then leaves without starting the program.
    if (answer == 2)
        return true;

    // The program gets no arguments; the card game's folder travels by the clipboard alone, which
    // is why the clipboard must be settled before the start.
    const QString program = BdxJeu.absoluteFilePath();
    if (!platform::launcher().startProgram(program, {})) {
        platform::beeper().beep();
        platform::dialogs().plainMessage(QStringLiteral("Impossible de lancer le programme :\n") + program,
                                         dialogParent());
    }
    return true;
}

} // namespace bdxcreator
