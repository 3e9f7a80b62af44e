#pragma once

#include "windows/ModalWindow.h"

#include <QPoint>
#include <QRect>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brindlex {

class IconCanvas;
class ScoresHost;

// The end-of-game dialog: it tells the result of the game, takes a name for
// a new best score (previewed in the scores window while it is typed) and the
// card game and number of cards of the next deal, and answers with
// "Distribuer" (deal again) or "Arrêter". Its close records the best score,
// writes the scores file and shows the table.
//
// With the host's Rang at -30 it serves as the load-a-game dialog: call
// prepareLoadMode() after creating it; it then records nothing.
//
// The opening runs in the constructor and reads the host's Rang, so the
// caller sets Rang first. The dialog deletes itself once closed; its answer
// is left in the host's ReponseAlerte.
class WinEnregistr : public ModalWindow
{
    Q_OBJECT
public:
    // The longest name that a best score keeps.
    static constexpr int NomMaxLen = 40;

    explicit WinEnregistr(ScoresHost& host, QWidget* parent = nullptr);
    ~WinEnregistr() override;

    QLineEdit* Txt_F_Nom() const { return m_txtFNom; }
    QLabel* LabelNom() const { return m_labelNom; }
    QLabel* Texte() const { return m_texte; }
    QLabel* TexteTitre() const { return m_texteTitre; }
    QLabel* RedistrCartes() const { return m_redistrCartes; }
    QPushButton* BoutonNon() const { return m_boutonNon; }
    QComboBox* PopupJeux() const { return m_popupJeux; }
    QComboBox* PopupDistrib() const { return m_popupDistrib; }
    QLabel* TexteLabelJeu() const { return m_texteLabelJeu; }
    QLabel* TexteLabelAvec() const { return m_texteLabelAvec; }
    QPushButton* BoutonOui() const { return m_boutonOui; }
    IconCanvas* CanvIcon() const { return m_canvIcon; }

    // The answer of either button: True "Distribuer", False "Arrêter".
    void ClicButt(bool answer);

    // The load-a-game form: its title, no result lines, no name, 150 pixels
    // high with the question, the choices and the buttons moved up.
    void prepareLoadMode();

protected:
    void closingWork() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void placeOverMainWindow();
    void fillPopups();
    // Moves the controls locked to the bottom edge with the window's height.
    void placeBottomControls();
    void Txt_F_Nom_TextChange();
    // The number of games-menu rows at the top of PopupJeux.
    int gamesMenuRows() const { return m_gamesMenuRows; }

    ScoresHost& m_host;
    QLineEdit* m_txtFNom = nullptr;
    QLabel* m_labelNom = nullptr;
    QLabel* m_texte = nullptr;
    QLabel* m_texteTitre = nullptr;
    QLabel* m_redistrCartes = nullptr;
    QPushButton* m_boutonNon = nullptr;
    QComboBox* m_popupJeux = nullptr;
    QComboBox* m_popupDistrib = nullptr;
    QLabel* m_texteLabelJeu = nullptr;
    QLabel* m_texteLabelAvec = nullptr;
    QPushButton* m_boutonOui = nullptr;
    IconCanvas* m_canvIcon = nullptr;
    int m_gamesMenuRows = 0;
};

// The end-of-game dialog, created (and opened) on first use over the
// installed host; a closed dialog is gone, and the next use makes a new one.
WinEnregistr* winEnregistr();

// The end of a game whose last pair has just been found, with its time in the
// host's TpsChrono: with automatic dealing, a cheer, half a second and the
// next deal; otherwise the time's place in the best-scores table, its sound
// and message, the scores window kept on screen and the end-of-game dialog,
// then the next deal when the player asks for one.
void VerifierScore(ScoresHost& host);

} // namespace brindlex
