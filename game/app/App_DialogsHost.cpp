// The dialogs' view of the program (notice, game choice, collections, about):
// the application object's state, the main window's and the side windows'.

#include "App.h"

#include "app/MenuItems.h"
#include "board/WinMain.h"
#include "windows/DialogsHost.h"
#include "windows/WinControle.h"
#include "windows/WinScores.h"

#include <QPushButton>
#include <QTreeWidget>

namespace brindlex {

// Answers the dialogs by reading and writing the application object and the windows at each call,
// keeping no copy of their state here. Getters return values, so a change reaches the application
// only through the matching setter. Windows are looked up anew each time because one of them may
// not exist.
class AppDialogsHost final : public DialogsHost
{
public:
    explicit AppDialogsHost(App& application)
        : m_app(application)
    {
    }

    QWidget* mainWindow() const override { return winMainIfExists(); }
    qint16 NbCartes() const override
    {
        // With no main window the count reads as 12, and setNbCartes does nothing, so a number set
        // then is not kept for later.
        WinMain* window = m_app.MainWindow();
        return window ? qint16(window->NbCartes) : qint16(12);
    }
    void setNbCartes(qint16 nbCartes) override
    {
        if (WinMain* window = m_app.MainWindow())
            window->NbCartes = nbCartes;
    }
    qint16 TaillTextPaire() const override
    {
        WinMain* window = m_app.MainWindow();
        // A missing main window reads as -1, cast so that both branches give a qint16.
        return window ? qint16(window->TaillTextPaire) : qint16(-1);
    }
    void setTaillTextPaire(qint16 taille) override
    {
        if (WinMain* window = m_app.MainWindow())
            window->TaillTextPaire = taille;
    }
    // The namespace qualifier is needed: a bare OptSmNbC would find this member and call itself
    // without end.
    QAction* OptSmNbC(int k) const override { return brindlex::OptSmNbC(k); }
    void setListeCartesEnabled(bool enabled) override
    {
        // The window and its list are tested separately, as either may be null; the request is
        // then dropped, not remembered.
        if (WinControle* cards = winControle(); cards && cards->ListeCartes())
            cards->ListeCartes()->setEnabled(enabled);
    }
    void setBoutonResetEnabled(bool enabled) override
    {
        if (WinScores* scores = winScores(); scores && scores->BoutonReset())
            scores->BoutonReset()->setEnabled(enabled);
    }

    bool ReponseAlerte() const override { return m_app.ReponseAlerte; }
    void setReponseAlerte(bool answer) override { m_app.ReponseAlerte = answer; }
    QFileInfo FichWinCopRight() const override { return m_app.FichWinCopRight; }
    void setFichWinCopRight(const QFileInfo& file) override { m_app.FichWinCopRight = file; }
    QFileInfo DossJeuCourant() const override { return m_app.DossJeuCourant; }
    bool VerrouPref() const override { return m_app.VerrouPref; }
    std::array<qint64, 4> WcopRgPair() const override { return m_app.WcopRgPair; }
    void setWcopRgPair(const std::array<qint64, 4>& place) override { m_app.WcopRgPair = place; }
    QStringList TabGrpJeux() const override { return m_app.TabGrpJeux; }
    void setTabGrpJeux(const QStringList& collections) override { m_app.TabGrpJeux = collections; }
    QFileInfo DossierJeux() const override { return m_app.DossierJeux; }
    bool DrapBdxSupCt() const override { return m_app.DrapBdxSupCt; }
    QString ShortVersion() const override { return m_app.Version().shortVersion; }
    QString Copyright() const override { return m_app.Version().longVersion; }

private:
    // Held by reference, so the application object must outlive this host.
    App& m_app;
};

void App::InstallDialogsHost()
{
    // m_dialogsHost keeps ownership and setDialogsHost gets a bare pointer, which is valid only
    // while this member holds the object.
    m_dialogsHost = std::make_unique<AppDialogsHost>(*this);
    setDialogsHost(m_dialogsHost.get());
}

} // namespace brindlex
