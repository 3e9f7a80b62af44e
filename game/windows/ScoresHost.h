#pragma once

#include "windows/ScoresFile.h"

#include <QFileInfo>
#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace brindlex {

// The options of play that take part in a configuration, as the scores
// window shows them.
struct ScoresOptions
{
    bool AvecImage = false;
    bool AvecTexte = false;
    bool AvecSon = false;
    bool DansOrdre = false;
    bool VoirRectoCartes = false;
};

// What the scores window, the end-of-game dialog and the ranking of a finished
// game read and change of the game's state, which the main window and the
// application object hold. The program installs one host at start-up
// (setScoresHost); tests install their own. Main thread only.
class ScoresHost
{
public:
    virtual ~ScoresHost() = default;

    // The main window's state.
    virtual ScoresTable& MeilleursScores() = 0; // MNom, MChrono, MScore
    virtual qint16 Rang() const = 0;
    virtual void setRang(qint16 rang) = 0;
    virtual double TpsChrono() const = 0;
    virtual qint16 NbCartes() const = 0;
    virtual void setNbCartes(qint16 nbCartes) = 0;
    virtual QString NomFichScores() const = 0;
    virtual ScoresOptions Options() const = 0;
    virtual bool DistribAuto() const = 0;
    virtual bool Triche() const = 0;
    virtual bool SonOn() const = 0;
    // The main window itself (the dialog is placed over it); may be null.
    virtual QWidget* mainWindow() const = 0;
    // A key typed in the scores window, handed to the board's keyboard entry.
    virtual void ToucheAppuyee(const QString& key) = 0;
    // Loads the current card game again and deals.
    virtual void DebChgtPlateau() = 0;
    // Starts the main window's quit timer as a single shot.
    virtual void startTimerQuit() = 0;
    // Enables or disables the card list of the card-list window.
    virtual void setListeCartesEnabled(bool enabled) = 0;

    // The application object's state.
    virtual QFileInfo DossierPref() const = 0;
    virtual QFileInfo DossierJeux() const = 0;
    virtual QFileInfo DossJeuCourant() const = 0;
    virtual void setDossJeuCourant(const QFileInfo& folder) = 0;
    virtual QString PathJeuCourant() const = 0;
    virtual void setPathJeuCourant(const QString& reference) = 0;
    virtual QString NomRecord() const = 0;
    virtual void setNomRecord(const QString& name) = 0;
    virtual bool ReponseAlerte() const = 0;
    virtual void setReponseAlerte(bool answer) = 0;
    virtual bool DrapOkQuit() const = 0;

    // Menu items; null when the menu bar has none.
    virtual QAction* FenetreScores() const = 0;
    // The games submenu's items 0 to NbJeux + NbSepGrp - 1 in menu order,
    // separators included.
    virtual QList<QAction*> FichSmJeu() const = 0;
    // The card-count items 12, 16, 24 and 32 cards, k = 0 to 3.
    virtual QAction* OptSmNbC(int k) const = 0;
};

// The installed host, or null before start-up has installed one.
ScoresHost* scoresHost();
void setScoresHost(ScoresHost* host);

} // namespace brindlex
