// The card-game library's view of the program: the application object's
// state in place, the games submenu, the main window and the dialogs.

#include "App.h"

#include "app/GamesLibrary.h"
#include "app/GamesMenu.h"
#include "app/MenuItems.h"
#include "board/WinMain.h"
#include "windows/WinChargJeuCarte.h"
#include "windows/WinEnregistr.h"
#include "windows/WinGroup.h"

namespace brindlex {

// Gives the library functions direct references to the application object's fields, so that what
// they assign takes effect there at once. Values that live in the main window go through getters
// and setters instead, since that window may be absent and there would be nothing to refer to.
class AppLibraryHost final : public LibraryHost
{
public:
    explicit AppLibraryHost(App& application)
        : m_app(application)
    {
    }

    QFileInfo& DossierJeux() override { return m_app.DossierJeux; }
    QFileInfo& DossJeuCourant() override { return m_app.DossJeuCourant; }
    QString& PathJeuCourant() override { return m_app.PathJeuCourant; }
    QString NomJeuDef() const override { return m_app.NomJeuDef; }
    qint16& NbJeux() override { return m_app.NbJeux; }
    qint16& NbSepGrp() override { return m_app.NbSepGrp; }
    bool& DrapGrps() override { return m_app.DrapGrps; }
    QStringList& TabGrpJeux() override { return m_app.TabGrpJeux; }
    QFileInfo& DossierBdxSupp() override { return m_app.DossierBdxSupp; }
    QFileInfo& BdxCreat() override { return m_app.BdxCreat; }
    // Read-only on this side: the dialogs write the answer through AppDialogsHost, and the library
    // reads it once the question has been shown.
    bool ReponseAlerte() const override { return m_app.ReponseAlerte; }
    QString programFolder() const override { return QCoreApplication::applicationDirPath(); }

    QMenu* gamesMenu() override
    {
        Menu1* bar = menu1();
        // Without a menu bar there is no games menu, and callers get null.
        return bar ? bar->menuNamed(QStringLiteral("FichierChargerJeu")) : nullptr;
    }
    // Qualified to reach the free function; the bare name would call this member again.
    QAction* OptSmNbC(int k) override { return brindlex::OptSmNbC(k); }

    qint16 NbCartes() const override
    {
        WinMain* window = m_app.MainWindow();
        return window ? qint16(window->NbCartes) : qint16(12);
    }
    void setNbCartes(qint16 nbCartes) override
    {
        if (WinMain* window = m_app.MainWindow())
            window->NbCartes = nbCartes;
    }
    void setRang(qint16 rang) override
    {
        // Without a main window the value is dropped. FichChoixGrp sets -30 before the load dialog
        // and -1 after it.
        if (WinMain* window = m_app.MainWindow())
            window->Rang = rang;
    }
    void DebChgtPlateau() override { m_app.DebChgtPlateau(); }
    void closeMainWindow() override { m_app.CloseMainWindow(); }

    void showWinGroup(const QStringList& collections) override { brindlex::showWinGroup(collections); }
    void showWinChargJeuCarte(const QString& texteAff1, const QString& texteAff2) override
    {
        brindlex::showWinChargJeuCarte(texteAff1, texteAff2);
    }
    void showLoadDialog() override
    {
        if (WinEnregistr* dialog = winEnregistr()) {
            // The mode must be prepared before showModal, which hands control to the user.
            dialog->prepareLoadMode();
            dialog->showModal();
        }
    }

private:
    App& m_app;
};

LibraryHost& App::Library()
{
    // Built at the first call and kept, so later calls return the same object, owned by the
    // application.
    if (!m_libraryHost)
        m_libraryHost = std::make_unique<AppLibraryHost>(*this);
    return *m_libraryHost;
}

} // namespace brindlex
