/*
 * Stands in for the application when a dialog reads or changes its state: getters return public
 * fields, and setters overwrite them with no other effect. A test constructs the object, sets the
 * fields that the dialog will read, runs the dialog and then checks the same fields. The
 * constructor registers the object as the global dialogs host and the destructor clears that
 * registration, so the lifetimes of two hosts should not overlap.
 */
#pragma once

// A host of the game's dialogs over plain values, installed for its lifetime.

#include "windows/DialogsHost.h"

#include <QAction>
#include <QWidget>

#include <memory>

class DialogsTestHost final : public brindlex::DialogsHost
{
public:
    DialogsTestHost()
    {
        for (int k = 0; k < 4; ++k) {
            cardItems[k] = std::make_unique<QAction>();
            cardItems[k]->setCheckable(true);
        }
        // Registration comes last, once the four actions exist, because OptSmNbC would hand out
        // null for an action not yet made.
        brindlex::setDialogsHost(this);
    }
    ~DialogsTestHost() override { brindlex::setDialogsHost(nullptr); }

    QWidget* main = nullptr;
    qint16 nbCartes = 16;
    qint16 taillTextPaire = 0;
    std::unique_ptr<QAction> cardItems[4];
    bool listeCartesEnabled = true;
    bool boutonResetEnabled = true;
    bool reponseAlerte = false;
    QFileInfo fichWinCopRight;
    QFileInfo dossJeuCourant;
    bool verrouPref = false;
    std::array<qint64, 4> wcopRgPair {-1, -1, -1, -1};
    QStringList tabGrpJeux {QStringLiteral("#")};
    QFileInfo dossierJeux;
    bool drapBdxSupCt = false;
    QString shortVersion = QStringLiteral("2.7.4");
    QString copyright = QStringLiteral("© 2026 Test");

    QWidget* mainWindow() const override { return main; }
    qint16 NbCartes() const override { return nbCartes; }
    void setNbCartes(qint16 value) override { nbCartes = value; }
    qint16 TaillTextPaire() const override { return taillTextPaire; }
    void setTaillTextPaire(qint16 value) override { taillTextPaire = value; }
    // An index outside 0 to 3 gives null; k = 4 does, for instance. The host keeps ownership of
    // the action.
    QAction* OptSmNbC(int k) const override { return k >= 0 && k < 4 ? cardItems[k].get() : nullptr; }
    void setListeCartesEnabled(bool enabled) override { listeCartesEnabled = enabled; }
    void setBoutonResetEnabled(bool enabled) override { boutonResetEnabled = enabled; }
    bool ReponseAlerte() const override { return reponseAlerte; }
    void setReponseAlerte(bool answer) override { reponseAlerte = answer; }
    QFileInfo FichWinCopRight() const override { return fichWinCopRight; }
    void setFichWinCopRight(const QFileInfo& file) override { fichWinCopRight = file; }
    QFileInfo DossJeuCourant() const override { return dossJeuCourant; }
    bool VerrouPref() const override { return verrouPref; }
    std::array<qint64, 4> WcopRgPair() const override { return wcopRgPair; }
    void setWcopRgPair(const std::array<qint64, 4>& place) override { wcopRgPair = place; }
    QStringList TabGrpJeux() const override { return tabGrpJeux; }
    void setTabGrpJeux(const QStringList& collections) override { tabGrpJeux = collections; }
    QFileInfo DossierJeux() const override { return dossierJeux; }
    bool DrapBdxSupCt() const override { return drapBdxSupCt; }
    QString ShortVersion() const override { return shortVersion; }
    QString Copyright() const override { return copyright; }

    // Gives one mark per action, in index order: with only cardItems[2] checked, the list is
    // false, false, true, false.
    QList<bool> cardMarks() const
    {
        QList<bool> marks;
        for (const auto& item : cardItems)
            marks << item->isChecked();
        return marks;
    }
};
