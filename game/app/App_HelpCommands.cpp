// The help and about commands.

#include "App.h"

#include "app/MenuItems.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/DialogService.h"
#include "platform/Launcher.h"

#include <QDir>
#include <QUrl>

namespace brindlex {

namespace {

// A read-me document of the folder "ReadMe" beside the program.
QFileInfo readMeItem(const QString& name)
{
    // The path starts from the executable's folder, so the working folder has no influence.
    // Whether the file exists is left to the callers.
    return QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ReadMe/") + name));
}

// The page of frequently asked questions, on the site of the version file.
QUrl faqAddress()
{
    return QUrl(QStringLiteral(BDX_UPDATE_URL)).resolved(QUrl(QStringLiteral("Brindlex_FAQ.html")));
}

void reportMissingReadMe(const QFileInfo& item)
{
    platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, Help menu\n"
                                                    "This file should exists :\n")
                                         + Fncts::NativePath_f(item, true),
                                     nullptr);
}

} // namespace

// Returns true on each path, a disabled item included, so the result does not tell whether
// anything was opened.
bool App::_AideAide_Action()
{
    if (!itemEnabled(AideAide()))
        return true;
    const QFileInfo item = readMeItem(Localisation::NameFichReadMe());
    if (Fncts::PasNil_Existe_Alias(item, true)) {
        const QString message =
            common::fillMarks(Localisation::Txt_AideDispo(), {common::programName(), Fncts::TypeCompil()});
        // The answer numbers the buttons in argument order: 1 opens the read-me, 2 closes and does
        // nothing more, 3 opens the questions page. OpenDocument runs only for answer 1, because
        // && stops at the first false operand.
        const qint16 answer = Fncts::MyDialogBox(message, QString(), Localisation::Btn_OuvrirAide(),
                                                 Localisation::Btn_Fermer(), Localisation::Btn_FAQ(), 0, nullptr);
        // A desktop without a program for the read-me gets the help-missing
        // dialog rather than nothing.
        if (answer == 1 && !OpenDocument(item.absoluteFilePath()))
            offerAboutInstead();
        else if (answer == 3)
            platform::launcher().openUrl(faqAddress());
        return true;
    }
    // Two boxes follow each other here: the path of the missing file, then the choice between the
    // about window and the web page.
    reportMissingReadMe(item);
    offerAboutInstead();
    return true;
}

// Fallback of the help command, used both when the read-me is missing and when it cannot be
// opened. Answer 2, the close button, matches neither test and ends the command.
void App::offerAboutInstead()
{
    const QString message = common::msgHelpNotAvailable(common::programName(), Localisation::Menu_AppleApropos1());
    const qint16 answer = Fncts::MyDialogBox(message, QString(), Localisation::Btn_LireAbout(),
                                             Localisation::Btn_Fermer(), Localisation::Btn_FAQ(), 0, nullptr);
    if (answer == 1)
        ShowWinInfos();
    else if (answer == 3)
        platform::launcher().openUrl(faqAddress());
}

// Tells a missing file and a file that will not open with different messages. Unlike the help
// command, it offers neither the about window nor the web page afterwards.
bool App::_AidePerso_Action()
{
    if (!itemEnabled(AidePerso()))
        return true;
    const QFileInfo item = readMeItem(Localisation::NameFichPersoBdx());
    if (!Fncts::PasNil_Existe_Alias(item, true))
        reportMissingReadMe(item);
    else if (!OpenDocument(item.absoluteFilePath()))
        platform::dialogs().plainMessage(QStringLiteral("Le fichier suivant n'a pas pu être ouvert :\n")
                                             + Fncts::NativePath_f(item, true),
                                         nullptr);
    return true;
}

// Opens the same window as answer 1 of offerAboutInstead.
bool App::_AppleAPropos_Action()
{
    if (!itemEnabled(AppleAPropos()))
        return true;
    ShowWinInfos();
    return true;
}

bool App::_AppleAPropJeu_Action()
{
    if (!itemEnabled(AppleAPropJeu()))
        return true;
    // The card game's own notice, not the note of the last pair found.
    FichWinCopRight = QFileInfo();
    // AppDialogsHost hands FichWinCopRight to the dialogs, so the field has to be emptied before
    // the window is shown.
    ShowWinCopyRgPaire();
    return true;
}

bool App::_AppleVMaJ_Action()
{
    if (!itemEnabled(AppleVMaJ()))
        return true;
    // No result is looked at here, so the command counts as handled whatever becomes of the
    // request.
    SendUpdateRequest();
    return true;
}

} // namespace brindlex
