// The File-menu handlers of the card-game folder commands: each tests its own
// item, then hands the work to GameFolderCommands over the application
// object and the main window.

#include "app/App.h"

#include "app/GameFolderCommands.h"
#include "app/MenuItems.h"
#include "app/WinNomDossJeu.h"

#include <QApplication>
#include <QWidget>

namespace bdxcreator {

namespace {

// Lets the folder commands work on the application object and the main window without knowing
// either. It holds only a reference and keeps no state of its own, so each command can make one on
// the stack, and what a command changes outlives it in App.
class AppFolderHost final : public GameFolderHost
{
public:
    explicit AppFolderHost(App& app)
        : m_app(app)
    {
    }

    QWidget* dialogParent() override { return m_app.windowHost() ? m_app.windowHost()->hostWidget() : nullptr; }
    QFileInfo DossJeux() const override { return m_app.DossJeux; }
    QFileInfo DossImpExp() const override { return m_app.DossImpExp; }
    void setDossImpExp(const QFileInfo& folder) override { m_app.DossImpExp = folder; }
    QString ThrPt1() const override { return m_app.ThrPt1; }
    void setThrPt1(const QString& request) override { m_app.ThrPt1 = request; }
    // An empty name stands for no card game open, which is also the answer while no window is
    // installed.
    QString NomJeuCour() const override
    {
        return m_app.windowHost() ? m_app.windowHost()->NomJeuCour() : QString();
    }
    // The hook is empty until the window installs it, and calling an empty std::function throws,
    // hence the test here and in the two other hook calls below.
    void setNomJeuCour(const QString& name) override
    {
        if (m_app.gameFolderHooks.setNomJeuCour)
            m_app.gameFolderHooks.setNomJeuCour(name);
    }
    // With no window there are no unsaved cards to go back to, so the answer is true and the
    // command goes on.
    bool VrifCartesSauvees() override { return !m_app.windowHost() || m_app.windowHost()->VrifCartesSauvees(); }
    void FairePopJeux(bool rootUsable) override
    {
        if (m_app.gameFolderHooks.FairePopJeux)
            m_app.gameFolderHooks.FairePopJeux(rootUsable);
    }
    void SupprimJeuCcour() override
    {
        if (m_app.gameFolderHooks.SupprimJeuCcour)
            m_app.gameFolderHooks.SupprimJeuCcour();
    }
    // The request must be stored before the dialog opens, because the dialog works from ThrPt1.
    // The dialog then runs over a second AppFolderHost, which sees the same state since both refer
    // to the same App.
    void showNamingDialog(const QString& request) override
    {
        m_app.ThrPt1 = request;
        m_app.ShowWinNomDossJeu();
    }
    // Off the main thread, the menus held; outside a modal dialog (which
    // holds its own buttons) the main window takes no input meanwhile.
    bool runFolderWork(const std::function<bool()>& work) override
    {
        QWidget* window = QApplication::activeModalWidget() ? nullptr : dialogParent();
        // Records whether this call is the one that disables the window. If it was already
        // disabled, hold is false and the window is left so afterwards; enabling it regardless
        // would give input back while someone else still holds it.
        const bool hold = window && window->isEnabled();
        if (hold)
            window->setEnabled(false);
        // The result is kept rather than returned at once, so that the window takes input again
        // only after the work has ended.
        const bool result = common::runOffMainThread(work);
        if (hold)
            window->setEnabled(true);
        return result;
    }
    common::CopyFile copyFile() const override
    {
        // An empty hook falls back to the plain copy, so callers receive a function they can call
        // without testing it.
        return m_app.gameFolderHooks.copyFile ? m_app.gameFolderHooks.copyFile : common::plainCopyFile;
    }
    common::FolderSwapOps swapOps() const override { return m_app.gameFolderHooks.folderOps; }

private:
    App& m_app;
};

} // namespace

void App::ShowWinNomDossJeu(NamingUse use)
{
    // The host is local and dies on return, which suits a modal dialog; one that stayed open after
    // this call would be left with a dangling reference.
    AppFolderHost host(*this);
    showWinNomDossJeu(host, use);
}

bool App::_FichierNouvJeuC_Action()
{
    // The item's state is tested again when the command runs, and a disabled item still returns
    // true: the command counts as handled and nothing is done. The handlers below follow the same
    // pattern.
    if (!itemEnabled(FichierNouvJeuC()))
        return true;
    AppFolderHost host(*this);
    NouvJeuC(host);
    return true;
}

bool App::_FichierDupliqJeuC_Action()
{
    if (!itemEnabled(FichierDupliqJeuC()))
        return true;
    AppFolderHost host(*this);
    DupliqJeuC(host);
    return true;
}

bool App::_FichierRenomJeuC_Action()
{
    if (!itemEnabled(FichierRenomJeuC()))
        return true;
    AppFolderHost host(*this);
    RenomJeuC(host);
    return true;
}

bool App::_FichierSuppJeuC_Action()
{
    if (!itemEnabled(FichierSuppJeuC()))
        return true;
    AppFolderHost host(*this);
    SuppJeuC(host);
    return true;
}

bool App::_FichierRefaireMenuJ_Action()
{
    if (!itemEnabled(FichierRefaireMenuJ()))
        return true;
    AppFolderHost host(*this);
    RefaireMenuJ(host);
    return true;
}

bool App::_FichierExpDossJeu_Action()
{
    if (!itemEnabled(FichierExpDossJeu()))
        return true;
    AppFolderHost host(*this);
    ExpDossJeu(host);
    return true;
}

bool App::_FichierImpDossJeu_Action()
{
    if (!itemEnabled(FichierImpDossJeu()))
        return true;
    AppFolderHost host(*this);
    ImpDossJeu(host);
    return true;
}

// The text import asks the unsaved-cards question itself.
bool App::_FichierImpFichText_Action()
{
    if (!itemEnabled(FichierImpFichText()))
        return true;
    // Needs no host here: the import runs on the application object itself and reaches the naming
    // dialog through ShowWinNomDossJeu.
    ImpFichText();
    return true;
}

} // namespace bdxcreator
