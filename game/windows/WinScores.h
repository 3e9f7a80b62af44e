#pragma once

#include <QFileInfo>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace common {
class LabBlockUI;
}

namespace brindlex {

using common::LabBlockUI;
class ScoresHost;

// The best-scores window: a floating window beside the board that lists the
// 20 best results of the configuration of play now loaded and shows which
// configuration that is. It has no close box; it is created once, then only
// shown and hidden, and closes when the program quits. The data it shows
// belong to the host (the main window and the application object).
class WinScores : public QWidget
{
    Q_OBJECT
public:
    WinScores(ScoresHost& host, QWidget* parent = nullptr);
    ~WinScores() override;

    // Controls.
    QTreeWidget* ListeScores() const { return m_listeScores; }
    QPushButton* BoutonFermer() const { return m_boutonFermer; }
    QLabel* StaticText1() const { return m_staticText1; }
    QLabel* StaticText2() const { return m_staticText2; }
    QLabel* StaticText4() const { return m_staticText4; }
    QCheckBox* CheckBoxImg() const { return m_checkBoxImg; }
    QCheckBox* CheckBoxText() const { return m_checkBoxText; }
    QCheckBox* CheckBoxSon() const { return m_checkBoxSon; }
    QCheckBox* CheckBoxDsOrdre() const { return m_checkBoxDsOrdre; }
    QLabel* StaticTextNbCartes() const { return m_staticTextNbCartes; }
    QLabel* StaticTextPlus() const { return m_staticTextPlus; }
    QTimer* TimerClose() const { return m_timerClose; }
    QPushButton* BoutonReset() const { return m_boutonReset; }
    QCheckBox* CheckBoxRecto() const { return m_checkBoxRecto; }
    brindlex::LabBlockUI* LabBlockUI(int index) const;

    // Handlers.
    void BoutonFermer_Action();
    void BoutonReset_Action();
    void TimerClose_Action();
    // A request to close the window; True refuses it. Once the main window's
    // quit path has run the window closes; before that a close of the
    // program's quitting starts the main window's quit timer, and any other
    // (the window manager's) hides the window and clears its menu mark.
    bool Event_CancelClose(bool appQuitting);

    // Reads the scores file into the host's table, or empties the table; the
    // title's tooltip becomes the file's path. A none item, a bad line or a
    // file that cannot be read gives three beeps (and, for the last, the
    // internal-error box); a missing file is the normal case of a
    // configuration never played.
    void ChargerMeilleursScores(const QFileInfo& file);
    // Writes the host's table into the file, replacing it whole.
    void SauverMeilleursScores(const QFileInfo& file);
    // Rebuilds the list: the table as it stands, or (complete False) with the
    // finished game previewed at the host's Rang; selects row Rang.
    void AfficherScores(bool complete);
    // Shows the number of cards, the options and the card game's title.
    void AffTitreScores();

    // The scores file of the current configuration: the child of the
    // preferences folder named after the configuration; none when there is
    // no name yet.
    QFileInfo scoresFileItem() const;
    // Shows a name in the name column of a row without changing the table.
    void setRowName(int row, const QString& name);
    // Hides the window and clears the check mark of its menu item.
    void hideAndUncheck();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Resizing();
    void setFenetreScoresChecked(bool checked);
    void restoreOption(QCheckBox* box);

    ScoresHost& m_host;
    QTreeWidget* m_listeScores = nullptr;
    QPushButton* m_boutonFermer = nullptr;
    QLabel* m_staticText1 = nullptr;
    QLabel* m_staticText2 = nullptr;
    QLabel* m_staticText4 = nullptr;
    QCheckBox* m_checkBoxImg = nullptr;
    QCheckBox* m_checkBoxText = nullptr;
    QCheckBox* m_checkBoxSon = nullptr;
    QCheckBox* m_checkBoxDsOrdre = nullptr;
    QLabel* m_staticTextNbCartes = nullptr;
    QLabel* m_staticTextPlus = nullptr;
    QTimer* m_timerClose = nullptr;
    QPushButton* m_boutonReset = nullptr;
    QCheckBox* m_checkBoxRecto = nullptr;
};

// The one scores window, created hidden on first use over the installed host
// (setScoresHost) and owned by the host's main window; null while no host is
// installed.
WinScores* winScores();

} // namespace brindlex
