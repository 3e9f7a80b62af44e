// The program's own host of the preferences dialogs: the settings live in the
// main window and the application object.

#include "windows/WinPrefs.h"

#include "app/App.h"
#include "app/EventSounds.h"
#include "board/WinMain.h"
#include "windows/WinControle.h"
#include "windows/WinScores.h"

#include <QPushButton>
#include <QTreeWidget>

namespace brindlex {

namespace {

// Not owned: whoever installs a host keeps it alive while it is installed.
PrefsHost* g_host = nullptr;

} // namespace

// An installed host wins. The application object is tested at each call, and before the static, so
// the program's host is built only once an application exists. It is not kept in g_host, so that a
// later setPrefsHost still takes effect.
PrefsHost* prefsHost()
{
    if (g_host != nullptr)
        return g_host;
    if (app() == nullptr)
        return nullptr;
    static WinMainPrefsHost programHost;
    return &programHost;
}

// Passing null brings back the program's own host.
void setPrefsHost(PrefsHost* host)
{
    g_host = host;
}

WinMainPrefsHost::WinMainPrefsHost(WinMain* window)
    : m_window(window)
{
}

// Looked up at each call, so a host built without a window finds the main window even if that
// appears later. The result may be null, and callers test it.
WinMain* WinMainPrefsHost::fenetre() const
{
    return m_window != nullptr ? m_window : winMainIfExists();
}

QWidget* WinMainPrefsHost::mainWindow() const
{
    return fenetre();
}

// Without a main window the lists stay empty and the other fields keep the defaults of
// ReglagesPrefs, such as 10 for NbPasAnimDistrib. The window's lists hold wider integers; modes
// and positions of 0 to 8 fit in qint16.
ReglagesPrefs WinMainPrefsHost::Reglages() const
{
    ReglagesPrefs r;
    if (const WinMain* w = fenetre()) {
        for (qint64 mode : w->ModeDistrib)
            r.ModeDistrib.append(qint16(mode));
        for (qint64 position : w->PosTasCartes)
            r.PosTasCartes.append(qint16(position));
        r.ChJeuDemar = w->ChJeuDemar;
        r.GroupDemar = w->GroupDemar;
        r.DistribAuto = w->DistribAuto;
        r.DistribRecto = w->DistribRecto;
        r.NbPasAnimDistrib = w->NbPasAnimDistrib;
        r.NbPasAnimCartes = w->NbPasAnimCartes;
        r.PausePairTrouv = w->PausePairTrouv;
        r.PausePairNonTv = w->PausePairNonTv;
        r.DefTailleTextCartes = w->DefTailleTextCartes;
        r.VolSon = w->VolSon;
        r.SonPath = w->SonPath;
        r.Son = w->Son;
    }
    // Held by the application object, so it is read even when there is no main window.
    if (const App* a = app())
        r.AutoCheckUpdt = a->AutoCheckUpdt;
    return r;
}

// Copies values only; giving the new volume to the clips is left to DefVolSon, called afterwards.
void WinMainPrefsHost::setReglages(const ReglagesPrefs& r)
{
    if (WinMain* w = fenetre()) {
        // Emptied first, since the values are appended one by one to convert their type.
        w->ModeDistrib.clear();
        for (qint16 mode : r.ModeDistrib)
            w->ModeDistrib.append(mode);
        w->PosTasCartes.clear();
        for (qint16 position : r.PosTasCartes)
            w->PosTasCartes.append(position);
        w->ChJeuDemar = r.ChJeuDemar;
        w->GroupDemar = r.GroupDemar;
        w->DistribAuto = r.DistribAuto;
        w->DistribRecto = r.DistribRecto;
        w->NbPasAnimDistrib = r.NbPasAnimDistrib;
        w->NbPasAnimCartes = r.NbPasAnimCartes;
        w->PausePairTrouv = r.PausePairTrouv;
        w->PausePairNonTv = r.PausePairNonTv;
        w->DefTailleTextCartes = r.DefTailleTextCartes;
        w->VolSon = r.VolSon;
        w->SonPath = r.SonPath;
        w->Son = r.Son;
    }
    if (App* a = app())
        a->AutoCheckUpdt = r.AutoCheckUpdt;
}

void WinMainPrefsHost::DefVolSon()
{
    // The qualified name is needed: inside this class, DefVolSon alone would mean this method.
    // SonCarte gets the volume along with the event sounds.
    if (WinMain* w = fenetre())
        brindlex::DefVolSon(w->VolSon, w->Son, w->SonCarte);
}

QFileInfo WinMainPrefsHost::DossierSons() const
{
    const App* a = app();
    return a != nullptr ? a->DossierSons : QFileInfo();
}

QStringList WinMainPrefsHost::CharTouches() const
{
    const App* a = app();
    return a != nullptr ? a->CharTouches : QStringList();
}

void WinMainPrefsHost::setCharTouches(const QStringList& touches)
{
    if (App* a = app())
        a->CharTouches = touches;
}

void WinMainPrefsHost::setListeCartesEnabled(bool enabled)
{
    if (WinControle* controle = winControle())
        controle->ListeCartes()->setEnabled(enabled);
}

void WinMainPrefsHost::setBoutonResetEnabled(bool enabled)
{
    if (WinScores* scores = winScores())
        scores->BoutonReset()->setEnabled(enabled);
}

} // namespace brindlex
