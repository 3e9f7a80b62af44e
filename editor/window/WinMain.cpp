#include "window/WinMain.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/PrefsWindow.h"
#include "app/Ressources.h"

#include "Fncts/Flags.h"
#include "TextCardRenderer.h"
#include "UpdateCheck.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"
#include "ui/OverlayLabel.h"

#include <QCheckBox>
#include <QTextEdit>
#include <QTimer>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSessionManager>
#include <QStandardPaths>

#include <limits>

namespace bdxcreator {

namespace {

QPointer<WinMain> g_winMain;

// The content's size: the layout of the controls.
constexpr int kLargeur = 940;
constexpr int kHauteur = 758;

} // namespace

// The window's side of the application object: what the menu commands and
// the control enabling read and call.
class WinMainHost final : public WindowHost, public PrefsWindow, public PrefsDialogWindow
{
public:
    explicit WinMainHost(WinMain& window)
        : m_w(window)
    {
    }

    QWidget* hostWidget() override { return &m_w; }
    QString NomJeuCour() const override { return m_w.NomJeuCour; }
    QString TypCart1() const override { return m_w.TypCart1; }
    int PopupCartesIndex() const override { return m_w.PopupCartes()->ListIndex(); }
    bool DrapSauverCart1() const override { return m_w.DrapSauverCart1; }
    bool DrapSauverCart2() const override { return m_w.DrapSauverCart2; }
    bool ChBoxImgC1PropValue() const override { return m_w.ChBoxImgC1Prop()->isChecked(); }
    bool BevButtEditTxtValue() const override { return m_w.BevButtEditTxt()->isChecked(); }
    void applyControlStates(const std::vector<ControlState>& states) override
    {
        for (const ControlState& state : states) {
            QWidget* control = m_w.controleNomme(QString::fromLatin1(state.name), state.index);
            if (!control)
                continue;
            if (state.visibleState)
                control->setVisible(state.value);
            else
                control->setEnabled(state.value);
        }
    }
    bool PushButtOuvFichEnabled() const override { return m_w.PushButtOuvFich()->isEnabled(); }
    bool PushButtSauvFichEnabled() const override { return m_w.PushButtSauvFich()->isEnabled(); }
    bool VrifCartesSauvees() override { return m_w.VrifCartesSauvees(); }
    void ActOuvrF() override { m_w.ActOuvrF(); }
    void ActSauvF() override { m_w.ActSauvF(); }
    void EnvoyerVerMaJ() override { m_w.EnvoyerVerMaJ(); }
    void closeWindow() override { m_w.close(); }

    // What the preferences reader and writer read and set.
    QPoint placeFenetre() const override { return m_w.pos(); }
    QSize tailleFenetre() const override { return m_w.size(); }
    void deplacerFenetre(const QPoint& place) override { m_w.move(place); }
    qint16 DefTailleTextCartes() const override { return m_w.DefTailleTextCartes; }
    void setDefTailleTextCartes(qint16 taille) override { m_w.DefTailleTextCartes = taille; }
    void setNomJeuCour(const QString& nom) override { m_w.NomJeuCour = nom; }
    QColor CoulFondCanv() const override { return m_w.CoulFondCanv; }
    void setCouleurFondLue(const QString& texte) override { m_w.CouleurFondLue = texte; }

    // What the preferences dialog's OK draws the text cards again with.
    QString TypCart2() const override { return m_w.TypCart2; }
    CarteTexte Carte1() const override
    {
        return { m_w.texteTxtAreaC1(), m_w.EdTailleTextCart1, m_w.BevButtCentrTxt()->isChecked(), m_w.ChBoxPrLgTitr()->isChecked(),
                 m_w.CoulTextCart1 };
    }
    CarteTexte Carte2() const override
    {
        return { m_w.TexteC2, m_w.EdTailleTextCart2, m_w.DrapCentrText2, m_w.DrapPrLgTitr2, m_w.CoulTextCart2 };
    }
    void MisEnFormTxtAreaC1() override { m_w.MisEnFormTxtAreaC1(); }
    QString FaireFtext(const CarteTexte& carte) override
    {
        return m_w.FaireFtext(carte.Texte, carte.Taille, carte.Centre, carte.Titre, carte.Couleur);
    }
    QImage FaireCtext(const QString& texte) override
    {
        qint16 taille = 0;
        bool centre = false;
        bool titre = false;
        QColor couleur;
        QString premiere;
        QString reste;
        return m_w.FaireCtext(taille, centre, titre, couleur, premiere, reste, texte);
    }
    void setImgCarte1(const QImage& image) override
    {
        m_w.ImgCarte1 = image;
        m_w.CanvC1()->update();
    }
    void setImgCarte2(const QImage& image) override
    {
        m_w.ImgCarte2 = image;
        m_w.CanvC2()->update();
    }
    void armerTimerAct(int periode) override
    {
        m_w.TimerAct()->setInterval(periode);
        m_w.TimerAct()->setSingleShot(true);
        m_w.TimerAct()->start();
    }

private:
    WinMain& m_w;
};

WinMain::WinMain(QWidget* parent)
    : QMainWindow(parent)
    , m_adresseVerMaJ(common::UpdateCheck::addressOf(QStringLiteral("BdxCreator_V.txt")))
{
    // The first window made is the program's main window: the accessor
    // finds it rather than making another.
    if (!g_winMain)
        g_winMain = this;
    Layout();
    CreateControls();
    ordreTabulation();
    lierFinsDeCommandes();
    // Tab reaches the window's key event although Qt spends it on focus.
    const auto controls = contenu()->findChildren<QWidget*>();
    for (QWidget* control : controls)
        control->installEventFilter(this);

    if (g_winMain == this) {
        // The program ends by its quit path only: a message answered before
        // the window shows must not end it.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_host = std::make_unique<WinMainHost>(*this);
        if (App* a = app()) {
            a->setWindowHost(m_host.get());
            // The text card shown in card 1, for the text import; the first
            // three rows of the cards list take no header.
            a->shownTextCard = [this] {
                App::ShownTextCard card;
                card.shown = TypCart1 == QLatin1String("CarteTypeTxt");
                card.pairRow = PopupCartes()->ListIndex() >= 3;
                card.size = EdTailleTextCart1;
                card.centred = BevButtCentrTxt()->isChecked();
                card.title = ChBoxPrLgTitr()->isChecked();
                card.colour = CoulTextCart1;
                return card;
            };
            // The folder commands of the File menu reach the games list
            // and the current card game through these.
            a->gameFolderHooks.setNomJeuCour = [this](const QString& nom) { NomJeuCour = nom; };
            a->gameFolderHooks.FairePopJeux = [this](bool rootUsable) { FairePopJeux(rootUsable); };
            // After a refusal the card game is read again, its entry with
            // it, so that the next "Supprimer" acts on what is there now.
            a->gameFolderHooks.SupprimJeuCcour = [this] {
                if (SupprimJeuCcour())
                    relireJeuCour();
            };
        }
    }
    // The end of the desktop session takes the quit path, so the
    // preferences are saved.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            App* a = app();
            if (a && !a->DrapOkQuit)
                close();
        });
    }
}

WinMain::~WinMain()
{
    // A shown window hides as it goes, and its control with the focus loses
    // it then: no handler may run on a window being destroyed.
    if (m_EdFieldTaillTxtC1)
        disconnect(m_EdFieldTaillTxtC1, &TextField::LostFocus, this, nullptr);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        disconnect(application, &QApplication::focusChanged, this, nullptr);
    if (m_ThreadPivotImg) {
        Fncts::ArretUrg = true; // a running turn stops at its next row
        m_ThreadPivotImg->requestStop();
        m_ThreadPivotImg->finish(platform::timings::kThreadJoinTimeoutMs);
    }
    if (App* a = app(); a && m_host && a->windowHost() == m_host.get()) {
        a->setWindowHost(nullptr);
        a->shownTextCard = nullptr;
        a->gameFolderHooks.setNomJeuCour = nullptr;
        a->gameFolderHooks.FairePopJeux = nullptr;
        a->gameFolderHooks.SupprimJeuCcour = nullptr;
    }
    // The menu bar belongs to the application object: hand it back.
    if (MenuBar1* bar = menuBar1(); bar && menuWidget() == bar && bar->parentWidget() == this) {
        layout()->setMenuBar(nullptr);
        bar->setParent(nullptr);
    }
}

void WinMain::Layout()
{
    if (MenuBar1* bar = menuBar1())
        setMenuBar(bar);
    setWindowTitle(QStringLiteral("BdxCreator"));
    // A document window with close and minimise buttons, neither maximise nor
    // full screen; the user cannot resize it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("contenu"));
    content->setFixedSize(kLargeur, kHauteur);
    setCentralWidget(content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void WinMain::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    layout()->activate();
}

QRadioButton* WinMain::RdButtOrdo(qint64 index) const
{
    if (index < 0 || index >= m_RdButtOrdo.size())
        return nullptr;
    return m_RdButtOrdo[int(index)];
}

QLabel* WinMain::LabBlockUI(qint64 index) const
{
    if (index < 0 || index > std::numeric_limits<int>::max())
        return nullptr;
    return common::LabBlockUI::member(this, int(index));
}

QWidget* WinMain::controleNomme(const QString& name, int index) const
{
    if (name == QLatin1String("RdButtOrdo"))
        return RdButtOrdo(index < 0 ? 0 : index);
    if (name == QLatin1String("LabBlockUI"))
        return LabBlockUI(index < 0 ? 0 : index);
    return contenu()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void WinMain::installerLabBlockUI()
{
    common::LabBlockUI::install(this);
}

// Public methods shared with the game

qint16 WinMain::PositionCr(const QString& text, qint16 length) const
{
    return common::PositionCr(text, length);
}

QImage WinMain::FaireCtext(qint16& size, bool& centred, bool& titleLine, QColor& colour, QString& titleText,
                           QString& bodyText, const QString& cardText) const
{
    return common::FaireCtext(size, centred, titleLine, colour, titleText, bodyText, cardText,
                              common::imageOf(_x_CarteBlanche()), DefTailleTextCartes);
}

// Folders of the start-up

QString WinMain::dossierProgramme() const
{
    return m_dossierProgramme.isEmpty() ? QCoreApplication::applicationDirPath() : m_dossierProgramme;
}

QString WinMain::dossierDocuments() const
{
    return m_dossierDocuments.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                        : m_dossierDocuments;
}

// Events of the window

void WinMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        common::LabBlockUI::LabBlockUI_Open(common::LabBlockUI::member(this, 0));
    }
}

void WinMain::keyPressEvent(QKeyEvent* event)
{
    const QString key = keyText(event);
    if (key.isEmpty() || !Event_KeyDown(key))
        QMainWindow::keyPressEvent(event);
    else
        event->accept();
}

bool WinMain::eventFilter(QObject* watched, QEvent* event)
{
    // Qt moves the focus on Tab before any control sees the key: the window
    // hears of it here, and the focus still moves.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (flecheSurBouton(watched, key))
            return true;
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            Event_KeyDown(QString(QChar(9)));
    }
    return QMainWindow::eventFilter(watched, event);
}

void WinMain::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = contenu()->mapFrom(this, event->position().toPoint());
    if (Event_MouseDown(p.x(), p.y()))
        event->accept();
    else
        QMainWindow::mousePressEvent(event);
}

void WinMain::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = contenu()->mapFrom(this, event->position().toPoint());
    Event_MouseUp(p.x(), p.y());
    event->accept();
}

void WinMain::noter(const char* handler)
{
    m_gestionnairesAppeles << QString::fromLatin1(handler);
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

} // namespace bdxcreator
