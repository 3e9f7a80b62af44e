#pragma once

// The naming dialog: the user names a new card game, a copy of the current
// one, or gives the current one another name. The opener writes a request
// (mode letter, Tab, proposed name) into App.ThrPt1, then shows the dialog;
// the dialog answers only through WinMain.NomJeuCour, changed on success.

#include "app/WinNomDossJeu_Rules.h"

#include "ui/ModalWindow.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bdxcreator {

class GameFolderHost;

class WinNomDossJeu : public common::ModalWindow
{
    Q_OBJECT
public:
    // use: what OK does with a free name in mode "+".
    WinNomDossJeu(GameFolderHost& host, QWidget* parent, NamingUse use = NamingUse::MakeFolder);

    QPushButton* PushButtonOk() const { return m_ok; }
    QPushButton* PushButtonAnnul() const { return m_annul; }
    QLabel* StaticTextSaisirNomCpte() const { return m_label; }
    QLineEdit* EdFieldNomDossJeu() const { return m_field; }

    // Placement, modal flags, then the request read into the field.
    void Event_Open();
    void EdFieldNomDossJeu_TextChange();
    void PushButtonOk_Action();
    void PushButtonAnnul_Action();

    // True while a folder copy of the OK button runs.
    bool busy() const { return m_busy; }

private:
    bool runHeld(const std::function<bool()>& work);

    GameFolderHost& m_host;
    NamingUse m_use;
    QPushButton* m_ok = nullptr;
    QPushButton* m_annul = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    bool m_busy = false;
};

// Shows a new naming dialog modally over the request in App.ThrPt1; returns
// once it has closed.
void showWinNomDossJeu(GameFolderHost& host, NamingUse use = NamingUse::MakeFolder);

} // namespace bdxcreator
