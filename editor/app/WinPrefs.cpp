/*
 * Edits the preferences in a modal window: the root folder of the card games, the default text
 * size and the check-box options. Opening copies the current values into the controls and the root
 * into TampDossJ, a working copy that is all the folder button changes. OK alone writes the values
 * back to App and the main window; Cancel just closes. The window is shared through a QPointer
 * that winPrefs fills on demand and showWinPrefs lets go after closing. The main window is reached
 * by casts to its interfaces, which may yield null.
 */
#include "app/WinPrefs.h"

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/PrefsWindow.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Remove.h"
#include "platform/BeepService.h"
#include "platform/KeyService.h"
#include "ui/OverlayLabel.h"
#include "ui/WindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace bdxcreator {

namespace {

constexpr int kLargeur = 400;
constexpr int kHauteur = 256;

// A QPointer turns null by itself when its window is destroyed, for instance along with its
// parent, so winPrefs then builds a new window instead of returning a dangling pointer.
QPointer<WinPrefs>& instance()
{
    static QPointer<WinPrefs> fenetre;
    return fenetre;
}

// Asks the window host for another of its interfaces. The result is null without an App, without a
// host, or when the host does not implement Cote, so callers must test it.
template <class Cote>
Cote* coteFenetre()
{
    App* application = app();
    return application ? dynamic_cast<Cote*>(application->windowHost()) : nullptr;
}

QPushButton* bouton(QWidget* parent, const QString& texte, QRect place)
{
    auto* b = new QPushButton(texte, parent);
    b->setGeometry(place);
    // In a Qt dialog a focused auto-default button takes the Enter key; with this off, Enter stays
    // with the default button, OK.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* caseACocher(QWidget* parent, const QString& texte, QRect place)
{
    auto* c = new QCheckBox(texte, parent);
    c->setGeometry(place);
    return c;
}

// The text of the working root in the path label: its absolute path as the
// system writes it, ending with "/". Empty for a folder that the preferences
// file could not store.
QString texteChemin(const QFileInfo& dossier)
{
    return Fncts::NativePath_f(dossier, true);
}

// Whether two roots name the same folder: their paths compared exactly,
// letter case heeded, as the file systems here do.
bool memeDossier(const QFileInfo& a, const QFileInfo& b)
{
    // cleanPath evens out the spelling: "/Jeux/" and "/Jeux/a/.." both compare equal to "/Jeux".
    // Links are not resolved, so a folder reached through a link counts as another one.
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

} // namespace

WinPrefs::WinPrefs(QWidget* parent)
    : ModalWindow(parent)
{
    Layout();
    CreateControls();
}

void WinPrefs::Layout()
{
    setWindowTitle(Localisation::WinPref_Title());
    setFixedSize(kLargeur, kHauteur);
}

void WinPrefs::CreateControls()
{
    m_stTextPathDossBtn = common::makeLabel(this, Localisation::StTxtPathDossJeux(), { 20, 20, 130, 20 },
                                            Qt::AlignLeft | Qt::AlignVCenter);
    m_stTextDossJeuxPath = common::makeLabel(this, QString(), { 60, 44, 320, 52 }, Qt::AlignLeft | Qt::AlignTop, 12);
    m_stTextDossJeuxPath->setWordWrap(true);
    m_checkBoxAutoUpdt = caseACocher(this, Localisation::Pref_ChBoxAutoUpdt(), { 20, 171, 360, 20 });
    m_pushButtChoiDossJeux = bouton(this, Localisation::Btn_ChoisirDoss(), { 169, 20, 130, 20 });
    m_pushButtChoiDossJeux->setToolTip(Localisation::Btn_ChDossWpref_HT());
    m_pushButtAnnuler = bouton(this, Localisation::Btn_Annuler(), { 199, 216, 100, 20 });
    setCancelButton(m_pushButtAnnuler);
    m_popupTailleTextCartes = new QComboBox(this);
    m_popupTailleTextCartes->setGeometry(320, 107, 60, 20);
    // The row's text is the value itself: opening compares it with the stored size and OK reads it
    // back as a number, so a row must stay a plain number.
    for (int taille = 9; taille <= 19; ++taille)
        m_popupTailleTextCartes->addItem(QString::number(taille));
    m_popupTailleTextCartes->setCurrentIndex(0);
    m_staticText15 = common::makeLabel(this, Localisation::Pref_StTextTtextCarte(), { 20, 107, 294, 20 },
                                       Qt::AlignRight | Qt::AlignVCenter);
    m_checkBoxCreDossJ = caseACocher(this, Localisation::Pref_ChBoxCreDossJ(), { 20, 139, 360, 20 });
    m_checkBoxCreDossJ->setToolTip(Localisation::Pref_ChBoxCreDossJ_HT());
    m_pushButtOk = bouton(this, Localisation::Btn_Ok(), { 311, 216, 69, 20 });
    m_pushButtOk->setDefault(true);

    connect(m_pushButtChoiDossJeux, &QPushButton::clicked, this, &WinPrefs::PushButt_ChoiDossJeux_Action);
    connect(m_pushButtAnnuler, &QPushButton::clicked, this, &WinPrefs::PushButtAnnuler_Action);
    connect(m_pushButtOk, &QPushButton::clicked, this, &WinPrefs::PushButtOk_Action);

    setTabOrder(m_checkBoxAutoUpdt, m_pushButtChoiDossJeux);
    setTabOrder(m_pushButtChoiDossJeux, m_pushButtAnnuler);
    setTabOrder(m_pushButtAnnuler, m_pushButtOk);
    setTabOrder(m_pushButtOk, m_popupTailleTextCartes);
    setTabOrder(m_popupTailleTextCartes, m_checkBoxCreDossJ);
    // The overlay comes with the window; it stays the last control.
    if (common::LabBlockUI* overlay = LabBlockUI(0))
        overlay->raise();
}

void WinPrefs::openingWork()
{
    Event_Open();
}

void WinPrefs::Event_Open()
{
    Fncts::DecPosCtrl(this);
    App* application = app();
    if (application && application->windowHost()) {
        if (const QWidget* main = application->windowHost()->hostWidget())
            common::placeDialogOver(*this, *main);
    }
    prepareModal();

    const QFileInfo dossJeux = application ? application->DossJeux : QFileInfo();
    // App keeps its own root until OK, which lets Cancel drop a choice without undoing anything.
    TampDossJ = Fncts::MemeItem(dossJeux);
    m_stTextDossJeuxPath->setText(Fncts::PasNil_Existe_Alias(dossJeux, true) ? texteChemin(TampDossJ)
                                                                             : Localisation::Txt_Attente());

    const PrefsWindow* fenetre = coteFenetre<PrefsWindow>();
    // 10 is used when the host offers no PrefsWindow. The size is compared as text: 12 passes rows
    // 0 to 2 (9, 10, 11) and stops at row 3.
    const QString voulue = QString::number(fenetre ? fenetre->DefTailleTextCartes() : 10);
    // Each row is selected before it is compared: no match leaves the last.
    for (int rang = 0; rang < m_popupTailleTextCartes->count(); ++rang) {
        m_popupTailleTextCartes->setCurrentIndex(rang);
        if (m_popupTailleTextCartes->currentText() == voulue)
            break;
    }
    // Without an App both boxes open unticked.
    m_checkBoxCreDossJ->setChecked(application && application->AutoCreDossJ);
    m_checkBoxAutoUpdt->setChecked(application && application->AutoCheckUpdt);
}

void WinPrefs::PushButt_ChoiDossJeux_Action()
{
    // With Alt held the button shows the folder instead of asking for another. It works on
    // TampDossJ, so a folder just chosen is the one shown, even before OK has stored it.
    if (platform::keys().modifiers() & Qt::AltModifier) {
        if (Fncts::PasNil_Existe_Alias(TampDossJ, true))
            Fncts::RevealEltFinder(TampDossJ);
        else
            platform::beeper().beep();
        return;
    }
    const QFileInfo choisi = Fncts::MyDialogFolder(TampDossJ, Localisation::Txt_SelectDossCG(), nullptr);
    const QFileInfo dossier = Fncts::MemeItem(choisi);
    // A cancelled dialog keeps the previous folder and its label.
    if (Fncts::IsNone(dossier))
        return;
    // So does a folder that the preferences file cannot store, and the user
    // is told which one.
    const QString chemin = texteChemin(dossier);
    if (chemin.isEmpty()) {
        platform::beeper().beep();
        // The path shown is taken from dossier, since chemin is empty in this branch.
        Fncts::MyDialogBox(Localisation::Txt_CheminDossNonEnreg() + u'\n'
                               + QDir::toNativeSeparators(dossier.absoluteFilePath()),
                           QString(), Localisation::Btn_Ok(), QString(), QString(), 1, this);
        return;
    }
    // Folder and label change together, after the refusals above, so the label keeps naming the
    // folder that OK would store.
    TampDossJ = dossier;
    m_stTextDossJeuxPath->setText(chemin);
}

void WinPrefs::PushButtAnnuler_Action()
{
    closeAnswered(QDialog::Rejected);
}

// Applies the root, then the text size, then the options. A part whose target is absent is skipped
// without stopping the others, and the dialog closes as accepted in every case.
void WinPrefs::PushButtOk_Action()
{
    App* application = app();
    PrefsWindow* fenetre = coteFenetre<PrefsWindow>();
    PrefsDialogWindow* cartes = coteFenetre<PrefsDialogWindow>();

    // A working folder that fails this test is not stored: App keeps its previous root, and the
    // other preferences are still applied.
    if (application && Fncts::PasNil_Existe_Alias(TampDossJ, true)) {
        const QFileInfo ancien = application->DossJeux;
        // Pressing OK with the same root skips the whole block, so the list of card games is not
        // rebuilt for nothing. A first root, with none before it, counts as a change.
        if (Fncts::IsNone(ancien) || !memeDossier(TampDossJ, ancien)) {
            // An unset DossImpExp inherits the previous root, taken from the copy made before
            // DossJeux is overwritten. One that is already set is kept.
            if (Fncts::IsNone(application->DossImpExp))
                application->DossImpExp = Fncts::MemeItem(ancien);
            application->DossJeux = Fncts::MemeItem(TampDossJ);
            // From the menu: the list of card games is rebuilt once the
            // dialog has closed; at start-up the opening builds it itself.
            if (application->initProg) {
                Fncts::DrapMenu = false;
                application->initProg = false;
                application->EnableMenuBoutons();
                // Set before the timer is armed, because ThrPt1 carries the request for the list's
                // rebuilding. initProg is already false by now, so this branch is not entered
                // again until it is raised.
                application->ThrPt1 = QStringLiteral("FairePopMjeux");
                if (cartes)
                    cartes->armerTimerAct(10);
            }
        }
    }

    // The rows run from 9 to 19, so the number fits a qint16.
    const qint16 taille = qint16(m_popupTailleTextCartes->currentText().toInt());
    if (fenetre && taille != fenetre->DefTailleTextCartes()) {
        // Has to come before the redrawing below, which takes the new default for cards of size 0.
        fenetre->setDefTailleTextCartes(taille);
        // Cards of size 0 now show the new size; the others are drawn again
        // unchanged. Nothing is marked modified.
        if (cartes && cartes->TypCart1() == QLatin1String(kTypeCarteTexte)) {
            cartes->MisEnFormTxtAreaC1();
            cartes->setImgCarte1(cartes->FaireCtext(cartes->FaireFtext(cartes->Carte1())));
        }
        // Tested apart from card 1, since either card may be a text card without the other being
        // one.
        if (cartes && cartes->TypCart2() == QLatin1String(kTypeCarteTexte))
            cartes->setImgCarte2(cartes->FaireCtext(cartes->FaireFtext(cartes->Carte2())));
    }

    if (application) {
        application->AutoCreDossJ = m_checkBoxCreDossJ->isChecked();
        application->AutoCheckUpdt = m_checkBoxAutoUpdt->isChecked();
    }
    closeAnswered(QDialog::Accepted);
}

WinPrefs* winPrefs()
{
    // A reference to the shared pointer, not a copy: the assignment below also stores the new
    // window for later calls.
    QPointer<WinPrefs>& fenetre = instance();
    if (!fenetre) {
        App* application = app();
        QWidget* parent = application && application->windowHost() ? application->windowHost()->hostWidget() : nullptr;
        fenetre = new WinPrefs(parent);
    }
    return fenetre;
}

void showWinPrefs()
{
    WinPrefs* fenetre = winPrefs();
    // Returns once the dialog has closed; only then may the window be let go. The shared pointer
    // is handed over too, so that the next opening can start from a new window.
    fenetre->showModal();
    common::letGo(instance(), fenetre);
}

} // namespace bdxcreator
