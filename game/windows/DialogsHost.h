#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QWidget;

namespace brindlex {

// What the notice window, the game-choice dialog, the collections dialog and
// the about window read and change of the game's state, which the main
// window, the application object and the side windows hold. The program
// installs one host at start-up (setDialogsHost); tests install their own.
// Main thread only.
class DialogsHost
{
public:
    virtual ~DialogsHost() = default;

    // The main window (the dialogs are placed over it); may be null.
    virtual QWidget* mainWindow() const = 0;
    virtual qint16 NbCartes() const = 0;
    virtual void setNbCartes(qint16 nbCartes) = 0;
    // The text size of the current card game's pair notes; -1 for none.
    virtual qint16 TaillTextPaire() const = 0;
    virtual void setTaillTextPaire(qint16 taille) = 0;
    // The card-count items 12, 16, 24 and 32 cards, k = 0 to 3; null when none.
    virtual QAction* OptSmNbC(int k) const = 0;
    // The card list of the card-list window and the scores window's reset
    // button, held back while a dialog awaits its answer.
    virtual void setListeCartesEnabled(bool enabled) = 0;
    virtual void setBoutonResetEnabled(bool enabled) = 0;

    // The application object's state.
    virtual bool ReponseAlerte() const = 0;
    virtual void setReponseAlerte(bool answer) = 0;
    virtual QFileInfo FichWinCopRight() const = 0;
    virtual void setFichWinCopRight(const QFileInfo& file) = 0;
    virtual QFileInfo DossJeuCourant() const = 0;
    virtual bool VerrouPref() const = 0;
    virtual std::array<qint64, 4> WcopRgPair() const = 0;
    virtual void setWcopRgPair(const std::array<qint64, 4>& place) = 0;
    virtual QStringList TabGrpJeux() const = 0;
    virtual void setTabGrpJeux(const QStringList& collections) = 0;
    virtual QFileInfo DossierJeux() const = 0;
    virtual bool DrapBdxSupCt() const = 0;
    virtual QString ShortVersion() const = 0;
    virtual QString Copyright() const = 0;
};

// The installed host, or null before start-up has installed one.
DialogsHost* dialogsHost();
void setDialogsHost(DialogsHost* host);

} // namespace brindlex
