/*
 * Shows the best scores of the current game configuration in a side window and loads, saves and
 * resets them. The table, the player's rank, the options and the file's place belong to the host;
 * the window keeps just its controls and refreshes them when AfficherScores or AffTitreScores is
 * called. Loading and saving work on the host's table without touching the list, so a display call
 * has to follow a load. Resetting, the timer and a user's close end in the same step, which hides
 * the window and unticks its menu item, so the window lives on for the next showing. Keys pressed
 * here are handed to the board.
 */
#include "windows/WinScores.h"

#include "board/OverlayLabel.h"
#include "windows/ScoresDisplay.h"
#include "windows/ScoresFile.h"
#include "windows/ScoresHost.h"
#include "windows/SideWindows.h"
#include "windows/StripedRows.h"
#include "windows/WindowKit.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Remove.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/KeyService.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace brindlex {

namespace {

// The designed window; only its height can change.
constexpr int kWidth = 300;
// Both the opening height and the greatest one, so the offset used by Event_Resizing is zero or
// negative.
constexpr int kHeight = 416;
// At this height the offset is 236 - 416 = -180, which leaves a list 62 pixels high and puts the
// buttons at 196.
constexpr int kMinHeight = 236;
// Design places of what keeps its distance to the bottom edge.
constexpr int kListTop = 122;
// The list ends at 122 + 242 = 364, 12 pixels above the buttons. Both follow the same offset, so
// the gap stays.
constexpr int kListHeight = 242;
constexpr int kButtonsTop = 376;

// Columns of the list: number, name, time, and the score, held but not shown.
enum Column { ColNumero = 0, ColNom = 1, ColTemps = 2, ColScore = 3 };

QCheckBox* makeCheckBox(QWidget* parent, const QString& caption, QRect geometry)
{
    auto* box = new QCheckBox(caption, parent);
    box->setGeometry(geometry);
    box->setFont(sized(box->font(), 11));
    box->setChecked(false);
    return box;
}

const QString kReadError = QStringLiteral("Error ! Please contact the authors.\nChargerScores, problem while reading file!");
const QString kWriteError = QStringLiteral("Error ! Please contact the authors.\nSauverScores, problem while writing file!");

} // namespace

// The controls must exist before Event_Open, which sets the buttons' fonts. The resize in Layout
// comes earlier still, but Qt delivers the resize event of a hidden window when it is shown, and
// by then the list and buttons that Event_Resizing moves are there. The host is held by reference
// and must outlive the window.
WinScores::WinScores(ScoresHost& host, QWidget* parent)
    : QWidget(parent, kSideWindowFlags)
    , m_host(host)
{
    Layout();
    CreateControls();
    Event_Open();
}

WinScores::~WinScores() = default;

void WinScores::Layout()
{
    setWindowTitle(Localisation::Scores_Title());
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kMinHeight);
    setMaximumSize(kWidth, kHeight);
}

// The controls are children of the window, so Qt deletes them with it.
void WinScores::CreateControls()
{
    m_listeScores = new QTreeWidget(this);
    m_listeScores->setGeometry(20, kListTop, 260, kListHeight);
    // Set before hiding the score column, because a column that does not exist cannot be hidden.
    m_listeScores->setColumnCount(4);
    m_listeScores->setColumnHidden(ColScore, true);
    m_listeScores->setHeaderHidden(true);
    // Without the branch marks and the indentation the tree looks like a flat table.
    m_listeScores->setRootIsDecorated(false);
    m_listeScores->setIndentation(0);
    // Event_Resizing relies on equal heights too: it measures row 0 and multiplies.
    m_listeScores->setUniformRowHeights(true);
    m_listeScores->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listeScores->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listeScores->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list cannot take the keyboard focus, so its own key navigation does not swallow letters
    // meant for the board.
    m_listeScores->setFocusPolicy(Qt::NoFocus);
    m_listeScores->setDragEnabled(false);
    m_listeScores->setFont(sized(m_listeScores->font(), 10));
    QHeaderView* header = m_listeScores->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(10);
    // Number and time keep fixed widths, 25 + 125 = 150 of the list's 260 pixels; the name takes
    // what the frame and the scroll bar leave of the other 110.
    header->setSectionResizeMode(ColNumero, QHeaderView::Fixed);
    header->setSectionResizeMode(ColNom, QHeaderView::Stretch);
    header->setSectionResizeMode(ColTemps, QHeaderView::Fixed);
    header->resizeSection(ColNumero, 25);
    header->resizeSection(ColTemps, 125);
    applyStripedRows(*m_listeScores);
    // Rows are selected by the program only: the list takes every click.
    m_listeScores->viewport()->installEventFilter(this);

    m_boutonFermer = new QPushButton(Localisation::Btn_Fermer(), this);
    m_boutonFermer->setToolTip(Localisation::Btn_FermWscor_HT());
    m_boutonFermer->setGeometry(185, kButtonsTop, 95, 20);
    m_boutonFermer->setAutoDefault(false);
    connect(m_boutonFermer, &QPushButton::clicked, this, &WinScores::BoutonFermer_Action);

    m_staticText1 = makeLabel(this, Localisation::Scores_StaticText1_Text(), {26, 104, 20, 16}, Qt::AlignHCenter | Qt::AlignVCenter, 11);
    m_staticText2 = makeLabel(this, Localisation::Scores_StaticText2_Text(), {50, 104, 123, 16}, Qt::AlignLeft | Qt::AlignVCenter, 11);
    m_staticText4 = makeLabel(this, Localisation::Scores_StaticText4_Text(), {201, 104, 54, 16}, Qt::AlignLeft | Qt::AlignVCenter, 11);

    m_checkBoxImg = makeCheckBox(this, Localisation::Scores_CheckBoxImg_Caption(), {20, 37, 120, 20});
    m_checkBoxText = makeCheckBox(this, Localisation::Scores_CheckBoxText_Caption(), {20, 58, 120, 20});
    m_checkBoxSon = makeCheckBox(this, Localisation::Scores_CheckBoxSon_Caption(), {145, 37, 120, 20});
    m_checkBoxDsOrdre = makeCheckBox(this, Localisation::Scores_CheckBoxDsOrdre_Caption(), {145, 58, 120, 20});

    m_staticTextNbCartes = makeLabel(this, Localisation::Txt_Attente(), {20, 12, 72, 20}, Qt::AlignLeft | Qt::AlignVCenter, 14);
    m_staticTextPlus = makeLabel(this, Localisation::Txt_Attente(), {95, 12, 185, 20}, Qt::AlignRight | Qt::AlignVCenter, 14);

    // Only prepared here. Once started it fires a single time, after one second, and
    // TimerClose_Action hides the window.
    m_timerClose = new QTimer(this);
    m_timerClose->setInterval(1000);
    m_timerClose->setSingleShot(true);
    connect(m_timerClose, &QTimer::timeout, this, &WinScores::TimerClose_Action);

    m_boutonReset = new QPushButton(Localisation::Btn_Reset(), this);
    m_boutonReset->setGeometry(20, kButtonsTop, 80, 20);
    m_boutonReset->setAutoDefault(false);
    connect(m_boutonReset, &QPushButton::clicked, this, &WinScores::BoutonReset_Action);

    m_checkBoxRecto = makeCheckBox(this, Localisation::Scores_CheckBoxRecto_Caption(), {20, 79, 120, 20});

    // The option boxes only show the flags of the configuration: a click is undone.
    for (QCheckBox* box : {m_checkBoxImg, m_checkBoxText, m_checkBoxSon, m_checkBoxDsOrdre, m_checkBoxRecto})
        connect(box, &QCheckBox::clicked, this, [this, box] { restoreOption(box); });

    // The namespace is spelled out because the method LabBlockUI hides the class of the same name
    // inside WinScores.
    brindlex::LabBlockUI::install(this);
}

void WinScores::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonFermer->setFont(sized(m_boutonFermer->font(), 12));
    m_boutonReset->setFont(sized(m_boutonReset->font(), 12));
    brindlex::LabBlockUI::LabBlockUI_Open(LabBlockUI(0));
}

brindlex::LabBlockUI* WinScores::LabBlockUI(int index) const
{
    return brindlex::LabBlockUI::member(this, index);
}

// The click has already flipped the box, so the flag is read again from the host and put back:
// with AvecSon true, a click unticks the box and this ticks it again. Setting the state from code
// does not emit clicked, so there is no loop. The last branch stands for the recto box; another
// box added to the connection needs a branch of its own.
void WinScores::restoreOption(QCheckBox* box)
{
    const ScoresOptions options = m_host.Options();
    bool flag = false;
    if (box == m_checkBoxImg)
        flag = options.AvecImage;
    else if (box == m_checkBoxText)
        flag = options.AvecTexte;
    else if (box == m_checkBoxSon)
        flag = options.AvecSon;
    else if (box == m_checkBoxDsOrdre)
        flag = options.DansOrdre;
    else
        flag = options.VoirRectoCartes;
    box->setChecked(flag);
}

void WinScores::setFenetreScoresChecked(bool checked)
{
    if (QAction* item = m_host.FenetreScores())
        item->setChecked(checked);
}

// Keeps the menu item in step with the window; hiding the window alone would leave the item
// ticked.
void WinScores::hideAndUncheck()
{
    hide();
    setFenetreScoresChecked(false);
}

// Built anew at each call, so it follows the host's present file name. Without a preferences
// folder it returns an empty QFileInfo, which loading and saving recognise with IsNone.
QFileInfo WinScores::scoresFileItem() const
{
    const QString name = m_host.NomFichScores();
    const QFileInfo folder = m_host.DossierPref();
    if (Fncts::IsNone(folder))
        return QFileInfo();
    return QFileInfo(common::checkedChildPath(folder.filePath(), name));
}

// With Alt held, the button reveals the scores file, or beeps if it is not there, and the window
// stays open.
void WinScores::BoutonFermer_Action()
{
    if (platform::keys().modifiers().testFlag(Qt::AltModifier)) {
        const QFileInfo item = scoresFileItem();
        if (Fncts::PasNil_Existe_Alias(item, true))
            Fncts::RevealEltFinder(item);
        else
            platform::beeper().beep();
        return;
    }
    setFenetreScoresChecked(false);
    hide();
}

// Beeps in both cases, then either tells that there is nothing to erase or asks for confirmation.
// A table without a name in it is left untouched and its file is not written.
void WinScores::BoutonReset_Action()
{
    ScoresTable& table = m_host.MeilleursScores();
    const bool named = hasAnyName(table);
    platform::beeper().beep();
    if (!named) {
        Fncts::MyDialogBox(Localisation::Txt_ScoresVierges(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), 0, nullptr);
        return;
    }
    // An answer other than 1 leaves the table and its file as they were.
    if (Fncts::MyDialogBox(Localisation::Txt_ResetScores(), QString(), Localisation::Btn_Reset(),
                           Localisation::Btn_Annuler(), QString(), 0, nullptr)
        != 1)
        return;
    // No rank any more, so that AfficherScores selects no row of the emptied table.
    m_host.setRang(-1);
    // table refers to the host's own table, so the clearing must come before the save and the
    // display, which both read it from the host.
    table.clear();
    SauverMeilleursScores(scoresFileItem());
    AfficherScores(true);
    hideAndUncheck();
}

void WinScores::TimerClose_Action()
{
    // The user may have closed the window during the delay; then nothing is left to do.
    if (isVisible())
        hideAndUncheck();
}

// Fills the host's table from the file and puts the file's path in the title's tool tip. A missing
// file passes in silence like a good one; no file or a bad line gives three beeps but still sets
// the path. A read error also shows a message and leaves the tool tip as it was.
void WinScores::ChargerMeilleursScores(const QFileInfo& file)
{
    ScoresTable& table = m_host.MeilleursScores();
    if (Fncts::IsNone(file)) {
        // Without a file the previous configuration's scores must not stay in the table, nor its
        // path in the tool tip.
        table.clear();
        Fncts::BeepNbT(3);
        m_staticTextPlus->setToolTip(QString());
        return;
    }
    const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
    switch (ScoresFile::Read(file.filePath(), table)) {
    case ScoresFile::ReadResult::Ok:
    case ScoresFile::ReadResult::Missing:
        break;
    case ScoresFile::ReadResult::NoFile:
    case ScoresFile::ReadResult::BadLine:
        Fncts::BeepNbT(3);
        break;
    case ScoresFile::ReadResult::ReadError:
        Fncts::BeepNbT(3);
        platform::dialogs().plainMessage(kReadError, nullptr);
        return;
    }
    m_staticTextPlus->setToolTip(path);
}

// A failure is reported by beeps, and by a message when the writing itself fails; the caller is
// not told, and the table in memory is unchanged.
void WinScores::SauverMeilleursScores(const QFileInfo& file)
{
    if (Fncts::IsNone(file)) {
        Fncts::BeepNbT(3);
        return;
    }
    if (ScoresFile::Write(file.filePath(), m_host.MeilleursScores()) != ScoresFile::WriteResult::Ok) {
        Fncts::BeepNbT(3);
        platform::dialogs().plainMessage(kWriteError, nullptr);
    }
}

// Rebuilds the whole list from the host's table, then marks the player's row. The rank counts from
// 0 and is also the row index: rank 2 selects the third row.
void WinScores::AfficherScores(bool complete)
{
    const int rang = m_host.Rang();
    const ScoresRows rows = scoresRows(m_host.MeilleursScores(), rang, m_host.TpsChrono(), complete);
    m_listeScores->clear();
    for (const ScoresRow& row : rows) {
        // Giving the list as parent appends the row and hands its ownership to the list, whose
        // clear() deletes it next time.
        auto* item = new QTreeWidgetItem(m_listeScores, {row.numero, row.nom, row.temps, row.score});
        item->setTextAlignment(ColNumero, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ColNom, Qt::AlignLeft | Qt::AlignVCenter);
        item->setTextAlignment(ColTemps, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Covers both a rank of -1, meaning no row to mark, and a rank beyond the rows that were
    // built.
    if (rang >= 0 && rang < m_listeScores->topLevelItemCount()) {
        QTreeWidgetItem* item = m_listeScores->topLevelItem(rang);
        item->setSelected(true);
        m_listeScores->scrollToItem(item);
    }
}

// Refreshes everything above the list: the card count, the option boxes and the title. An
// unexpected count shows a message and leaves the old text, but the rest is still refreshed.
void WinScores::AffTitreScores()
{
    const qint16 nbCartes = m_host.NbCartes();
    switch (nbCartes) {
    case 8:
        m_staticTextNbCartes->setText(QStringLiteral("8 cartes"));
        break;
    case 12:
        m_staticTextNbCartes->setText(Localisation::Menu_12Cartes());
        break;
    case 16:
        m_staticTextNbCartes->setText(Localisation::Menu_16Cartes());
        break;
    case 24:
        m_staticTextNbCartes->setText(Localisation::Menu_24Cartes());
        break;
    case 32:
        m_staticTextNbCartes->setText(Localisation::Menu_32Cartes());
        break;
    default:
        platform::dialogs().plainMessage(
            QStringLiteral("Error ! Please contact the authors, PrefsCharger\nAffTitreScores, NbCartes = %1").arg(nbCartes),
            nullptr);
        break;
    }

    const ScoresOptions options = m_host.Options();
    m_checkBoxImg->setChecked(options.AvecImage);
    m_checkBoxText->setChecked(options.AvecTexte);
    m_checkBoxSon->setChecked(options.AvecSon);
    m_checkBoxDsOrdre->setChecked(options.DansOrdre);
    m_checkBoxRecto->setChecked(options.VoirRectoCartes);

    QString internalError;
    // An error text is shown without stopping; the returned name is used as it is.
    const QString name = common::RetNomJeuSon(m_host.PathJeuCourant(), true, &internalError);
    if (!internalError.isEmpty())
        platform::dialogs().plainMessage(internalError, nullptr);
    // A name ending with "+" shares its scores with the other such games of its
    // collection: the title is only "+", and the options tell the configuration.
    const bool shared = name.endsWith(QLatin1Char('+'));
    // A game named "Birds+" gets the title "+" and four enabled boxes; "Birds" is shown in full
    // with those boxes greyed. Enabled boxes still undo a click, and the recto box is not touched
    // here.
    m_staticTextPlus->setText(shared ? QStringLiteral("+") : name);
    for (QCheckBox* box : {m_checkBoxImg, m_checkBoxText, m_checkBoxSon, m_checkBoxDsOrdre})
        box->setEnabled(shared);
}

// Changes the displayed text only. The table keeps its own name, which the next AfficherScores
// shows again. A row that does not exist is ignored.
void WinScores::setRowName(int row, const QString& name)
{
    if (QTreeWidgetItem* item = m_listeScores->topLevelItem(row))
        item->setText(ColNom, name);
}

// Stretches the list and moves the buttons by the same offset. At a height of 300 the offset is
// -116: the list is 126 high and ends at 248, and the buttons stand at 260.
void WinScores::Event_Resizing()
{
    const int dy = height() - kHeight;
    m_listeScores->setGeometry(20, kListTop, 260, kListHeight + dy);
    m_boutonFermer->move(185, kButtonsTop + dy);
    m_boutonReset->move(20, kButtonsTop + dy);

    // When all the rows fit, none stays hidden above the visible part.
    int rowHeight = m_listeScores->sizeHintForRow(0);
    // An empty list has no row to measure, so the font's height stands in.
    if (rowHeight <= 0)
        rowHeight = m_listeScores->fontMetrics().height();
    if (ScoresTable::NbSlots * rowHeight < m_listeScores->height())
        m_listeScores->scrollToTop();
}

void WinScores::keyPressEvent(QKeyEvent* event)
{
    // Every key goes to the board, so that it can be played from here.
    sideKeyDown(event->text(), [this](const QString& key) { m_host.ToucheAppuyee(key); });
    // Accepted whatever the key was, so that Qt does not pass it on to a parent.
    event->accept();
}

void WinScores::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Event_Resizing();
}

// Returns true when the close must not go through; closeEvent then ignores the event and the
// window object stays.
bool WinScores::Event_CancelClose(bool appQuitting)
{
    // Quitting before the main window has prepared it: the main window goes
    // first. A close asked by the user only hides the window, as its menu item does.
    return sideCancelClose(this, m_host.DrapOkQuit(), !appQuitting, true, [this] { m_host.startTimerQuit(); },
                           [this] { hideAndUncheck(); });
}

void WinScores::closeEvent(QCloseEvent* event)
{
    // The window manager's requests arrive as spontaneous events; the
    // program's own (quitting) do not.
    if (Event_CancelClose(!event->spontaneous()))
        event->ignore();
    else
        event->accept();
}

bool WinScores::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops these events before the list sees them. The wheel and the scroll bar
    // are not concerned, so the list can still be scrolled.
    if (watched == m_listeScores->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

WinScores* winScores()
{
    // QPointer does not own the window and turns null when the window is deleted, so no dangling
    // pointer is kept between calls.
    static QPointer<WinScores> window;
    return madeOnFirstUse(window, &scoresHost);
}

} // namespace brindlex
