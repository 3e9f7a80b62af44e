#pragma once

// What the preferences reader and writer need of the main window: its place
// and the settings that it holds. The main window implements it beside
// WindowHost; App finds it through its window host.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

namespace bdxcreator {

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

} // namespace bdxcreator
