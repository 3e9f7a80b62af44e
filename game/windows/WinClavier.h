#pragma once

#include "windows/ModalWindow.h"

#include <QStringList>

#include <array>

class QLineEdit;
class QPushButton;

namespace brindlex {

class PrefsHost;

// The key-mapping dialog: the letters of the 32 board cells in the board's 4
// rows of 8 fields. Every change of a field is checked at once (a blank, or a
// letter another cell already has, is refused with a beep and the field's
// previous letter comes back; "a" to "z" become upper case). OK stores the
// letters in the application object at once, when they are acceptable, else
// beeps and stays open; "Touches par défaut" puts the default letters into the
// fields; Cancel (or Escape) stores nothing.
//
// Opened from the preferences window, over it; its opening runs when it is
// first shown. A closed dialog is gone.
class WinClavier : public ModalWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 392;
    static constexpr int kHeight = 232;

    explicit WinClavier(PrefsHost& host, QWidget* parent = nullptr);
    ~WinClavier() override;

    // The field of board cell `cell` (0 to 31, row by row from the top left).
    QLineEdit* ChampTouche(int cell) const;
    QPushButton* PushButtOk() const { return m_pushButtOk; }
    QPushButton* PushButtAnnuler() const { return m_pushButtAnnuler; }
    QPushButton* PushButtTouchDef() const { return m_pushButtTouchDef; }

    // The 32 field texts joined by single blanks.
    QString TouchesJointes() const;

    void ChampTouche_TextEdited(int cell, const QString& text);
    void PushButtOk_Action();
    void PushButtAnnuler_Action();
    void PushButtTouchDef_Action();

protected:
    void openingWork() override;
    void closingWork() override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void afficherTouches(const QStringList& touches);

    PrefsHost& m_host;
    std::array<QLineEdit*, 32> m_champs {};
    // The letter each field held before its last change.
    QStringList m_lettres;
    QPushButton* m_pushButtTouchDef = nullptr;
    QPushButton* m_pushButtAnnuler = nullptr;
    QPushButton* m_pushButtOk = nullptr;
};

// The key-mapping dialog, made on first use over the preferences window;
// null while no preferences host is installed.
WinClavier* winClavier();

} // namespace brindlex
