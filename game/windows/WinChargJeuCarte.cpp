/*
 * Asks the player to deal or to stop, and passes the choice to the host. The constructor does the
 * opening: it builds the controls, places the dialog over the main window and disables the host's
 * card list and reset button. A click on either button stores the number of cards, then the
 * answer, then closes; closingWork enables the two host controls again. One shared pointer holds
 * the current dialog, which showWinChargJeuCarte fills with its texts and shows.
 */
#include "windows/WinChargJeuCarte.h"

#include "windows/DialogsHost.h"
#include "windows/IconCanvas.h"
#include "windows/WindowKit.h"

#include "Fncts/Placement.h"
#include "Localisation.h"
#include "platform/ScreenService.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brindlex {

namespace {

constexpr int kWidth = 402;
constexpr int kHeight = 178;

QPointer<WinChargJeuCarte>& instance()
{
    // A QPointer turns null when the dialog is deleted, so a closed dialog leaves no dangling
    // address here.
    static QPointer<WinChargJeuCarte> dialog;
    return dialog;
}

} // namespace

WinChargJeuCarte::WinChargJeuCarte(DialogsHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    Layout();
    CreateControls();
    // Must come last: it needs the size set by Layout and the buttons and popup made by
    // CreateControls.
    Event_Open();
}

WinChargJeuCarte::~WinChargJeuCarte() = default;

void WinChargJeuCarte::Layout()
{
    setWindowTitle(Localisation::WinChargJeuCarte_Title());
    setFixedSize(kWidth, kHeight);
}

void WinChargJeuCarte::CreateControls()
{
    m_boutonOui = new QPushButton(Localisation::Btn_Distribuer(), this);
    m_boutonOui->setGeometry(288, 138, 94, 20);
    m_boutonOui->setDefault(true);
    connect(m_boutonOui, &QPushButton::clicked, this, [this] { ClicButt(true); });

    m_boutonNon = new QPushButton(Localisation::Btn_Arreter(), this);
    m_boutonNon->setGeometry(202, 138, 74, 20);
    m_boutonNon->setAutoDefault(false);
    setCancelButton(m_boutonNon);
    connect(m_boutonNon, &QPushButton::clicked, this, [this] { ClicButt(false); });

    m_texteAff1 = makeLabel(this, QStringLiteral("Texte\n2ième ligne\n3ième ligne"), {88, 14, 294, 52},
                            Qt::AlignLeft | Qt::AlignTop);
    m_texteAff1->setWordWrap(true);
    m_texteAff1->setFont(sized(m_texteAff1->font(), 12));

    m_popupDistrib = new QComboBox(this);
    m_popupDistrib->setGeometry(88, 138, 100, 20);
    m_popupDistrib->addItem(Localisation::Txt_Attente());

    m_texteLabelAvec = makeLabel(this, Localisation::WinEnregistr_TexteLabelAvec_Text(), {20, 138, 62, 21},
                                 Qt::AlignRight | Qt::AlignVCenter);

    m_texteAff2 = makeLabel(this, QStringLiteral("Texte\n2ième ligne\n3ième ligne\n4ième ligne"), {88, 68, 294, 60},
                            Qt::AlignLeft | Qt::AlignTop);
    m_texteAff2->setWordWrap(true);
    m_texteAff2->setFont(sized(m_texteAff2->font(), 10));

    m_canvIcon = new IconCanvas(this);
    m_canvIcon->move(20, 14);

    setTabOrder(m_boutonOui, m_boutonNon);
    setTabOrder(m_boutonNon, m_popupDistrib);
}

void WinChargJeuCarte::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonOui->setFont(sized(m_boutonOui->font(), 12));
    m_boutonNon->setFont(sized(m_boutonNon->font(), 12));
    // Without a main window there is nothing to centre on, and this step is skipped.
    if (const QWidget* main = m_host.mainWindow()) {
        const QPoint place = placeOver(main->geometry(), width(), platform::screen().size().width());
        move(place);
    }

    prepareModal();
    // These two stay disabled while the dialog exists; closingWork is the counterpart and must
    // enable whatever is disabled here.
    m_host.setListeCartesEnabled(false);
    m_host.setBoutonResetEnabled(false);

    fillCardCountPopup(m_popupDistrib, m_host.NbCartes());
}

void WinChargJeuCarte::ClicButt(bool answer)
{
    const int row = m_popupDistrib->currentIndex();
    // currentIndex is -1 when no row is selected, and the popup could hold more rows than
    // kCardCounts; in both cases the host keeps its number of cards.
    if (row >= 0 && row < int(kCardCounts.size()))
        m_host.setNbCartes(kCardCounts[row]);
    tickCardCountItem(row, [this](int k) { return m_host.OptSmNbC(k); });
    // Stored before the dialog closes, so that the caller of showWinChargJeuCarte finds the answer
    // once the modal call returns.
    m_host.setReponseAlerte(answer);
    closeAnswered(answer ? QDialog::Accepted : QDialog::Rejected);
}

void WinChargJeuCarte::closingWork()
{
    m_host.setListeCartesEnabled(true);
    m_host.setBoutonResetEnabled(true);
    letGo(instance(), this);
}

WinChargJeuCarte* winChargJeuCarte()
{
    return madeOnFirstUse(instance(), &dialogsHost);
}

void showWinChargJeuCarte(const QString& texteAff1, const QString& texteAff2)
{
    WinChargJeuCarte* dialog = winChargJeuCarte();
    if (dialog == nullptr)
        return;
    // Replaces the sample text that CreateControls put in the labels, before the dialog becomes
    // visible.
    dialog->TexteAff1()->setText(texteAff1);
    dialog->TexteAff2()->setText(texteAff2);
    dialog->showModal();
}

} // namespace brindlex
