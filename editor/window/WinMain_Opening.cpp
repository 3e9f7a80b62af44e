/*
 * Brings the main window from built to usable. Event_Open sets the start values and layout, then
 * passes through two gates: the preferences folder, without which the window closes again, and the
 * games root, which may end unusable without stopping the start. The preferences are read between
 * the two, so the root tested is the one held by App after that read. The result for the root then
 * feeds the games list and the card list, and the daily update check comes last.
 */
#include "window/WinMain.h"

#include "app/App.h"
#include "app/EditorPrefs.h"
#include "app/EditorTexts.h"

#include "FolderEntries.h"
#include "Fncts/Colours.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Small.h"
#include "UpdateCheck.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QTextEdit>
#include <QTimer>

// The opening event of the main window: the editor's own start-up.

namespace bdxcreator {

namespace {

// Folder name for a new games root in the documents folder, unless the recorded root lay there
// under a name of its own.
const QString kDossierJeuxPropose = QStringLiteral("DurazEdeziDev");

} // namespace

// The order matters: preferences are loaded before the window is shown and before dossierJeux()
// runs, and the lists are filled only once the root is settled. DrapMenu stays false until then.
void WinMain::Event_Open()
{
    App* a = app();
    noter("SliderHc1_Open");
    SliderHc1_Open();

    Fncts::DecPosCtrl(contenu());
    Fncts::DrapMenu = false;
    m_TimerAct->setInterval(10);
    a->ThrPt1 = QString();
    a->ThrPn1 = -1;
    a->DrapOkQuit = false;
    a->DateDuJour = Fncts::MemeDate(QDateTime::currentDateTime());

    // ImgExt and ImgTyp are read by position: an empty type name belongs to the nearest named one
    // before it. ".jpeg" at 3 finds an empty name and falls back to "Jpeg" at 2; ".tif" at 6 lies
    // past the six names and so has no type. Inserting an entry in one list alone shifts the
    // pairs.
    ImgExt = { QStringLiteral(".bmp"), QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
               QStringLiteral(".pct"), QStringLiteral(".pict"), QStringLiteral(".tif"), QStringLiteral(".tiff"),
               QStringLiteral(".gif") };
    ImgTyp = { QStringLiteral("Bmp"), QStringLiteral("Png"), QStringLiteral("Jpeg"), QString(), QStringLiteral("Pict"),
               QString() };
    TextExt = { QStringLiteral(".txt") };
    TextTyp = { QStringLiteral("Text") };
    // Same pairing as for pictures: ".aif" at 1 has an empty name and takes "Aiff" from 0.
    SonExt = { QStringLiteral(".aiff"), QStringLiteral(".aif"), QStringLiteral(".wav"), QStringLiteral(".mp3"),
               QStringLiteral(".sfil") };
    SonTyp = { QStringLiteral("Aiff"), QString(), QStringLiteral("WAVE"), QStringLiteral("MPG3"), QStringLiteral("Sfil") };

    ImgCarte1 = QImage();
    ImgCarte2 = QImage();
    DrapSauverCart1 = false;
    DrapSauverCart2 = false;
    TypCart1.clear();
    TypCart2.clear();
    // Black without a colour of its own (fully transparent).
    CoulTextCart1 = QColor(0, 0, 0, 0);
    CoulTextCart2 = QColor(0, 0, 0, 0);

    RedimFenetr();

    m_TxtAreaC1->move(m_CanvC1->x() + 4, m_TxtAreaC1->y());
    m_TxtAreaC1->move(m_TxtAreaC1->x(), m_CanvC1->y() + 7);
    ReDimCanv();
    // Sets the colour swatch inside its button, leaving 4 pixels at the left, top and right and 3
    // below: a 40 x 27 button gets a 32 x 20 swatch.
    const auto poserNuancier = [](Canvas* swatch, const QPushButton* button) {
        swatch->setGeometry(button->x() + 4, button->y() + 4, button->width() - 8, button->height() - 7);
    };
    poserNuancier(m_CanvSelColFdImg, m_PushButtSelColFdImg);
    poserNuancier(m_CanvSelColText, m_PushButtSelColText);

    if (!dossierPreferences()) {
        echecDossierPreferences();
        return;
    }
    // The preferences' default background, which a stored colour replaces.
    CoulFondCanv = QColor(255, 255, 255);
    CouleurFondLue.clear();
    const bool premierDemarrage = appPrefsCharger();

    show();
    m_CanvFocus->setFocus(Qt::OtherFocusReason);

    Fncts::ColConvLire(CoulFondCanv, CouleurFondLue);
    if (CoulFondCanv.alpha() != 255) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, WinMain.Open - PrefsCharger\n"
                                                        "Can't select a color with transparency."),
                                         this);
        CoulFondCanv.setAlpha(255);
    }

    if (premierDemarrage)
        montrerWinInfos();

    const bool racineUtilisable = dossierJeux();

    Fncts::DrapMenu = true;
    m_CanvSelColFdImg->update();
    // Cards are dropped from the file manager: every card file's extension.
    m_CanvC1->AcceptFileDrop(ImgExt + TextExt + SonExt);

    FairePopJeux(racineUtilisable);
    bool alertes = false;
    const QString ligne = m_PopupJeux->Text();
    // A row that begins with a backslash is not a game's name. NomJeuCour then stays empty, which
    // jugerDepot() reads as no current game.
    if (ligne.startsWith(QLatin1Char('\\')) || m_PopupJeux->ListIndex() < 0) {
        NomJeuCour.clear();
    } else {
        NomJeuCour = ligne;
        alertes = true;
    }
    FairePopCartes(racineUtilisable, alertes, QString());

    if (EdTailleTextCart1 == 0)
        m_EdFieldTaillTxtC1->setText(QString());
    else
        m_EdFieldTaillTxtC1->setText(QString::number(EdTailleTextCart1));

    // Handlers such as TxtFieldNomC_TextChange treat changes as the window's own until this is
    // set. Row 3 is the first after the notice, background and back rows.
    a->initProg = true;
    m_PopupCartes->setListIndex(3);

    verificationQuotidienne();
}

// A folder set in m_dossierPref takes precedence over the application's own. The choice is stored
// in App even when the test fails.
bool WinMain::dossierPreferences()
{
    App* a = app();
    a->DossierPref = QFileInfo(m_dossierPref.isEmpty() ? a->prefsFolder() : m_dossierPref);
    return Fncts::EstDossierUtilisable(a->DossierPref);
}

// Menus and initProg are put back as after a complete start before the window is asked to close.
void WinMain::echecDossierPreferences()
{
    App* a = app();
    platform::beeper().beep();
    platform::dialogs().plainMessage(
        QStringLiteral("Error !\nPlease contact the authors.\n\nImpossible to create the Preferences folder."), this);
    Fncts::DrapMenu = true;
    appEnableMenuBoutons();
    a->initProg = true;
    close();
}

// Tries in turn the recorded root, the user's choice in the preferences window, the recorded root
// made again in place, and last a folder in the documents folder. Returns whether a->DossJeux ends
// up usable.
bool WinMain::dossierJeux()
{
    namespace Loc = bdxcreator::Localisation;
    App* a = app();
    bool utilisable = Fncts::EstDossierUtilisable(a->DossJeux);
    if (!utilisable && !a->AutoCreDossJ) {
        platform::beeper().beep();
        Fncts::MyDialogBox(Loc::Txt_DabSelDossCG() + QStringLiteral("\n \n") + Loc::Txt_SiPasCreeDsPref(), QString(),
                           Loc::Menu_Preferences(), QString(), QString(), 0, this);
        montrerWinPrefs();
        // The user may have chosen a root in that window. If not, the creation below goes ahead
        // all the same.
        utilisable = Fncts::EstDossierUtilisable(a->DossJeux);
    }

    const QString documents = dossierDocuments();
    QString nom = kDossierJeuxPropose;
    if (!utilisable && !Fncts::IsNone(a->DossJeux)) {
        const QString parent = a->DossJeux.absolutePath();
        if (!documents.isEmpty() && QDir::cleanPath(parent) == QDir::cleanPath(documents)) {
            // It lay in the documents folder: made again there below.
            nom = a->DossJeux.fileName();
        } else {
            // mkdir makes one level only: when the parent is missing too, this fails and the
            // documents folder is used, under the proposed name.
            QDir().mkdir(a->DossJeux.absoluteFilePath());
            if (Fncts::EstDossierUtilisable(a->DossJeux)) {
                // QFileInfo caches what it read, so it must be refreshed once the folder exists.
                a->DossJeux.refresh();
                platform::beeper().beep();
                const QString chemin = Fncts::NativePath_f(a->DossJeux, true);
                Fncts::MyDialogBox(Fncts::FracTexte(Loc::Txt_DossCGrecree(), 1) + chemin
                                       + Fncts::FracTexte(Loc::Txt_DossCGrecree(), 2),
                                   QString(), Loc::Btn_Ok(), QString(), QString(), 0, this);
                utilisable = true;
            }
        }
    }

    if (!utilisable) {
        // Without a documents folder the root stays unusable; the games list
        // says so.
        if (documents.isEmpty() || !Fncts::EstDossierUtilisable(QFileInfo(documents)))
            return false;
        // nom may be the recorded root's own name, which may begin with ":".
        a->DossJeux = QFileInfo(common::EntryFolder(documents).filePath(nom));
        // A folder already there is taken up without a message.
        if (Fncts::EstDossierUtilisable(a->DossJeux))
            return true;
        QDir().mkdir(a->DossJeux.absoluteFilePath());
        a->DossJeux.refresh();
        if (!Fncts::EstDossierUtilisable(a->DossJeux))
            return false;
        platform::beeper().beep();
        Fncts::MyDialogBox(Fncts::FracTexte(Loc::Txt_DossCGcreeDsDoc(), 1) + nom
                               + Fncts::FracTexte(Loc::Txt_DossCGcreeDsDoc(), 2),
                           QString(), Loc::Btn_Ok(), QString(), QString(), 0, this);
        utilisable = true;
    }
    return utilisable;
}

// The flag is set before the request goes out; on a day when no check is due it is true and
// nothing is sent.
void WinMain::verificationQuotidienne()
{
    App* a = app();
    if (!common::UpdateCheck::isDueToday(a->AutoCheckUpdt, a->DateDuJour, a->DateDerLaunch)) {
        Fncts::AlertVerAjour = true;
        return;
    }
    Fncts::AlertVerAjour = false;
    EnvoyerVerMaJ();
}

} // namespace bdxcreator
