#pragma once

#include "windows/ModalWindow.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace brindlex {

class DialogsHost;
class IconCanvas;

// The game-choice dialog: it asks whether a card game is to be loaded and
// dealt, with the number of cards of the deal. Either button applies the
// chosen number of cards (WinMain.NbCartes and the Options menu's marks);
// the answer is left in the host's ReponseAlerte.
//
// The opening runs in the constructor; the caller then sets the captions of
// TexteAff1 and TexteAff2 and shows the dialog modally. The dialog deletes
// itself once closed.
class WinChargJeuCarte : public ModalWindow
{
    Q_OBJECT
public:
    explicit WinChargJeuCarte(DialogsHost& host, QWidget* parent = nullptr);
    ~WinChargJeuCarte() override;

    QPushButton* BoutonOui() const { return m_boutonOui; }
    QPushButton* BoutonNon() const { return m_boutonNon; }
    QLabel* TexteAff1() const { return m_texteAff1; }
    QComboBox* PopupDistrib() const { return m_popupDistrib; }
    QLabel* TexteLabelAvec() const { return m_texteLabelAvec; }
    QLabel* TexteAff2() const { return m_texteAff2; }
    IconCanvas* CanvIcon() const { return m_canvIcon; }

protected:
    void closingWork() override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void ClicButt(bool answer);

    DialogsHost& m_host;
    QPushButton* m_boutonOui = nullptr;
    QPushButton* m_boutonNon = nullptr;
    QLabel* m_texteAff1 = nullptr;
    QComboBox* m_popupDistrib = nullptr;
    QLabel* m_texteLabelAvec = nullptr;
    QLabel* m_texteAff2 = nullptr;
    IconCanvas* m_canvIcon = nullptr;
};

// The game-choice dialog, created (and opened) on first use over the
// installed host; a closed dialog is gone, and the next use makes a new one.
WinChargJeuCarte* winChargJeuCarte();

// Where the question comes from: a game of the games menu, or a folder chosen
// anywhere (the hint then tells how to add it to the games menu).
enum class ChoixJeuOrigine { GamesMenu, OtherFolder };

// Asks whether to deal a new game of the card game named gameName (its real
// name, not a menu caption), shows the dialog modally and returns the answer
// (also left in the host's ReponseAlerte). False when no host is installed.
bool demanderNouvellePartie(const QString& gameName, ChoixJeuOrigine origine);

} // namespace brindlex
