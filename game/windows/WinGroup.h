#pragma once

#include "windows/ModalWindow.h"

#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace brindlex {

class DialogsHost;
class IconCanvas;

// The collections dialog: one row per collection of card games, ticked from
// the host's TabGrpJeux; "Continuer" writes the choice back ("#" for every
// collection, a single empty entry for none) and closes, or with Alt held
// writes it, shows the games folder in the file manager and stays open.
//
// The opening (placement) runs in the constructor; the caller fills
// TampTabGrp, calls InitFenetr and shows the dialog modally. The dialog
// deletes itself once closed. An instance that was never prepared gives back
// no menus flag and enables nothing when it closes.
class WinGroup : public ModalWindow
{
    Q_OBJECT
public:
    explicit WinGroup(DialogsHost& host, QWidget* parent = nullptr);
    ~WinGroup() override;

    IconCanvas* CanvIcon() const { return m_canvIcon; }
    QLabel* TexteAff1() const { return m_texteAff1; }
    QTreeWidget* ListBoxGrp() const { return m_listBoxGrp; }
    QPushButton* BoutonOk() const { return m_boutonOk; }
    QPushButton* BevButtTtChecker() const { return m_bevButtTtChecker; }
    QPushButton* BevButtTtDeCheck() const { return m_bevButtTtDeCheck; }

    // The collection texts to offer, one per row; filled before InitFenetr.
    QStringList TampTabGrp;
    // The last row index of ListBoxGrp (-1 for none).
    int ListNbLign = 0;

    // Prepares the dialog for showing: holds the menus and the side windows'
    // controls back and adds one row per collection.
    void InitFenetr();

    void BoutonOk_Action();
    void BevButtTtChecker_Action();
    void BevButtTtDeCheck_Action();

protected:
    void closingWork() override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void setAllTicked(bool ticked);

    DialogsHost& m_host;
    IconCanvas* m_canvIcon = nullptr;
    QLabel* m_texteAff1 = nullptr;
    QTreeWidget* m_listBoxGrp = nullptr;
    QPushButton* m_boutonOk = nullptr;
    QPushButton* m_bevButtTtChecker = nullptr;
    QPushButton* m_bevButtTtDeCheck = nullptr;
};

// The collections dialog, created (and placed) on first use over the
// installed host; a closed dialog is gone, and the next use makes a new one.
WinGroup* winGroup();

// The games-menu builder's call: with at least one collection (sorted, each
// once), the dialog is made, prepared and shown modally, and the choice is in
// the host's TabGrpJeux when it returns. With none, no dialog is made.
void showWinGroup(const QStringList& collections);

} // namespace brindlex
