/*
 * Shows the deal's cards in a flat tree widget used as a table, with an information label above
 * and a close button below, all placed by hand from designed rectangles. Hidden cells carry a
 * card's board position, so a double-click goes from the remembered row to those cells and on to
 * the host, which is told to turn the card. Column widths are kept as rules in m_widths and
 * resolved to pixels again after a resize or a dragged border. The constructor's order counts: the
 * controls must exist before the list is set up, and the list's set-up fills m_widths.
 */
#include "windows/WinControle.h"

#include "board/OverlayLabel.h"
#include "windows/StripedRows.h"
#include "windows/WindowKit.h"

#include "CardGameFormat.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Remove.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "platform/BeepService.h"
#include "platform/KeyService.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace brindlex {

namespace {

// The designed window.
constexpr int kWidth = 270;
constexpr int kHeight = 479;
// Serves for both directions: the window can shrink from its designed height of 479 down to 270,
// but never below its designed width.
constexpr int kMinSize = 270;
constexpr int kMaxSize = 32000;
// The controls' designed places; those locked to the right or bottom edge
// keep their distance to it as the window is resized.
constexpr QRect kListeRect(18, 71, 232, 352);
// In the designed window this leaves 20 pixels at the right (270 - 155 - 95) and 20 below (479 -
// 439 - 20).
constexpr QRect kBoutonRect(155, 439, 95, 20);
constexpr QRect kInfosRect(20, 13, 230, 45);

// The thumbnails' height when none has been made yet.
constexpr int kVignetteHeight = 28;

// One entry for each column, in the order of the Column enum. ListeCartes_Open turns them into
// m_widths, which is later indexed by column.
const QString kBuiltWidths = QStringLiteral("60%,*,0,0,0");

// A cell's text read as a number, truncated toward zero to 16 bits.
qint16 cellNumber(const QString& text)
{
    const double value = text.trimmed().toDouble();
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    // Clamped to 32 bits first, because converting a double outside the integer's range is
    // undefined. The step to 16 bits then keeps the low bits: -3.9 gives -3, but 40000 gives
    // -25536.
    return static_cast<qint16>(static_cast<qint32>(
        std::clamp(truncated, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max()))));
}

} // namespace

WinControle::WinControle(SideHost& host, QWidget* parent)
    : QWidget(parent, kSideWindowFlags)
    , m_host(host)
{
    Layout();
    CreateControls();
    ListeCartes_Open();
    Event_Open();
}

WinControle::~WinControle() = default;

void WinControle::Layout()
{
    setWindowTitle(Localisation::Controle_Title());
    resize(kWidth, kHeight);
    setMinimumSize(kMinSize, kMinSize);
    setMaximumSize(kMaxSize, kMaxSize);
}

void WinControle::CreateControls()
{
    m_listeCartes = new QTreeWidget(this);
    m_listeCartes->setObjectName(QStringLiteral("ListeCartes"));
    m_listeCartes->setColumnCount(NbColonnes);
    // One localised text holds the headings, separated by tabs; the pieces go to the columns in
    // order.
    m_listeCartes->setHeaderLabels(Localisation::Controle_Liste_TitreColonne().split(QLatin1Char('\t')));
    m_listeCartes->setFont(sized(m_listeCartes->font(), 11));
    m_listeCartes->setRootIsDecorated(false);
    m_listeCartes->setIndentation(0);
    // Lets the view measure one row for all of them. This holds because ajouterCarte gives its
    // rows the same height hint.
    m_listeCartes->setUniformRowHeights(true);
    // Present even for a short list, so that listContentWidth can subtract the bar's width without
    // asking how many rows there are.
    m_listeCartes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listeCartes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listeCartes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listeCartes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listeCartes->setDragEnabled(false);
    m_listeCartes->setExpandsOnDoubleClick(false);
    // Keys go to the window, which hands them to the board.
    m_listeCartes->setFocusPolicy(Qt::NoFocus);
    m_listeCartes->setSortingEnabled(false);
    applyStripedRows(*m_listeCartes);
    QHeaderView* header = m_listeCartes->header();
    // The last section is a hidden column; the widths of the visible ones come from
    // applyColumnWidths.
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // The rows are sorted by the program only: the play addresses them by place.
    header->setSectionsClickable(false);
    connect(m_listeCartes, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* it, int column) {
        ListeCartes_CellClick(m_listeCartes->indexOfTopLevelItem(it), column);
    });
    // Only a double-click on a row arrives here: below the rows there is no item.
    connect(m_listeCartes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int column) {
        // The row is recorded again before the action, because ListeCartes_DoubleClick takes its
        // row from RowClic and not from the signal.
        ListeCartes_CellClick(m_listeCartes->indexOfTopLevelItem(it), column);
        ListeCartes_DoubleClick();
    });
    // This signal also comes when the program itself resizes a section; onSectionResized tells the
    // two apart by m_applyingWidths.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int newSize) { onSectionResized(logicalIndex, newSize); });

    m_boutonFermer = new QPushButton(Localisation::Btn_Fermer(), this);
    m_boutonFermer->setObjectName(QStringLiteral("BoutonFermer"));
    m_boutonFermer->setToolTip(Localisation::Btn_FermWctrl_HT());
    m_boutonFermer->setAutoDefault(false);
    m_boutonFermer->setDefault(false);
    m_boutonFermer->setFocusPolicy(Qt::NoFocus);
    connect(m_boutonFermer, &QPushButton::clicked, this, &WinControle::BoutonFermer_Action);

    m_staticTextInfos = new QLabel(Localisation::Txt_Attente(), this);
    m_staticTextInfos->setObjectName(QStringLiteral("StaticTextInfos"));
    m_staticTextInfos->setTextFormat(Qt::PlainText);
    m_staticTextInfos->setWordWrap(true);
    m_staticTextInfos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticTextInfos->setTextInteractionFlags(Qt::NoTextInteraction);
    m_staticTextInfos->setFont(sized(m_staticTextInfos->font(), 12));
    QPalette palette = m_staticTextInfos->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_staticTextInfos->setPalette(palette);

    brindlex::LabBlockUI::install(this);
    // m_widths is still empty here, so this places the controls and leaves the columns alone until
    // ListeCartes_Open.
    placeControls();
}

void WinControle::ListeCartes_Open()
{
    // Left-aligned; the style's item margins indent the text.
    for (int column : {ColCarte, ColTexte})
        m_listeCartes->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    // The thumbnail of card 0 fixes the row height once, for the life of the window: a picture 40
    // pixels high gives rows of 44, and without a picture the rows are 28 + 4 = 32.
    const QImage first = m_host.Vignette(0);
    const int vignetteHeight = first.isNull() ? kVignetteHeight : first.height();
    m_rowHeight = vignetteHeight + 4;
    if (!first.isNull())
        m_listeCartes->setIconSize(first.size());
    else
        m_listeCartes->setIconSize(QSize(20, kVignetteHeight));
    // Columns 2 to 4 are never shown, whatever the widths text says.
    for (int column : {ColColonne, ColRangee, ColVide})
        m_listeCartes->setColumnHidden(column, true);
    m_listeCartes->header()->setMinimumSectionSize(10);
    // The arrow is only a mark: sorting is disabled on the list, and the rows move when trierListe
    // is called.
    m_listeCartes->header()->setSortIndicatorShown(true);
    m_listeCartes->header()->setSortIndicator(ColCarte, Qt::AscendingOrder);

    m_widths.clear();
    // An entry that cannot be read becomes a default width instead of being dropped; dropping it
    // would shift the later entries to the wrong columns.
    for (const auto& width : parseColumnWidths(kBuiltWidths))
        m_widths.push_back(width.value_or(ColumnWidth{}));
    // Kept for BoutonFermer_Action, which can bring these widths back after the user has dragged a
    // border.
    WctrlLBdefColW = columnWidths();
    applyColumnWidths();
}

void WinControle::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonFermer->setFont(sized(m_boutonFermer->font(), 12));
    // -1 names no row, so item() gives null for it and a double-click does nothing.
    RowClic = -1;
    brindlex::LabBlockUI::LabBlockUI_Open(LabBlockUI(0));
}

// Inside the class this method's name hides the type of the same name, hence the brindlex:: in
// front of the type wherever the class uses it.
brindlex::LabBlockUI* WinControle::LabBlockUI(int index) const
{
    return brindlex::LabBlockUI::member(this, index);
}

bool WinControle::ListeCartes_CellClick(int row, int /*column*/)
{
    RowClic = static_cast<qint16>(row);
    return false;
}

void WinControle::ListeCartes_DoubleClick()
{
    // A double-click that names no row does nothing, and in particular does
    // not mark the run.
    const QTreeWidgetItem* it = item(RowClic);
    if (it == nullptr)
        return;
    const bool mouseIn = m_host.InitDistrib() && !m_host.Paused();
    m_host.setMouseIn(mouseIn);
    // Written only while it is false, so a double-click can raise this mark but not take it back.
    // The card is turned below whatever mouseIn is.
    if (!m_host.Triche())
        m_host.setTriche(mouseIn);
    // Read back from the hidden cells that ajouterCarte filled, so the position stays with its
    // card when rows are sorted or removed.
    const qint16 colonne = cellNumber(it->text(ColColonne));
    const qint16 rangee = cellNumber(it->text(ColRangee));
    m_host.InverserCarte(colonne, rangee);
}

// The modifiers held at the click choose between three actions. Without Alt the window hides; with
// Alt, KbAsyncShCutKey decides between restoring the built widths and showing the game's folder.
void WinControle::BoutonFermer_Action()
{
    const Qt::KeyboardModifiers modifiers = platform::keys().modifiers();
    if (!modifiers.testFlag(Qt::AltModifier)) {
        setFenetreControleChecked(false);
        hide();
        return;
    }
    if (Fncts::KbAsyncShCutKey()) {
        setColumnWidths(WctrlLBdefColW);
        return;
    }

    // Show the current card game's folder in the file manager.
    const QString reference = m_host.PathJeuCourant();
    // Stays empty when neither branch below yields a path; the test after them then decides
    // between showing the folder and beeping.
    QFileInfo folder;
    if (!m_host.DrapBdxSupCt() && reference.startsWith(QLatin1Char('\\'))) {
        const QString name = common::RetNomJeuSon(reference, true);
        const QFileInfo jeux = m_host.DossierJeux();
        // The name becomes part of a path: one plain component only.
        if (Fncts::PasNil_Existe_Alias(jeux, true))
            folder = QFileInfo(common::checkedChildPath(jeux.filePath(), name));
    } else if (reference.startsWith(QLatin1String("file:///"))) {
        const QString path = common::outsideReferenceFolder(reference);
        if (!path.isEmpty())
            folder = QFileInfo(path);
    }
    if (Fncts::PasNil_Existe_Alias(folder, true))
        Fncts::RevealEltFinder(folder);
    else
        platform::beeper().beep();
}

QString WinControle::columnWidths() const
{
    return columnWidthsText(m_widths);
}

void WinControle::setColumnWidths(const QString& text)
{
    // Only the two columns that show take a width; the others stay at 0.
    const auto entries = parseColumnWidths(text);
    // A missing or unreadable entry leaves that column's present rule in place.
    for (int column : {ColCarte, ColTexte}) {
        if (std::size_t(column) < entries.size() && entries[std::size_t(column)])
            m_widths[std::size_t(column)] = *entries[std::size_t(column)];
    }
    applyColumnWidths();
}

void WinControle::viderListe()
{
    // RowClic keeps its value; with the rows gone, item() gives null for it until rows are added
    // again.
    m_listeCartes->clear();
}

void WinControle::setInfos(const QString& text)
{
    // The summary's lines are joined by a carriage return, which a label
    // here does not break on.
    QString lines = text;
    // The pairs go first: replacing single carriage returns before them would turn each "\r\n"
    // into two line ends.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_staticTextInfos->setText(lines);
}

// The row belongs to the unique_ptr until addTopLevelItem hands it to the tree, which then owns
// it. The size hint's width of 0 has no part in the layout, since applyColumnWidths sets the
// widths, and a row without a thumbnail still gets the full height.
void WinControle::ajouterCarte(const QString& nom, const QString& texte, int colonne, int rangee, int index)
{
    auto row = std::make_unique<QTreeWidgetItem>();
    row->setText(ColCarte, nom);
    row->setText(ColTexte, texte);
    row->setText(ColColonne, QString::number(colonne));
    row->setText(ColRangee, QString::number(rangee));
    row->setSizeHint(ColCarte, QSize(0, m_rowHeight));
    const QImage vignette = m_host.Vignette(index);
    if (!vignette.isNull())
        row->setIcon(ColCarte, QIcon(QPixmap::fromImage(vignette)));
    m_listeCartes->addTopLevelItem(row.release());
}

void WinControle::trierListe()
{
    // Names compare as text, so "10" comes before "9". Row numbers obtained earlier, from
    // rangCarte for example, no longer hold afterwards.
    m_listeCartes->sortItems(ColCarte, Qt::AscendingOrder);
}

void WinControle::remonterListe()
{
    m_listeCartes->scrollToTop();
}

int WinControle::rangCarte(const QString& nom) const
{
    // Exact, case-sensitive comparison; with duplicate names the topmost row wins.
    for (int row = 0; row < m_listeCartes->topLevelItemCount(); ++row) {
        if (m_listeCartes->topLevelItem(row)->text(ColCarte) == nom)
            return row;
    }
    return -1;
}

int WinControle::nbRangs() const
{
    return m_listeCartes->topLevelItemCount();
}

void WinControle::selectionnerRang(int row, bool selected)
{
    if (QTreeWidgetItem* it = item(row))
        it->setSelected(selected);
}

bool WinControle::rangSelectionne(int row) const
{
    const QTreeWidgetItem* it = item(row);
    return it != nullptr && it->isSelected();
}

void WinControle::montrerRang(int row)
{
    if (QTreeWidgetItem* it = item(row))
        m_listeCartes->scrollToItem(it, QAbstractItemView::EnsureVisible);
}

// takeTopLevelItem hands the row back to the caller, hence the delete. For rows 2 and 5, row 5
// goes first; taking 2 first would have moved the other card to row 4.
void WinControle::supprimerRangs(int row1, int row2)
{
    const int higher = std::max(row1, row2);
    const int lower = std::min(row1, row2);
    if (item(higher) != nullptr)
        delete m_listeCartes->takeTopLevelItem(higher);
    // When both arguments name the same row it is removed once. Without this test the row that
    // moved up into its place would go too.
    if (lower != higher && item(lower) != nullptr)
        delete m_listeCartes->takeTopLevelItem(lower);
}

QString WinControle::cellule(int row, int column) const
{
    const QTreeWidgetItem* it = item(row);
    return it != nullptr ? it->text(column) : QString();
}

bool WinControle::event(QEvent* event)
{
    if (sideKeyEvent(event, [this](const QString& text) { m_host.ToucheAppuyee(text); }))
        return true;
    return QWidget::event(event);
}

void WinControle::closeEvent(QCloseEvent* event)
{
    // The event is accepted only when sideCancelClose returns false. spontaneous() is true for a
    // close that comes from the window system and false for one made by the program.
    event->setAccepted(!sideCancelClose(this, m_host.DrapOkQuit(), event->spontaneous(), true,
                                        [this] { m_host.startTimerQuit(); },
                                        [this] {
                                            setFenetreControleChecked(false);
                                            hide();
                                        }));
}

void WinControle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must come before Event_Resizing, which compares the rows with the list's new height.
    placeControls();
    Event_Resizing();
}

// With 32 cards and rows of 32 pixels, the rows but one take 31 * 32 = 992 pixels, so a list
// taller than that goes back to its top. The product is computed in 64 bits and cannot overflow.
void WinControle::Event_Resizing()
{
    // Once the list is taller than a whole deal's rows, no row stays
    // scrolled out of sight above the first one shown.
    if ((qint64(m_host.NbCartes()) - 1) * rowHeight() < m_listeCartes->height())
        m_listeCartes->scrollToTop();
}

// Works from distances to the designed size. In a window 370 wide the list is 370 - (270 - 232) =
// 332 wide and the button starts at 370 - (270 - 155) = 255. The label grows in width only.
void WinControle::placeControls()
{
    const int w = width();
    const int h = height();
    m_listeCartes->setGeometry(kListeRect.x(), kListeRect.y(), w - (kWidth - kListeRect.width()),
                               h - (kHeight - kListeRect.height()));
    m_boutonFermer->setGeometry(w - (kWidth - kBoutonRect.x()), h - (kHeight - kBoutonRect.y()),
                                kBoutonRect.width(), kBoutonRect.height());
    m_staticTextInfos->setGeometry(kInfosRect.x(), kInfosRect.y(), w - (kWidth - kInfosRect.width()),
                                   kInfosRect.height());
    applyColumnWidths();
}

int WinControle::listContentWidth() const
{
    // The viewport's width, computed rather than read: a hidden list has not
    // laid out its viewport yet.
    return m_listeCartes->width() - 2 * m_listeCartes->frameWidth()
           - m_listeCartes->verticalScrollBar()->sizeHint().width();
}

int WinControle::rowHeight() const
{
    return m_rowHeight;
}

void WinControle::applyColumnWidths()
{
    // The case while CreateControls runs, before the width rules have been parsed.
    if (m_widths.empty())
        return;
    // A minimum and maximum of 0 hold the three hidden columns at no width.
    static const std::vector<int> minimums{10, 10, 0, 0, 0};
    static const std::vector<int> maximums{kMaxSize, kMaxSize, 0, 0, 0};
    const std::vector<int> pixels = resolveColumnWidths(m_widths, listContentWidth(), minimums, maximums);
    // resizeSection emits sectionResized at once; without this flag the program's own widths would
    // be recorded as if the user had dragged them.
    m_applyingWidths = true;
    for (int column : {ColCarte, ColTexte})
        m_listeCartes->header()->resizeSection(column, pixels[column]);
    m_applyingWidths = false;
}

void WinControle::onSectionResized(int logicalIndex, int newSize)
{
    if (m_applyingWidths || (logicalIndex != ColCarte && logicalIndex != ColTexte))
        return;
    // The user dragged a border: that column keeps its width in pixels.
    m_widths[logicalIndex] = ColumnWidth{ColumnWidth::Kind::Pixels, newSize};
    // The other visible column is resolved again against the list's width. The dragged one no
    // longer follows the window until setColumnWidths gives it another rule.
    applyColumnWidths();
}

QTreeWidgetItem* WinControle::item(int row) const
{
    // Lets callers pass a row that may be -1 or out of date, as RowClic can be.
    if (row < 0 || row >= m_listeCartes->topLevelItemCount())
        return nullptr;
    return m_listeCartes->topLevelItem(row);
}

void WinControle::setFenetreControleChecked(bool checked)
{
    if (QAction* action = m_host.FenetreControle())
        action->setChecked(checked);
}

WinControle* winControle()
{
    // A QPointer returns to null when its window is deleted with its parent, so no dangling
    // address is kept here.
    static QPointer<WinControle> window;
    return madeOnFirstUse(window, &sideHost);
}

} // namespace brindlex
