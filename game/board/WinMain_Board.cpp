#include "board/WinMain.h"

#include "app/App.h"
#include "app/GamesMenu.h"
#include "app/Ressources.h"

#include "Fncts/Flags.h"
#include "platform/MainThread.h"
#include "platform/WorkerThread.h"

#include <QPainter>
#include <QPointer>

namespace brindlex {

void WinMain::DebChgtPlateau()
{
    PlatEnCours = true;
    Paused = false;
    ArAnimInv = true;
    Fncts::DrapMenu = false;
    app()->EnableMenuBoutons();
    if (m_hooks.chargeur) {
        m_hooks.chargeur();
        return;
    }
    // The load shows the windows; with no card game read in, it ends as a
    // failed load, on the main thread, like every load.
    show();
    QPointer<WinMain> self(this);
    const QString oldScores = NomFichScores;
    platform::postToMain([self, oldScores] {
        if (self)
            self->FinChgtPlateau(false, QString(), oldScores);
    });
}

void WinMain::FinChgtPlateau(bool ok, const QString&, const QString&)
{
    if (ok) {
        if (!TypWMopen.isEmpty()) {
            TypWMopen += QLatin1Char('O');
            FinWMopen(QString());
        } else {
            LancerDistribution();
        }
        return;
    }
    for (int i = 0; i < 20; ++i) {
        MNom[i].clear();
        MChrono[i].clear();
        MScore[i] = QStringLiteral("9999999.99");
    }
    PlatEnCours = false;
    if (!TypWMopen.isEmpty()) {
        TypWMopen += QLatin1Char('N');
        FinWMopen(QString());
    } else {
        activerMenus();
    }
}

void WinMain::LancerDistribution()
{
    if (m_hooks.distribution) {
        m_hooks.distribution();
        return;
    }
    platform::WorkerThread* thread = ThreadAffPlateau();
    thread->Start();
}

void WinMain::FinAffPlateau()
{
    PlatEnCours = false;
    activerMenus();
}

void WinMain::AfficherLogo(bool show)
{
    ScaledPictureRef icone = IconApp_128();
    const QSize taille = icone ? icone->size() : QSize(128, 128);
    const QRect place(QPoint((kLargeurPlateau - taille.width()) / 2, (kHauteurPlateau - taille.height()) / 2), taille);
    {
        QMutexLocker lock(&m_boardMutex);
        if (TampFdImg.isNull())
            return;
        QPainter painter(&TampFdImg);
        if (show && icone)
            painter.drawImage(place, icone->forScale(devicePixelRatioF()));
        else if (!show)
            painter.drawImage(place, Fond, place);
    }
    if (BoardCanvas* canvas = CanvPlat())
        canvas->update(place);
}

void WinMain::activerMenus()
{
    Fncts::DrapMenu = true;
    app()->EnableMenuBoutons();
}

void WinMain::aPropos()
{
    if (m_drapAffInfos)
        montrerAPropos();
}

bool WinMain::ChargerMenuJeu()
{
    if (m_hooks.menuJeux)
        return m_hooks.menuJeux();
    return brindlex::ChargerMenuJeu(app()->Library(), false);
}

bool WinMain::ChoixGroupes()
{
    if (m_hooks.choixGroupes)
        return m_hooks.choixGroupes();
    return brindlex::ChoixGroupes(app()->Library());
}

} // namespace brindlex
