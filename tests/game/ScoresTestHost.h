/*
 * Gives the best-scores windows a main window and an application made of public fields. The table
 * is handed out by reference, so the windows can change it in place, while plain values pass
 * through getters and setters. Requests to deal, to quit or to press a key are only counted or
 * listed; nothing is dealt and no timer starts. One host at a time should exist, because the
 * destructor clears the global registration.
 */
#pragma once

// A host of the best-scores windows for tests: plain values for the main
// window's and the application's state, real menu actions, and counters of
// what the windows ask of the main window. It installs itself for its
// lifetime and deletes the windows made over it when it goes.

#include "windows/ScoresHost.h"
#include "windows/WinEnregistr.h"
#include "windows/WinScores.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QObject>
#include <QStringList>

#include <memory>

namespace testsupport {

class ScoresTestHost final : public brindlex::ScoresHost
{
public:
    ScoresTestHost()
    {
        fenetreScores.setCheckable(true);
        for (QAction& item : optSmNbC)
            item.setCheckable(true);
        brindlex::setScoresHost(this);
    }
    // The host stays registered, with its fields still alive, until the windows are gone, so a
    // window that calls it while being deleted still finds it.
    ~ScoresTestHost() override
    {
        // Dialogs left open by a test, then the scores window.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // topLevelWidgets returns its list by value, so deleting a window does not change the
            // list being walked.
            if (qobject_cast<brindlex::WinEnregistr*>(window) != nullptr)
                delete window;
        }
        delete brindlex::winScores();
        brindlex::setScoresHost(nullptr);
    }

    // Games-menu items, one per name; "-" makes a separator. The item of
    // checked (if any) carries the check mark.
    void setGamesMenu(const QStringList& captions, int checked = -1)
    {
        // Clearing destroys the earlier actions, so pointers taken from FichSmJeu before this call
        // must not be used afterwards.
        gameItems.clear();
        for (int i = 0; i < captions.size(); ++i) {
            auto item = std::make_unique<QAction>(captions.at(i));
            if (captions.at(i) == QLatin1String("-"))
                item->setSeparator(true);
            else
                item->setCheckable(true);
            // Positions count separators too: with "A", "-", "B", a checked of 2 marks "B". The
            // default -1 equals no index and marks nothing.
            item->setChecked(i == checked);
            gameItems.push_back(std::move(item));
        }
    }

    brindlex::ScoresTable table;
    qint16 rang = -1;
    double tpsChrono = 0;
    qint16 nbCartes = 16;
    QString nomFichScores = QStringLiteral("Scores Classic 16.txt");
    brindlex::ScoresOptions options;
    bool distribAuto = false;
    bool triche = false;
    bool sonOn = false;
    QStringList keys;
    int debChgtPlateau = 0;
    int timerQuit = 0;
    bool listeCartesEnabled = true;

    QFileInfo dossierPref;
    QFileInfo dossierJeux;
    QFileInfo dossJeuCourant;
    QString pathJeuCourant;
    QString nomRecord;
    bool reponseAlerte = false;
    bool drapOkQuit = false;

    QAction fenetreScores;
    std::vector<std::unique_ptr<QAction>> gameItems;
    QAction optSmNbC[4];

    brindlex::ScoresTable& MeilleursScores() override { return table; }
    qint16 Rang() const override { return rang; }
    void setRang(qint16 value) override { rang = value; }
    double TpsChrono() const override { return tpsChrono; }
    qint16 NbCartes() const override { return nbCartes; }
    void setNbCartes(qint16 value) override { nbCartes = value; }
    QString NomFichScores() const override { return nomFichScores; }
    brindlex::ScoresOptions Options() const override { return options; }
    bool DistribAuto() const override { return distribAuto; }
    bool Triche() const override { return triche; }
    bool SonOn() const override { return sonOn; }
    QWidget* mainWindow() const override { return nullptr; }
    void ToucheAppuyee(const QString& key) override { keys << key; }
    void DebChgtPlateau() override { ++debChgtPlateau; }
    void startTimerQuit() override { ++timerQuit; }
    void setListeCartesEnabled(bool enabled) override { listeCartesEnabled = enabled; }

    QFileInfo DossierPref() const override { return dossierPref; }
    QFileInfo DossierJeux() const override { return dossierJeux; }
    QFileInfo DossJeuCourant() const override { return dossJeuCourant; }
    void setDossJeuCourant(const QFileInfo& folder) override { dossJeuCourant = folder; }
    QString PathJeuCourant() const override { return pathJeuCourant; }
    void setPathJeuCourant(const QString& reference) override { pathJeuCourant = reference; }
    QString NomRecord() const override { return nomRecord; }
    void setNomRecord(const QString& name) override { nomRecord = name; }
    bool ReponseAlerte() const override { return reponseAlerte; }
    void setReponseAlerte(bool answer) override { reponseAlerte = answer; }
    bool DrapOkQuit() const override { return drapOkQuit; }

    QAction* FenetreScores() const override { return const_cast<QAction*>(&fenetreScores); }
    QList<QAction*> FichSmJeu() const override
    {
        QList<QAction*> items;
        for (const auto& item : gameItems)
            items << item.get();
        return items;
    }
    QAction* OptSmNbC(int k) const override
    {
        // The actions are members held by value, so this const method sees them as const and has
        // to cast to return them as the interface asks. An index outside 0 to 3 gives null.
        return k >= 0 && k < 4 ? const_cast<QAction*>(&optSmNbC[k]) : nullptr;
    }

    // The name is nomFichScores as it stands; setNbCartes does not rebuild it, so after a change
    // to 32 cards it still ends in "16.txt" unless the test changes it. dossierPref has to be set
    // first, or the path is relative to the current directory.
    QString scoresFilePath() const { return QDir(dossierPref.filePath()).filePath(nomFichScores); }
};

} // namespace testsupport
