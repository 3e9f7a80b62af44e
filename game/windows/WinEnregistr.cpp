/*
 * Ranks a finished game's time among the best scores, then asks for the player's name and whether
 * to deal again, with which card game and how many cards. VerifierScore drives it: it sets the
 * host's Rang, opens the dialog, which reads that rank as it is built, and after showModal acts on
 * the host's ReponseAlerte. The dialog keeps its results in ScoresHost, where ClicButt stores the
 * choices and closingWork the name and the new entry. Until closingWork runs, a typed name reaches
 * only the row in the scores window, not the list of best scores.
 */
#include "windows/WinEnregistr.h"

#include "app/Ressources.h"
#include "windows/IconCanvas.h"
#include "windows/ScoresDisplay.h"
#include "windows/ScoresHost.h"
#include "windows/WinScores.h"
#include "windows/WindowKit.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Small.h"
#include "Fncts/Sound.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "TimeText.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/ScreenService.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <array>

namespace brindlex {

namespace {

constexpr int kWidth = 553;
constexpr int kHeight = 308;
constexpr int kLoadModeHeight = 150;

// Marks the rows of PopupJeux that stand for a separator of the games menu.
constexpr int kSeparatorRole = Qt::UserRole + 1;

// Design places of the controls that keep their distance to the bottom edge.
struct BottomPlace
{
    QWidget* control;
    // The control's y when the window is kHeight high.
    int top;
};

// The QPointer turns null by itself when the dialog is destroyed, so it never points at a deleted
// window.
QPointer<WinEnregistr>& instance()
{
    static QPointer<WinEnregistr> dialog;
    return dialog;
}

// The table holds functions, so only the sound asked for is fetched. Names are compared whole and
// with their case, so "Bravo" does not pick "Bravo2"; an unknown name gives nullptr.
platform::SoundRef shippedSound(const QString& name)
{
    using Accessor = platform::SoundRef (*)();
    static const std::array<std::pair<const char*, Accessor>, 7> sounds{{
        {"Hourra", &Hourra},
        {"Applause", &Applause},
        {"Bravo", &Bravo},
        {"Bravo2", &Bravo2},
        {"Aaah_de_justesse", &Aaah_de_justesse},
        {"Aaah_decuC", &Aaah_decuC},
        {"Buzzer", &Buzzer},
    }};
    for (const auto& [soundName, accessor] : sounds) {
        if (name == QLatin1String(soundName))
            return accessor();
    }
    return nullptr;
}

void deselectRow(int row)
{
    // A negative rank means that no row was highlighted, so the scores window is not even asked
    // for.
    if (row < 0)
        return;
    if (WinScores* scores = winScores()) {
        if (QTreeWidgetItem* item = scores->ListeScores()->topLevelItem(row))
            item->setSelected(false);
    }
}

} // namespace

// The order matters: Event_Open uses the controls that CreateControls makes.
WinEnregistr::WinEnregistr(ScoresHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    Layout();
    CreateControls();
    Event_Open();
}

WinEnregistr::~WinEnregistr() = default;

void WinEnregistr::Layout()
{
    setWindowTitle(Localisation::WinEnregistr_Title());
    setFixedSize(kWidth, kHeight);
}

// The tops given here to the question, the two popups, their labels and the two buttons are
// repeated in placeBottomControls, so a change to one must be made in both.
void WinEnregistr::CreateControls()
{
    m_txtFNom = new QLineEdit(this);
    m_txtFNom->setGeometry(88, 162, 290, 22);
    m_txtFNom->setFont(sized(m_txtFNom->font(), 12));
    connect(m_txtFNom, &QLineEdit::textChanged, this, &WinEnregistr::Txt_F_Nom_TextChange);

    m_labelNom = makeLabel(this, Localisation::WinEnregistr_LabelNom_Text(), {88, 143, 445, 16}, Qt::AlignLeft);
    m_labelNom->setFont(sized(m_labelNom->font(), 12));

    // The text here and in the title label only fills the place until VerifierScore sets both or
    // prepareLoadMode clears them.
    m_texte = makeLabel(this, QStringLiteral("Texte\n\n\n"), {88, 39, 445, 92}, Qt::AlignLeft | Qt::AlignTop);
    m_texte->setWordWrap(true);
    m_texte->setFont(sized(m_texte->font(), 12));

    m_texteTitre = makeLabel(this, QStringLiteral("Titre"), {88, 14, 445, 20}, Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = sized(m_texteTitre->font(), 12);
    bold.setBold(true);
    m_texteTitre->setFont(bold);

    m_redistrCartes = makeLabel(this, Localisation::WinEnregistr_RedistrCartes_Text(), {20, 200, 513, 20},
                                Qt::AlignHCenter | Qt::AlignVCenter);
    QFont question = m_redistrCartes->font();
    question.setBold(true);
    m_redistrCartes->setFont(question);

    m_boutonNon = new QPushButton(Localisation::Btn_Arreter(), this);
    m_boutonNon->setGeometry(353, 268, 74, 20);
    // Taking the focus does not make this the default button; that stays m_boutonOui.
    m_boutonNon->setAutoDefault(false);
    setCancelButton(m_boutonNon);
    connect(m_boutonNon, &QPushButton::clicked, this, [this] { ClicButt(false); });

    m_popupJeux = new QComboBox(this);
    m_popupJeux->setGeometry(88, 230, 290, 20);
    // Stands in the list until fillPopups clears it.
    m_popupJeux->addItem(Localisation::Txt_Attente());

    m_popupDistrib = new QComboBox(this);
    m_popupDistrib->setGeometry(433, 230, 100, 20);
    m_popupDistrib->addItem(Localisation::Txt_Attente());

    m_texteLabelJeu = makeLabel(this, Localisation::WinEnregistr_TexteLabelJeu_Text(), {20, 232, 62, 16},
                                Qt::AlignRight | Qt::AlignVCenter);
    m_texteLabelAvec = makeLabel(this, Localisation::WinEnregistr_TexteLabelAvec_Text(), {379, 232, 55, 16},
                                 Qt::AlignHCenter | Qt::AlignVCenter);

    m_boutonOui = new QPushButton(Localisation::Btn_Distribuer(), this);
    m_boutonOui->setGeometry(439, 268, 94, 20);
    m_boutonOui->setDefault(true);
    connect(m_boutonOui, &QPushButton::clicked, this, [this] { ClicButt(true); });

    m_canvIcon = new IconCanvas(this);
    m_canvIcon->move(20, 14);

    setTabOrder(m_txtFNom, m_popupJeux);
    setTabOrder(m_popupJeux, m_popupDistrib);
    setTabOrder(m_popupDistrib, m_boutonNon);
    setTabOrder(m_boutonNon, m_boutonOui);
}

void WinEnregistr::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonNon->setFont(sized(m_boutonNon->font(), 12));
    m_boutonOui->setFont(sized(m_boutonOui->font(), 12));
    placeOverMainWindow();

    prepareModal();
    // closingWork enables this and the reset button again, so every way of closing the dialog has
    // to go through it.
    m_host.setListeCartesEnabled(false);
    if (WinScores* scores = winScores())
        scores->BoutonReset()->setEnabled(false);

    // The remembered name, through the name rule like any other change.
    {
        // Blocked so that the rule runs from the direct call below alone, which also covers an
        // empty remembered name, for which setText would signal no change.
        const QSignalBlocker blocker(m_txtFNom);
        m_txtFNom->setText(m_host.NomRecord());
    }
    Txt_F_Nom_TextChange();
    // Only a game that earned a place gets a name; otherwise the field shows the remembered name
    // but cannot be edited.
    if (m_host.Rang() >= 0) {
        m_txtFNom->setEnabled(true);
        m_txtFNom->selectAll();
        m_txtFNom->setFocus();
    } else {
        m_txtFNom->setEnabled(false);
    }
    fillPopups();
}

void WinEnregistr::placeOverMainWindow()
{
    const QWidget* main = m_host.mainWindow();
    if (main == nullptr)
        return;
    const QPoint place = placeOver(main->geometry(), width(), platform::screen().size().width());
    setGeometry(QRect(place, size()));
}

void WinEnregistr::fillPopups()
{
    fillCardCountPopup(m_popupDistrib, m_host.NbCartes());

    // Row i stands for games-menu item i; the rows show the games' real names.
    m_popupJeux->clear();
    const QList<QAction*> items = m_host.FichSmJeu();
    // Also the limit by which ClicButt tells a menu row from the rows added for the current game.
    m_gamesMenuRows = int(items.size());
    int checked = -1;
    for (int i = 0; i < m_gamesMenuRows; ++i) {
        const QAction* item = items.at(i);
        // Separators keep a row of their own, since leaving them out would shift the later rows
        // away from their menu items.
        const bool separator = item == nullptr || item->isSeparator() || item->text() == QLatin1String("-");
        m_popupJeux->addItem(separator ? QStringLiteral("-") : Fncts::MenuLabEt(item->text(), false));
        m_popupJeux->setItemData(i, separator, kSeparatorRole);
        // The loop goes on after a ticked item, so with several ticked the last one is selected.
        if (item != nullptr && !separator && item->isChecked())
            checked = i;
    }
    // With 5 menu items, for example, row 5 becomes the separator and row 6 the current game,
    // which is then selected.
    if (checked < 0) {
        // The current card game is not in the games menu: it follows them.
        m_popupJeux->addItem(QStringLiteral("-"));
        m_popupJeux->setItemData(m_gamesMenuRows, true, kSeparatorRole);
        m_popupJeux->addItem(common::RetNomJeuSon(m_host.PathJeuCourant(), true));
        checked = m_gamesMenuRows + 1;
    }
    m_popupJeux->setCurrentIndex(checked);
}

// Only a name that passes the rule unchanged reaches the scores window. When the rule alters it,
// the setText below calls this method again through textChanged, and that inner call names the
// row, so the outer one just returns.
void WinEnregistr::Txt_F_Nom_TextChange()
{
    const QString cleaned = VerifTexte(m_txtFNom->text(), NomMaxLen);
    if (m_txtFNom->text() != cleaned) {
        platform::beeper().beep();
        m_txtFNom->setText(cleaned); // runs the rule again, which finds nothing
        return;
    }
    if (m_host.Rang() >= 0) {
        if (WinScores* scores = winScores())
            scores->setRowName(m_host.Rang(), cleaned);
    }
}

// Both buttons take this path: the card count and the card game chosen are stored on a no as well,
// and only the answer differs.
void WinEnregistr::ClicButt(bool answer)
{
    // A result of 1 goes on without a name, and closingWork then drops the entry; any other result
    // leaves the dialog open for a name to be typed.
    if (m_host.Rang() >= 0 && m_txtFNom->text().isEmpty()) {
        platform::beeper().beep();
        if (Fncts::MyDialogBox(Localisation::Txt_EntrezVotreNom(), QString(), Localisation::Btn_Continuer(),
                               Localisation::Btn_EntrerNom(), QString(), 0, nullptr)
            != 1)
            return;
    }

    // Used before any choice is stored, so a refusal leaves the host's card game and card count as
    // they were. The false answer keeps VerifierScore from changing the board.
    const auto refuse = [this](const QString& message, qint16 icon) {
        platform::beeper().beep();
        Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), icon, nullptr);
        m_host.setReponseAlerte(false);
        closeAnswered(QDialog::Rejected);
    };

    const QFileInfo dossierJeux = m_host.DossierJeux();
    if (!Fncts::PasNil_Existe_Alias(dossierJeux, true)) {
        refuse(Localisation::Txt_PasSuppDossJeux(), 1);
        return;
    }

    // The chosen card game: a games-menu row, or the current game's own rows.
    const int jeu = m_popupJeux->currentIndex();
    // Stays empty for the rows added after the menu's, which mean keeping the current game.
    QString name;
    QFileInfo folder;
    if (jeu >= 0 && jeu < m_gamesMenuRows) {
        name = m_popupJeux->itemText(jeu);
        // A separator row leaves folder an empty QFileInfo.
        if (!m_popupJeux->itemData(jeu, kSeparatorRole).toBool())
            folder = QFileInfo(common::checkedChildPath(dossierJeux.filePath(), name));
    } else {
        folder = Fncts::MemeItem(m_host.DossJeuCourant());
    }
    const QString reference = name.isEmpty() ? QString() : common::insideReference(QStringLiteral("DurazEdezi"), name);
    // An empty reference is a failure only when a menu game was named; for the current game it is
    // normal. In that case the name is looked up below just for the message.
    if (!Fncts::PasNil_Existe_Alias(folder, true) || (!name.isEmpty() && reference.isEmpty())) {
        if (name.isEmpty()) {
            QString internalError;
            name = common::RetNomJeuSon(m_host.PathJeuCourant(), true, &internalError);
            if (!internalError.isEmpty())
                platform::dialogs().plainMessage(internalError, nullptr);
        }
        refuse(common::fillMarks(Localisation::Txt_DossNotFound(), {name}), 0);
        return;
    }

    const int distrib = m_popupDistrib->currentIndex();
    // With no row selected the index is -1, and the card count stays as it was.
    if (distrib >= 0 && distrib < int(kCardCounts.size())) {
        m_host.setNbCartes(kCardCounts[distrib]);
        tickCardCountItem(distrib, [this](int k) { return m_host.OptSmNbC(k); });
    }

    const QList<QAction*> items = m_host.FichSmJeu();
    // Bounded by both counts, as the menu may have changed length since the popup was filled. When
    // the current game's own row is chosen, jeu matches no item and all those visited are
    // unticked.
    for (int j = 0; j < m_gamesMenuRows && j < items.size(); ++j) {
        if (QAction* item = items.at(j); item != nullptr && !item->isSeparator())
            item->setChecked(j == jeu);
    }

    if (!name.isEmpty()) {
        m_host.setDossJeuCourant(Fncts::MemeItem(folder));
        m_host.setPathJeuCourant(reference);
    }
    // Set before closing, because VerifierScore reads it as soon as showModal returns.
    m_host.setReponseAlerte(answer);
    closeAnswered(answer ? QDialog::Accepted : QDialog::Rejected);
}

void WinEnregistr::closingWork()
{
    WinScores* scores = winScores();
    // At this rank neither the remembered name nor the scores are touched; only the usual title
    // comes back, which prepareLoadMode replaces.
    if (m_host.Rang() == -30) {
        setWindowTitle(Localisation::WinEnregistr_Title());
    } else {
        const QString nom = m_txtFNom->text();
        m_host.setNomRecord(nom);
        const int rang = m_host.Rang();
        if (rang >= 0) {
            if (nom.isEmpty()) {
                // Without a name nothing is inserted, and the host no longer holds a place for
                // this game.
                m_host.setRang(-1);
            } else {
                // The same time from which VerifierScore worked out rang; the clock's value must
                // not change while the dialog is open, or the entry would land in the wrong place.
                const double tps = m_host.TpsChrono();
                insertEntry(m_host.MeilleursScores(), rang, nom, common::timeText(tps), common::scoreText(tps));
                if (scores != nullptr)
                    scores->SauverMeilleursScores(scores->scoresFileItem());
            }
            if (scores != nullptr)
                scores->AfficherScores(true);
        }
    }
    m_host.setListeCartesEnabled(true);
    if (scores != nullptr)
        scores->BoutonReset()->setEnabled(true);
    letGo(instance(), this);
}

// Turns the built dialog into a plain choice of card game and card count, without name or result.
// It only hides and shrinks, so it has to follow the constructor.
void WinEnregistr::prepareLoadMode()
{
    setWindowTitle(Localisation::WinChargJeuCarte_Title());
    m_texteTitre->clear();
    m_texte->clear();
    m_labelNom->hide();
    m_txtFNom->hide();
    setFixedHeight(kLoadModeHeight);
    // A hidden window gets its resize event only when shown.
    placeBottomControls();
}

void WinEnregistr::resizeEvent(QResizeEvent* event)
{
    ModalWindow::resizeEvent(event);
    placeBottomControls();
}

// Works from the design tops and not from the present places, so repeated calls do not add up. In
// load mode dy is 150 - 308 = -158, which puts the buttons at 268 - 158 = 110 and the popups at
// 72.
void WinEnregistr::placeBottomControls()
{
    const int dy = height() - kHeight;
    for (const BottomPlace& place : {BottomPlace{m_redistrCartes, 200}, BottomPlace{m_boutonNon, 268},
                                     BottomPlace{m_popupJeux, 230}, BottomPlace{m_popupDistrib, 230},
                                     BottomPlace{m_texteLabelJeu, 232}, BottomPlace{m_texteLabelAvec, 232},
                                     BottomPlace{m_boutonOui, 268}})
        place.control->move(place.control->x(), place.top + dy);
}

// Callers must be ready for null, as VerifierScore is.
WinEnregistr* winEnregistr()
{
    return madeOnFirstUse(instance(), &scoresHost);
}

void VerifierScore(ScoresHost& host)
{
    // Read before Rang is overwritten below, so that the row highlighted for the earlier game can
    // still be found.
    const int previous = host.Rang();
    WinScores* scores = winScores();
    // Noted before anything here can show the scores window, to tell later whether this call
    // brought it up.
    const bool scoresWasVisible = scores != nullptr && scores->isVisible();

    // Automatic dealing skips the ranking and the dialog: Rang keeps its value and the board
    // changes after the pause.
    if (host.DistribAuto()) {
        if (host.SonOn())
            Fncts::PlayT(Bravo(), false);
        Fncts::Pause(30, false);
        deselectRow(previous);
        host.DebChgtPlateau();
        return;
    }

    // The rank a game keeps when it was won by cheating.
    host.setRang(-1);
    common::PlaceMessage message;
    if (host.Triche()) {
        deselectRow(previous);
        message = common::placeMessage(true, -1);
    } else {
        const double tps = host.TpsChrono();
        // Ranked by the score's text, the same form that closingWork inserts, and not by the raw
        // time. A negative result means no place.
        const int rang = placeOf(host.MeilleursScores(), common::scoreText(tps));
        host.setRang(static_cast<qint16>(rang));
        if (rang >= 0) {
            // Comes before the dialog is made, which names row rang as it opens.
            if (scores != nullptr)
                scores->AfficherScores(false);
        } else {
            deselectRow(previous);
        }
        message = common::placeMessage(false, rang);
    }
    if (host.SonOn())
        Fncts::PlayT(shippedSound(message.sound), false);

    // Asked for only once Rang is set, since the constructor reads it to fill and enable the name
    // field.
    WinEnregistr* dialog = winEnregistr();
    if (dialog == nullptr)
        return;
    dialog->Texte()->setText(message.text);
    dialog->TexteTitre()->setText(common::endOfGameTitle(host.NbCartes(), host.TpsChrono()));

    if (scores != nullptr && !scoresWasVisible) {
        scores->show();
        if (QAction* item = host.FenetreScores())
            item->setChecked(true);
    }
    dialog->showModal();

    // The timer starts only for a scores window that this call opened and that is still showing
    // after the dialog; one the player already had open is left alone.
    if (scores != nullptr && !scoresWasVisible && scores->isVisible())
        scores->TimerClose()->start();
    if (host.ReponseAlerte())
        host.DebChgtPlateau();
}

} // namespace brindlex
