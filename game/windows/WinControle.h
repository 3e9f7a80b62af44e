#pragma once

#include "windows/SideWindows.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
class LabBlockUI;
}

namespace brindlex {

using common::LabBlockUI;

// The card list: a floating window beside the board with one row per card of
// the deal (name, text of a text card, thumbnail), kept up to date by the
// play. A double-click on a row turns that card over and marks the run as
// cheating. It has no close box; it is created once, then only shown and
// hidden, and closes when the program quits.
class WinControle : public QWidget
{
    Q_OBJECT
public:
    // The list's columns: the card's name, its text, its board column and row
    // (never shown), and one that stays empty.
    enum Column { ColCarte = 0, ColTexte = 1, ColColonne = 2, ColRangee = 3, ColVide = 4, NbColonnes = 5 };

    WinControle(SideHost& host, QWidget* parent = nullptr);
    ~WinControle() override;

    // Row last clicked, -1 when none since the window opened or the last game
    // ended; not adjusted when rows are removed or sorted.
    qint16 RowClic = -1;
    // The column widths the list was built with, in the width-text form.
    QString WctrlLBdefColW;

    // Controls.
    QTreeWidget* ListeCartes() const { return m_listeCartes; }
    QPushButton* BoutonFermer() const { return m_boutonFermer; }
    QLabel* StaticTextInfos() const { return m_staticTextInfos; }
    brindlex::LabBlockUI* LabBlockUI(int index) const;

    // Handlers.
    bool ListeCartes_CellClick(int row, int column);
    void ListeCartes_DoubleClick();
    void BoutonFermer_Action();

    // The list's column widths as a width text ("60%,*,0,0,0"), and setting
    // them from one: its first two entries, when valid, apply to columns 0
    // and 1; the hidden columns keep 0.
    QString columnWidths() const;
    void setColumnWidths(const QString& text);

    // What the play and the board loader do with the list, on the main thread.
    // Removes every row.
    void viderListe();
    // The caption of the information label (the loader's summary), its
    // lines shown one below the other whatever their line ends.
    void setInfos(const QString& text);
    // Adds the row of card `index` of the deal: its name, its text (empty
    // unless a text card), its board column and row; its picture is the
    // card's thumbnail.
    void ajouterCarte(const QString& nom, const QString& texte, int colonne, int rangee, int index);
    // Sorts the rows by card name, ascending.
    void trierListe();
    // Scrolls to the first row.
    void remonterListe();
    // The first row whose card name is nom, or -1.
    int rangCarte(const QString& nom) const;
    int nbRangs() const;
    // Selects or deselects a row; a row that does not exist is ignored.
    void selectionnerRang(int row, bool selected);
    bool rangSelectionne(int row) const;
    // Scrolls the least needed for a row to be in view.
    void montrerRang(int row);
    // Removes the rows of a pair found, the higher one first so that the
    // other keeps its index; rows that do not exist are ignored.
    void supprimerRangs(int row1, int row2);
    // The text of a cell, empty when it does not exist.
    QString cellule(int row, int column) const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void ListeCartes_Open();
    void Event_Open();
    void Event_Resizing();
    void placeControls();
    void applyColumnWidths();
    void onSectionResized(int logicalIndex, int newSize);
    int listContentWidth() const;
    int rowHeight() const;
    QTreeWidgetItem* item(int row) const;
    void setFenetreControleChecked(bool checked);

    SideHost& m_host;
    QTreeWidget* m_listeCartes = nullptr;
    QPushButton* m_boutonFermer = nullptr;
    QLabel* m_staticTextInfos = nullptr;
    std::vector<ColumnWidth> m_widths;
    int m_rowHeight = 0;
    bool m_applyingWidths = false;
};

// The one card list window, created hidden on first use over the installed
// host (setSideHost) and owned by the host's main window; null while no host
// is installed.
WinControle* winControle();

} // namespace brindlex
