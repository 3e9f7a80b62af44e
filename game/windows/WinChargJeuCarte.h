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

// Shows the game-choice dialog modally with its two texts (the question, which
// names the card game by its real name, and the hint); returns once it has
// closed, its answer in the host's ReponseAlerte. Nothing without a host.
void showWinChargJeuCarte(const QString& texteAff1, const QString& texteAff2);

} // namespace brindlex
