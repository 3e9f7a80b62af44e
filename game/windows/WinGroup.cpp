/*
 * Lets the player choose which collections of card games to use, and stores the choice in the
 * host. showWinGroup drives it: it gets the single dialog, hands over the collection names, has
 * InitFenetr turn them into ticked rows, then runs the dialog modally. The rows hold the ticks
 * until BoutonOk_Action reads them back and writes the host's list. Two host controls are disabled
 * from InitFenetr until closingWork.
 */
#include "windows/WinGroup.h"

#include "windows/DialogsHost.h"
#include "windows/IconCanvas.h"
#include "windows/StripedRows.h"
#include "windows/WindowKit.h"

#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Remove.h"
#include "Localisation.h"
#include "platform/BeepService.h"
#include "platform/KeyService.h"
#include "platform/ScreenService.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace brindlex {

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 400;

QPointer<WinGroup>& instance()
{
    // A QPointer turns null by itself when the dialog is deleted, so a closed dialog leaves no
    // dangling address here.
    static QPointer<WinGroup> dialog;
    return dialog;
}

QPushButton* makeBevelButton(QWidget* parent, const QString& caption, const QString& help, QRect geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setToolTip(help);
    // Without focus or the automatic default role, a tick button leaves the keyboard to the list
    // and Enter to the "Continuer" button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setFlat(false);
    button->setFont(sized(button->font(), 18));
    button->setStyleSheet(QStringLiteral("padding: 0px;"));
    return button;
}

} // namespace

WinGroup::WinGroup(DialogsHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    // The order matters: Event_Open uses the width set by Layout and the button made by
    // CreateControls.
    Layout();
    CreateControls();
    Event_Open();
}

WinGroup::~WinGroup() = default;

void WinGroup::Layout()
{
    setWindowTitle(Localisation::WinGroup_Title());
    setFixedSize(kWidth, kHeight);
}

void WinGroup::CreateControls()
{
    m_canvIcon = new IconCanvas(this);
    m_canvIcon->move(20, 14);

    // Only a sample text for the three-line area; InitFenetr replaces it.
    m_texteAff1 = makeLabel(this, QStringLiteral("Texte\n2ième ligne\n3ième ligne"), {88, 14, 142, 48},
                            Qt::AlignLeft | Qt::AlignTop, 12);
    m_texteAff1->setWordWrap(true);

    m_listBoxGrp = new QTreeWidget(this);
    m_listBoxGrp->setGeometry(20, 74, 210, 274);
    m_listBoxGrp->setColumnCount(2);
    m_listBoxGrp->setHeaderHidden(true);
    m_listBoxGrp->setRootIsDecorated(false);
    m_listBoxGrp->setUniformRowHeights(true);
    m_listBoxGrp->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBoxGrp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listBoxGrp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBoxGrp->setDragEnabled(false);
    m_listBoxGrp->setFont(sized(m_listBoxGrp->font(), 11));
    // The minimum is lowered below 22, so that a style with a larger minimum section size cannot
    // widen the tick column set further down.
    m_listBoxGrp->header()->setMinimumSectionSize(10);
    m_listBoxGrp->header()->setStretchLastSection(true);
    m_listBoxGrp->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_listBoxGrp->setColumnWidth(0, 22);
    applyStripedRows(*m_listBoxGrp);

    m_boutonOk = new QPushButton(Localisation::Btn_Continuer(), this);
    m_boutonOk->setGeometry(118, 360, 112, 20);
    m_boutonOk->setDefault(true);
    m_boutonOk->setToolTip(Localisation::Btn_ContWgrp_HT());
    connect(m_boutonOk, &QPushButton::clicked, this, &WinGroup::BoutonOk_Action);

    m_bevButtTtChecker = makeBevelButton(this, QStringLiteral("\u2611\uFE0E"), Localisation::Btn_TtChecker_HT(),
                                         {20, 361, 20, 19});
    connect(m_bevButtTtChecker, &QPushButton::clicked, this, &WinGroup::BevButtTtChecker_Action);
    m_bevButtTtDeCheck = makeBevelButton(this, QStringLiteral("\u2610"), Localisation::Btn_TtDeCheck_HT(),
                                         {48, 361, 20, 19});
    connect(m_bevButtTtDeCheck, &QPushButton::clicked, this, &WinGroup::BevButtTtDeCheck_Action);

    setTabOrder(m_listBoxGrp, m_boutonOk);
}

void WinGroup::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonOk->setFont(sized(m_boutonOk->font(), 12));
    // Without a main window the dialog is not moved here.
    if (const QWidget* main = m_host.mainWindow())
        move(placeOver(main->geometry(), width(), platform::screen().size().width()));
    DrapMovableModal = false;
}

// Call it once per dialog, after TampTabGrp is filled: rows are appended without clearing earlier
// ones, and ListNbLign counts only the names in TampTabGrp.
void WinGroup::InitFenetr()
{
    prepareModal();
    m_host.setListeCartesEnabled(false);
    m_host.setBoutonResetEnabled(false);
    m_texteAff1->setText(Localisation::WinGroup_Text());

    // The size is converted to int before the subtraction, so an empty list gives -1 and the loops
    // over the rows do nothing.
    ListNbLign = int(TampTabGrp.size()) - 1;
    const QStringList choice = m_host.TabGrpJeux();
    // "#" stands for every collection only as the first entry; the row texts are then not
    // compared.
    const bool all = !choice.isEmpty() && choice.first() == u"#";
    for (const QString& collection : std::as_const(TampTabGrp)) {
        auto* row = new QTreeWidgetItem(m_listBoxGrp);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, all || choice.contains(collection) ? Qt::Checked : Qt::Unchecked);
        row->setText(1, collection);
    }
}

void WinGroup::setAllTicked(bool ticked)
{
    // The second bound covers a dialog without rows: ListNbLign starts at 0, and topLevelItem(0)
    // would then return null.
    for (int i = 0; i <= ListNbLign && i < m_listBoxGrp->topLevelItemCount(); ++i)
        m_listBoxGrp->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void WinGroup::BevButtTtChecker_Action()
{
    setAllTicked(true);
}

void WinGroup::BevButtTtDeCheck_Action()
{
    setAllTicked(false);
}

void WinGroup::BoutonOk_Action()
{
    QStringList choice;
    for (int i = 0; i <= ListNbLign && i < m_listBoxGrp->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listBoxGrp->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            choice.append(row->text(1));
    }
    // Emptiness is tested first, so that a dialog without rows (ListNbLign -1) stores the "none"
    // form and not "#". With three rows ListNbLign is 2: three ticks match 2 + 1 and become "#",
    // while two ticks keep their two texts.
    if (choice.isEmpty())
        choice = QStringList {QString()};
    else if (choice.size() == ListNbLign + 1)
        choice = QStringList {QStringLiteral("#")};
    // Stored before the Alt test, so the choice is kept on both paths.
    m_host.setTabGrpJeux(choice);

    if (platform::keys().modifiers().testFlag(Qt::AltModifier)) {
        const QFileInfo games = m_host.DossierJeux();
        if (!m_host.DrapBdxSupCt() && Fncts::PasNil_Existe_Alias(games, true))
            Fncts::RevealEltFinder(games);
        else
            platform::beeper().beep();
        return;
    }
    closeAnswered();
}

void WinGroup::closingWork()
{
    m_host.setListeCartesEnabled(true);
    m_host.setBoutonResetEnabled(true);
    letGo(instance(), this);
}

WinGroup* winGroup()
{
    return madeOnFirstUse(instance(), &dialogsHost);
}

void showWinGroup(const QStringList& collections)
{
    // The host's earlier choice stays untouched in this case.
    if (collections.isEmpty())
        return;
    WinGroup* dialog = winGroup();
    if (dialog == nullptr)
        return;
    dialog->TampTabGrp = collections;
    dialog->InitFenetr();
    dialog->showModal();
}

} // namespace brindlex
