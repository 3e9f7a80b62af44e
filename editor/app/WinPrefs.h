#pragma once

// The editor's preferences dialog: the games root, the default text size of
// text cards, the automatic games root and the automatic update check.

#include "ui/ModalWindow.h"

#include <QFileInfo>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace bdxcreator {

inline constexpr char kTypeCarteTexte[] = "CarteTypeTxt";

class WinPrefs : public common::ModalWindow
{
    Q_OBJECT
public:
    explicit WinPrefs(QWidget* parent = nullptr);

    // The working games root: a copy of App.DossJeux made at the opening,
    // replaced by each folder chosen, committed by OK.
    QFileInfo TampDossJ;

    QLabel* StTextPathDossBtn() const { return m_stTextPathDossBtn; }
    QLabel* StTextDossJeuxPath() const { return m_stTextDossJeuxPath; }
    QCheckBox* CheckBoxAutoUpdt() const { return m_checkBoxAutoUpdt; }
    QPushButton* PushButt_ChoiDossJeux() const { return m_pushButtChoiDossJeux; }
    QPushButton* PushButtAnnuler() const { return m_pushButtAnnuler; }
    QComboBox* PopupTailleTextCartes() const { return m_popupTailleTextCartes; }
    QLabel* StaticText15() const { return m_staticText15; }
    QCheckBox* CheckBoxCreDossJ() const { return m_checkBoxCreDossJ; }
    QPushButton* PushButtOk() const { return m_pushButtOk; }

    // Places the dialog, takes the menus flag and fills the controls from the
    // settings; runs once, when the dialog is first shown.
    void Event_Open();
    // With Alt: shows the working root in the file manager (a beep without
    // one); else lets the user choose a folder, refusing with a beep and a
    // box one whose path the preferences file cannot store.
    void PushButt_ChoiDossJeux_Action();
    void PushButtAnnuler_Action();
    // Applies the dialog's values, then closes it.
    void PushButtOk_Action();

protected:
    void openingWork() override;

private:
    void Layout();
    void CreateControls();

    QLabel* m_stTextPathDossBtn = nullptr;
    QLabel* m_stTextDossJeuxPath = nullptr;
    QCheckBox* m_checkBoxAutoUpdt = nullptr;
    QPushButton* m_pushButtChoiDossJeux = nullptr;
    QPushButton* m_pushButtAnnuler = nullptr;
    QComboBox* m_popupTailleTextCartes = nullptr;
    QLabel* m_staticText15 = nullptr;
    QCheckBox* m_checkBoxCreDossJ = nullptr;
    QPushButton* m_pushButtOk = nullptr;
};

// WinPrefs.WinPrefs: the open dialog, else a new one over the main window.
WinPrefs* winPrefs();

// Shows the dialog modally and lets it go once closed: the next showing
// makes a new one from the settings.
void showWinPrefs();

} // namespace bdxcreator
