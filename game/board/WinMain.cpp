#include "board/WinMain.h"

#include "board/GameHosts.h"
#include "board/OverlayLabel.h"

#include "app/App.h"

#include "platform/MediaBackend.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace brindlex {

namespace {

QPointer<WinMain> g_winMain;

} // namespace

// The board canvas

BoardCanvas::BoardCanvas(WinMain* window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("CanvPlat"));
    setFixedSize(kLargeurPlateau, kHauteurPlateau);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void BoardCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    m_window->CanvPlat_Paint(painter, event->rect());
    // The first frame is drawn: what the start held back may come now.
    if (platform::mediaHeld())
        QMetaObject::invokeMethod(qApp, [] { platform::releaseMedia(); }, Qt::QueuedConnection);
}

void BoardCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!m_window->CanvPlat_MouseDown(p.x(), p.y()))
        event->ignore();
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_window->CanvPlat_MouseUp(p.x(), p.y());
}

void BoardCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_window->CanvPlat_MouseMove(p.x(), p.y());
}

// The window

WinMain::WinMain(QWidget* parent)
    : QMainWindow(parent)
    , m_adresseVerMaJ(UpdateCheck::defaultAddress())
{
    // The first window made is the program's main window: the accessor
    // finds it rather than making another.
    if (!g_winMain)
        g_winMain = this;
    Layout();
    CreateControls();
    m_hotes = std::make_unique<GameHosts>(*this);
    // The program's main window is the host of the side windows, the scores
    // windows and the dialogs.
    if (g_winMain == this)
        m_hotes->installer();
    // The end of the desktop session takes the normal quit path, so the
    // preferences are saved.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (!app()->DrapOkQuit)
                close();
        });
    }
}

WinMain::~WinMain()
{
    arreterTravailleurs();
    // The side windows and dialogs it owns go before the hosts they use.
    const auto enfants = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* enfant : enfants) {
        if (enfant->isWindow())
            delete enfant;
    }
    if (m_hotes)
        m_hotes->desinstaller();
    // The menu bar belongs to the application object: hand it back.
    if (Menu1* bar = menu1(); bar && menuWidget() == bar && bar->parentWidget() == this) {
        bar->removeEventFilter(this);
        layout()->setMenuBar(nullptr);
        bar->setParent(nullptr);
    }
}

void WinMain::Layout()
{
    if (Menu1* bar = menu1()) {
        setMenuBar(bar);
        bar->installEventFilter(this);
        // A menu closed by its own Escape hands the bar the keyboard
        // browsing: once the menu is gone, and no other of the bar took its
        // place, the browsing ends.
        for (QAction* title : bar->actions()) {
            if (QMenu* menu = title->menu())
                connect(menu, &QMenu::aboutToHide, this, &WinMain::quitterBarreMenus, Qt::QueuedConnection);
        }
    }
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(204, 204, 204));
    setPalette(pal);
}

void WinMain::CreateControls()
{
    _CreateControls0();
}

void WinMain::_CreateControls0()
{
    auto* socket = new UpdateSocket(this);
    connect(socket, &UpdateSocket::Error, this, &WinMain::SocketVerMaJ_Error);
    connect(socket, &UpdateSocket::PageReceived, this, &WinMain::SocketVerMaJ_PageReceived);

    auto* canvas = new BoardCanvas(this);
    setCentralWidget(canvas);

    auto* timerVerMaJ = new QTimer(this);
    timerVerMaJ->setObjectName(QStringLiteral("TimerVerMaJ"));
    timerVerMaJ->setInterval(platform::timings::kUpdateAnswerMs);
    timerVerMaJ->setSingleShot(true);
    connect(timerVerMaJ, &QTimer::timeout, this, &WinMain::TimerVerMaJ_Action);

    auto* timerQuit = new QTimer(this);
    timerQuit->setObjectName(QStringLiteral("TimerQuit"));
    timerQuit->setInterval(10);
    timerQuit->setSingleShot(true);
    connect(timerQuit, &QTimer::timeout, this, &WinMain::TimerQuit_Action);

    auto* dealing = new platform::WorkerThread(this);
    dealing->setObjectName(QStringLiteral("ThreadAffPlateau"));

    auto* flipping = new platform::WorkerThread(this);
    flipping->setObjectName(QStringLiteral("ThreadAffInvCarte"));

    brindlex::LabBlockUI::install(this);

    // The board is 832 x 600 under the menu bar, and the window is not
    // resizable.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

QSize WinMain::tailleFenetre() const
{
    int barre = 0;
    if (QMenuBar* bar = qobject_cast<QMenuBar*>(menuWidget()))
        barre = bar->sizeHint().height();
    return QSize(kLargeurPlateau, kHauteurPlateau + barre);
}

// Control getters

UpdateSocket* WinMain::SocketVerMaJ() const
{
    return findChild<UpdateSocket*>(QStringLiteral("SocketVerMaJ"), Qt::FindDirectChildrenOnly);
}

BoardCanvas* WinMain::CanvPlat() const
{
    return findChild<BoardCanvas*>(QStringLiteral("CanvPlat"), Qt::FindDirectChildrenOnly);
}

QTimer* WinMain::TimerVerMaJ() const
{
    return findChild<QTimer*>(QStringLiteral("TimerVerMaJ"), Qt::FindDirectChildrenOnly);
}

QTimer* WinMain::TimerQuit() const
{
    return findChild<QTimer*>(QStringLiteral("TimerQuit"), Qt::FindDirectChildrenOnly);
}

platform::WorkerThread* WinMain::ThreadAffPlateau() const
{
    return findChild<platform::WorkerThread*>(QStringLiteral("ThreadAffPlateau"), Qt::FindDirectChildrenOnly);
}

QTimer* WinMain::TimerThr() const
{
    return m_hotes ? &m_hotes->requests().TimerThr() : nullptr;
}

platform::WorkerThread* WinMain::ThreadAffInvCarte() const
{
    return findChild<platform::WorkerThread*>(QStringLiteral("ThreadAffInvCarte"), Qt::FindDirectChildrenOnly);
}

platform::WorkerThread* WinMain::ThreadChgPlateau() const
{
    return m_hotes ? &m_hotes->chargeur().ThreadChgPlateau() : nullptr;
}

brindlex::LabBlockUI* WinMain::LabBlockUI(int index) const
{
    return brindlex::LabBlockUI::member(this, index);
}

// Menu-item getters

QAction* WinMain::menuItem(const QString& name, int index) const
{
    const auto* bar = qobject_cast<const QMenuBar*>(menuWidget());
    if (!bar)
        return nullptr;
    return index < 0 ? findMenuItem(bar, name) : findMenuItem(bar, name, index);
}

QMenu* WinMain::menuNamed(const QString& name) const
{
    QAction* item = menuItem(name);
    return item ? item->menu() : nullptr;
}

QMenu* WinMain::AideMenu() const { return menuNamed(QStringLiteral("AideMenu")); }
QAction* WinMain::AideVerrPref() const { return menuItem(QStringLiteral("AideVerrPref")); }
QAction* WinMain::AidePerso() const { return menuItem(QStringLiteral("AidePerso")); }
QAction* WinMain::AideAide() const { return menuItem(QStringLiteral("AideAide")); }
QMenu* WinMain::OptionsMenu() const { return menuNamed(QStringLiteral("OptionsMenu")); }
QAction* WinMain::FenetreScores() const { return menuItem(QStringLiteral("FenetreScores")); }
QAction* WinMain::FenetreControle() const { return menuItem(QStringLiteral("FenetreControle")); }
QAction* WinMain::UntitledSeparator0() const { return menuItem(QStringLiteral("UntitledSeparator0")); }
QMenu* WinMain::OptionsNbCartes() const { return menuNamed(QStringLiteral("OptionsNbCartes")); }
QAction* WinMain::OptSmNbC(int index) const { return menuItem(QStringLiteral("OptSmNbC"), index); }
QAction* WinMain::UntitledSeparator1() const { return menuItem(QStringLiteral("UntitledSeparator1")); }
QAction* WinMain::OptionsSon() const { return menuItem(QStringLiteral("OptionsSon")); }
QAction* WinMain::OptionsAnimations() const { return menuItem(QStringLiteral("OptionsAnimations")); }
QAction* WinMain::OptionsVoirTouches() const { return menuItem(QStringLiteral("OptionsVoirTouches")); }
QAction* WinMain::OptionsPause() const { return menuItem(QStringLiteral("OptionsPause")); }
QMenu* WinMain::EditMenu() const { return menuNamed(QStringLiteral("EditMenu")); }
QAction* WinMain::ApplePrefs() const { return menuItem(QStringLiteral("ApplePrefs")); }
QAction* WinMain::AppleVMaJ() const { return menuItem(QStringLiteral("AppleVMaJ")); }
QAction* WinMain::AppleAPropJeu() const { return menuItem(QStringLiteral("AppleAPropJeu")); }
QAction* WinMain::AppleAPropos() const { return menuItem(QStringLiteral("AppleAPropos")); }
QAction* WinMain::EditSelectAll() const { return menuItem(QStringLiteral("EditSelectAll")); }
QAction* WinMain::EditClear() const { return menuItem(QStringLiteral("EditClear")); }
QAction* WinMain::EditPaste() const { return menuItem(QStringLiteral("EditPaste")); }
QAction* WinMain::EditCopy() const { return menuItem(QStringLiteral("EditCopy")); }
QAction* WinMain::EditCut() const { return menuItem(QStringLiteral("EditCut")); }
QAction* WinMain::UntitledSeparator2() const { return menuItem(QStringLiteral("UntitledSeparator2")); }
QAction* WinMain::EditUndo() const { return menuItem(QStringLiteral("EditUndo")); }
QMenu* WinMain::FichMenu() const { return menuNamed(QStringLiteral("FichMenu")); }
QAction* WinMain::FichierQuitter() const { return menuItem(QStringLiteral("FichierQuitter")); }
QAction* WinMain::UntitledSeparator() const { return menuItem(QStringLiteral("UntitledSeparator")); }
QAction* WinMain::FichierLanceBdxCrt() const { return menuItem(QStringLiteral("FichierLanceBdxCrt")); }
QAction* WinMain::FichierImportJeuCour() const { return menuItem(QStringLiteral("FichierImportJeuCour")); }
QAction* WinMain::FichierTeleChargerJeu() const { return menuItem(QStringLiteral("FichierTeleChargerJeu")); }
QAction* WinMain::UntitledSeparator5() const { return menuItem(QStringLiteral("UntitledSeparator5")); }
QAction* WinMain::FichierChoixGrp() const { return menuItem(QStringLiteral("FichierChoixGrp")); }
QAction* WinMain::FichierChargerAutreJeu() const { return menuItem(QStringLiteral("FichierChargerAutreJeu")); }
QMenu* WinMain::FichierChargerJeu() const { return menuNamed(QStringLiteral("FichierChargerJeu")); }
QAction* WinMain::FichSmJeu(int index) const { return menuItem(QStringLiteral("FichSmJeu"), index); }
QAction* WinMain::FichierNouvellePartie() const { return menuItem(QStringLiteral("FichierNouvellePartie")); }

// Events of the window

void WinMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        brindlex::LabBlockUI::LabBlockUI_Open(LabBlockUI(0));
    }
}

void WinMain::keyPressEvent(QKeyEvent* event)
{
    const QString key = event->text();
    if (key.isEmpty() && event->key() != Qt::Key_Escape) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    Event_KeyDown(event->key() == Qt::Key_Escape ? QString(QChar(27)) : key);
    event->accept();
}

bool WinMain::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard browsing of the menu bar holds the keyboard focus, as
    // nothing else in the window takes it. The board's keys go to the board
    // all the same; while the bar is browsed its own keys stay its own.
    // Escape is the bar's: it ends the browsing and does nothing else, so
    // that Alt pressed by mistake and left with Escape leaves the game as
    // it was.
    auto* bar = qobject_cast<QMenuBar*>(watched);
    if (bar == nullptr || event->type() != QEvent::KeyPress || QApplication::activePopupWidget() != nullptr)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        QTimer::singleShot(0, this, &WinMain::quitterBarreMenus);
        return false;
    }
    const bool seule = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (seule && bar->activeAction() == nullptr && (key->key() == Qt::Key_Tab || !key->text().isEmpty())) {
        keyPressEvent(key);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void WinMain::quitterBarreMenus()
{
    // The focus given up ends the bar's browsing: Space and the board's keys
    // reach the board again.
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (bar != nullptr && focusWidget() == bar && QApplication::activePopupWidget() == nullptr)
        bar->clearFocus();
}

bool WinMain::Event_KeyDown(const QString& key)
{
    ToucheAppuyee(key);
    return true;
}

void WinMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    Event_Moved();
}

void WinMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Event_Resized();
}

// Board canvas

void WinMain::CanvPlat_Paint(QPainter& painter, const QRect& area)
{
    painter.setClipRect(area);
    m_hotes->canvas().CanvPlat_Paint(painter, QSize(kLargeurPlateau, kHauteurPlateau));
}

bool WinMain::CanvPlat_MouseDown(int x, int y)
{
    quitterBarreMenus();
    return m_hotes->canvas().CanvPlat_MouseDown(x, y);
}

void WinMain::CanvPlat_MouseUp(int x, int y)
{
    m_hotes->canvas().CanvPlat_MouseUp(x, y);
}

void WinMain::CanvPlat_MouseMove(int x, int y)
{
    m_hotes->canvas().CanvPlat_MouseMove(x, y);
}

void WinMain::ToucheAppuyee(const QString& key)
{
    m_hotes->clavier().ToucheAppuyee(key);
}

// Accessor

WinMain* winMainIfExists()
{
    return g_winMain.data();
}

WinMain* winMain()
{
    App* application = app();
    if (!g_winMain && application) {
        // Kept by the application object until the program ends. The new
        // window is registered before its opening event, which may reach this
        // accessor.
        WinMain* window = application->KeepWindow(std::make_unique<WinMain>());
        window->Event_Open();
    }
    return g_winMain.data();
}

} // namespace brindlex
