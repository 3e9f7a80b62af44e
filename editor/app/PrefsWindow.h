#pragma once

// What the preferences reader and writer need of the main window: its place
// and the settings that it holds. The main window implements it beside
// WindowHost; App finds it through its window host.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace bdxcreator {

// A text card's text and settings, as the text-card writer takes them.
struct CarteTexte
{
    QString Texte;
    qint16 Taille = 0; // 0: the default size
    bool Centre = false;
    bool Titre = true;
    QColor Couleur;
};

class PrefsWindow
{
public:
    virtual ~PrefsWindow() = default;

    // x() and y(): the place that move() takes, so the window does not creep
    // by its frame from run to run.
    virtual QPoint placeFenetre() const = 0;
    virtual QSize tailleFenetre() const = 0;
    virtual void deplacerFenetre(const QPoint& place) = 0;

    virtual qint16 DefTailleTextCartes() const = 0;
    virtual void setDefTailleTextCartes(qint16 taille) = 0;
    virtual QString NomJeuCour() const = 0;
    virtual void setNomJeuCour(const QString& nom) = 0;
    virtual QColor CoulFondCanv() const = 0;
    // The "Couleur Fond" text as read, which the opening converts into
    // CoulFondCanv; empty when the file gave none.
    virtual void setCouleurFondLue(const QString& texte) = 0;
};

// What the preferences dialog's OK uses of the main window beyond the above:
// the text cards drawn again after a change of the default size, and the
// timer that rebuilds the list of card games after a change of the games
// root. The main window's host implements it beside PrefsWindow.
class PrefsDialogWindow
{
public:
    virtual ~PrefsDialogWindow() = default;

    virtual QString TypCart1() const = 0;
    virtual QString TypCart2() const = 0;
    // Card 1 from its editing controls (TxtAreaC1, EdTailleTextCart1,
    // BevButtCentrTxt, ChBoxPrLgTitr, CoulTextCart1); card 2 from its stored
    // values (TexteC2, EdTailleTextCart2, DrapCentrText2, DrapPrLgTitr2,
    // CoulTextCart2).
    virtual CarteTexte Carte1() const = 0;
    virtual CarteTexte Carte2() const = 0;
    virtual void MisEnFormTxtAreaC1() = 0;
    virtual QString FaireFtext(const CarteTexte& carte) = 0;
    // The card's picture, a size of 0 drawn at DefTailleTextCartes.
    virtual QImage FaireCtext(const QString& texte) = 0;
    // ImgCarte1 or ImgCarte2, its canvas then marked for repainting.
    virtual void setImgCarte1(const QImage& image) = 0;
    virtual void setImgCarte2(const QImage& image) = 0;
    // Arms TimerAct: the period in milliseconds, single shot.
    virtual void armerTimerAct(int periode) = 0;
};

} // namespace bdxcreator
