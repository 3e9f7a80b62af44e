/*
 * Builds the preferences window from fixed coordinates and connects its controls to their
 * handlers. The small factory functions create each control, give it a font and place it, all in
 * window coordinates even inside a group box. The constructor makes the controls in two steps, the
 * second adding to a group box of the first. Sliders with a number label update it directly, while
 * check boxes and sound popups report their index to a shared handler. winPrefs gives access to
 * the single instance, which closingWork and the destructor release.
 */
#include "windows/WinPrefs.h"

#include "board/OverlayLabel.h"
#include "windows/WindowKit.h"

#include "Localisation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <array>

namespace brindlex {

namespace {

QPointer<WinPrefs>& instance()
{
    static QPointer<WinPrefs> window;
    return window;
}

// Places a control from window coordinates, also inside a group box.
template <class W>
W* placed(W* control, int left, int top, int width, int height)
{
    // Qt places a child relative to its parent, so the group box's position is taken off: a check
    // box designed at (33, 207) in the box at (20, 180) lands at (13, 27). The box must already be
    // in place and be a direct child of the window, as only one level is subtracted.
    QPoint origin(left, top);
    if (QWidget* parent = control->parentWidget(); parent != nullptr && !parent->isWindow())
        origin -= parent->pos();
    control->setGeometry(QRect(origin, QSize(width, height)));
    return control;
}

// The system font at a designed size (0: the system's standard size), never
// bold: a control inside a group box does not take the group's bold title
// font. The designed sizes are those of a 72-dpi screen: the same size in
// pixels keeps the texts inside their designed controls.
void setDesignedSize(QWidget* control, int pixels)
{
    control->setFont(sized(QApplication::font(), pixels > 0 ? pixels : kSystemTextSize, false));
}

QLabel* makeLabel(QWidget* parent, const QString& text, QRect place, int points, Qt::Alignment alignment,
                  bool multiline = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(multiline);
    setDesignedSize(label, points);
    if (!multiline) {
        // This platform's fonts run wider than the design's: a one-line text
        // that would be cut is made smaller until it fits.
        QFont font = label->font();
        // The text shrinks one pixel at a time and stops at 9 even if it is still too wide: a
        // label of size 11 can try 10 and 9. The loop needs a font sized in pixels, because one
        // sized in points reports -1 here and would never shrink.
        while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(text) > place.width()) {
            font.setPixelSize(font.pixelSize() - 1);
            label->setFont(font);
        }
    }
    return placed(label, place.left(), place.top(), place.width(), place.height());
}

QGroupBox* makeGroupBox(QWidget* parent, const QString& title, QRect place, bool boldTitle)
{
    auto* box = new QGroupBox(title, parent);
    setDesignedSize(box, 0);
    // The bold title is optional; without it the box keeps the plain system size.
    if (boldTitle)
        box->setFont(sized(box->font(), 12, true));
    return placed(box, place.left(), place.top(), place.width(), place.height());
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& caption, QRect place, int points)
{
    auto* box = new QCheckBox(caption, parent);
    setDesignedSize(box, points);
    return placed(box, place.left(), place.top(), place.width(), place.height());
}

QSlider* makeSlider(QWidget* parent, QRect place, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The range comes before the value because setValue clips to the range in force, which is 0 to
    // 99 in a new slider.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    // A page step is clipped at the ends: in a range of 3 to 40, it goes from 6 to 26 and then to
    // 40.
    slider->setPageStep(20);
    slider->setTickPosition(QSlider::NoTicks);
    // With tracking on, valueChanged is sent during the drag, so a number label follows the
    // handle.
    slider->setTracking(true);
    setDesignedSize(slider, 0);
    return placed(slider, place.left(), place.top(), place.width(), place.height());
}

QPushButton* makeButton(QWidget* parent, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, parent);
    // Keeps the default role, and so the Enter key, with the one button that asks for it,
    // m_pushButtOk.
    button->setAutoDefault(false);
    setDesignedSize(button, 0);
    return placed(button, place.left(), place.top(), place.width(), place.height());
}

// A slider's value label: at least three digits ("006", "189").
void writeValue(QLabel* label, int value)
{
    label->setText(QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')));
}

} // namespace

WinPrefs::WinPrefs(PrefsHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    Layout();
    CreateControls();
}

WinPrefs::~WinPrefs()
{
    // The test keeps a window that is destroyed late from clearing the pointer to a newer one.
    if (instance() == this)
        instance() = nullptr;
}

void WinPrefs::Layout()
{
    setWindowTitle(Localisation::WinPrefs_Title());
    setFixedSize(kWidth, kHeight);
}

void WinPrefs::CreateControls()
{
    // This step must come first: _CreateControls1 puts labels into m_groupBox3, which is created
    // here.
    _CreateControls0();
    _CreateControls1();
    // The overlay comes with the window; it stays the last control.
    if (QLabel* overlay = LabBlockUI(0))
        overlay->raise();
}

void WinPrefs::_CreateControls0()
{
    m_pushButtOk = makeButton(this, Localisation::Btn_Ok(), { 569, 542, 69, 20 });
    m_pushButtOk->setDefault(true);
    connect(m_pushButtOk, &QPushButton::clicked, this, &WinPrefs::PushButtOk_Action);
    m_pushButtAnnuler = makeButton(this, Localisation::Btn_Annuler(), { 462, 542, 95, 20 });
    connect(m_pushButtAnnuler, &QPushButton::clicked, this, &WinPrefs::PushButtAnnuler_Action);
    setCancelButton(m_pushButtAnnuler);

    // Dealer positions: the nine boxes around and on a picture of the board.
    m_groupBox1 = makeGroupBox(this, Localisation::Pref_GrpBox1_Caption(), { 20, 180, 400, 194 }, true);
    // Made before the check boxes so that they are stacked above it. Only the centre box, index 4,
    // overlaps the frame; the other eight stand just outside its edges.
    m_placard1 = placed(new QFrame(m_groupBox1), 55, 229, 131, 112);
    m_placard1->setFrameShape(QFrame::StyledPanel);
    m_placard1->setFrameShadow(QFrame::Sunken);
    setDesignedSize(m_placard1, 0);
    // Window coordinates, row by row from the top left: index 0 is the top left corner, 2 the top
    // right, 4 the centre and 8 the bottom right. The index is what CheckBoxTas_Action receives,
    // so reordering the points changes which position a box stands for.
    static constexpr std::array<QPoint, 9> kPlacesTas { QPoint(33, 207), QPoint(113, 207), QPoint(190, 207),
                                                        QPoint(33, 275), QPoint(113, 274), QPoint(190, 275),
                                                        QPoint(33, 342), QPoint(113, 342), QPoint(190, 342) };
    for (int i = 0; i < 9; ++i) {
        m_checkBoxTas[size_t(i)] = makeCheckBox(m_groupBox1, QString(), QRect(kPlacesTas[size_t(i)], QSize(20, 20)), 12);
        // The index is captured by value, as the loop variable is gone when the signal arrives.
        // toggled is also sent when code changes the tick, not just on a click, so the handler
        // runs in both cases.
        connect(m_checkBoxTas[size_t(i)], &QCheckBox::toggled, this, [this, i] { CheckBoxTas_Action(i); });
    }
    m_staticText04 = makeLabel(m_groupBox1, Localisation::Pref_StTxt04_Text(), { 251, 210, 153, 119 }, 11,
                               Qt::AlignLeft, true);

    // Dealing modes.
    m_groupBox2 = makeGroupBox(this, Localisation::Pref_GrpBox2_Caption(), { 20, 14, 400, 155 }, true);
    // The place in this array is the index given to CheckBoxDistrib_Action, so the captions must
    // keep their order.
    const std::array<QString, 5> modes { Localisation::Pref_ChBoxDistrib_0_Caption(),
                                         Localisation::Pref_ChBoxDistrib_1_Caption(),
                                         Localisation::Pref_ChBoxDistrib_2_Caption(),
                                         Localisation::Pref_ChBoxDistrib_3_Caption(),
                                         Localisation::Pref_ChBoxDistrib_4_Caption() };
    for (int i = 0; i < 5; ++i) {
        // The rows are 24 pixels apart, at 41, 65, 89, 113 and 137; the last ends at 157, level
        // with the explanation text beside them.
        m_checkBoxDistrib[size_t(i)] = makeCheckBox(m_groupBox2, modes[size_t(i)], { 33, 41 + 24 * i, 177, 20 }, 11);
        connect(m_checkBoxDistrib[size_t(i)], &QCheckBox::toggled, this, [this, i] { CheckBoxDistrib_Action(i); });
    }
    m_staticText01 = makeLabel(m_groupBox2, Localisation::Pref_StTxt01_Text(), { 251, 41, 153, 116 }, 11,
                               Qt::AlignLeft, true);

    // Animation speeds.
    m_groupBox3 = makeGroupBox(this, Localisation::Pref_GrpBox3_Caption(), { 432, 14, 206, 155 }, true);
    // No member keeps this label: its parent, the group box, owns and deletes it. The same holds
    // for the other captions made without an assignment.
    makeLabel(m_groupBox3, Localisation::Pref_StTxtLent(), { 555, 57, 70, 14 }, 10, Qt::AlignRight);
    makeLabel(m_groupBox3, Localisation::Pref_StTxt03_Text(), { 445, 41, 180, 14 }, 11, Qt::AlignLeft);
    // The "Lent" caption is at the right end and the "Rapid" one at the left, so a larger value
    // reads as slower.
    m_sliderAnimDistrib = makeSlider(m_groupBox3, { 445, 69, 180, 23 }, 3, 40, 6);
    // "000" is the text that makeLabel fits to the 30 pixels. The font is not fitted again when
    // the number changes, so values should stay within three digits.
    m_staticTextAnimDistrib = makeLabel(m_groupBox3, QStringLiteral("000"), { 521, 53, 30, 20 }, 0, Qt::AlignHCenter);
    // The label is also the connection's context object: once it is destroyed the connection is
    // gone, and the captured pointer cannot be used afterwards.
    connect(m_sliderAnimDistrib, &QSlider::valueChanged, m_staticTextAnimDistrib,
            [label = m_staticTextAnimDistrib](int value) { writeValue(label, value); });
    makeLabel(m_groupBox3, Localisation::Pref_StTxtLent(), { 555, 122, 70, 14 }, 10, Qt::AlignRight);
    makeLabel(m_groupBox3, Localisation::Pref_StTxt09_Text(), { 445, 106, 180, 14 }, 11, Qt::AlignLeft);
    m_sliderAnimCartes = makeSlider(m_groupBox3, { 445, 134, 180, 23 }, 3, 40, 6);
    m_staticTextAnimCartes = makeLabel(m_groupBox3, QStringLiteral("000"), { 521, 118, 30, 20 }, 0, Qt::AlignHCenter);
    connect(m_sliderAnimCartes, &QSlider::valueChanged, m_staticTextAnimCartes,
            [label = m_staticTextAnimCartes](int value) { writeValue(label, value); });
}

void WinPrefs::_CreateControls1()
{
    makeLabel(m_groupBox3, Localisation::Pref_StTxtRapid(), { 445, 57, 70, 14 }, 10, Qt::AlignLeft);
    makeLabel(m_groupBox3, Localisation::Pref_StTxtRapid(), { 445, 122, 70, 14 }, 10, Qt::AlignLeft);

    // Sound effects.
    m_groupBox4 = makeGroupBox(this, Localisation::Pref_GrpBox4_Caption(), { 432, 180, 206, 194 }, true);
    for (int i = 0; i < 3; ++i) {
        // The popups stand at 228, 272 and 316, each 17 pixels below its caption at 211, 255 or
        // 299; a change of the 44-pixel step must be made in the captions too.
        auto* popup = placed(new QComboBox(m_groupBox4), 445, 228 + 44 * i, 180, 19);
        setDesignedSize(popup, 12);
        // The popup is still empty here, with index -1. Adding its first row moves the index to 0
        // and so already calls PopupSon_Change, unless signals are blocked during the filling.
        connect(popup, &QComboBox::currentIndexChanged, this, [this, i] { PopupSon_Change(i); });
        m_popupSon[size_t(i)] = popup;
    }
    makeLabel(m_groupBox4, Localisation::Pref_StTxt05_Text(), { 445, 211, 180, 14 }, 11, Qt::AlignLeft);
    makeLabel(m_groupBox4, Localisation::Pref_StTxt06_Text(), { 445, 255, 180, 14 }, 11, Qt::AlignLeft);
    makeLabel(m_groupBox4, Localisation::Pref_StTxt07_Text(), { 445, 299, 180, 14 }, 11, Qt::AlignLeft);
    m_sliderVol = makeSlider(m_groupBox4, { 519, 342, 106, 23 }, 0, 100, 40);
    m_staticTextVol = makeLabel(m_groupBox4, Localisation::Pref_StTxtVol(), { 445, 342, 70, 20 }, 0, Qt::AlignLeft);

    // Options and the bottom row.
    m_checkBoxChJeuDem = makeCheckBox(this, Localisation::Pref_ChBoxChJeuDem(), { 20, 385, 400, 20 }, 11);
    m_checkBoxChJeuDem->setToolTip(Localisation::Pref_ChBoxChJeuDemHT());
    connect(m_checkBoxChJeuDem, &QCheckBox::toggled, this, &WinPrefs::CheckBoxChJeuDem_Action);
    m_checkBoxDistribAuto = makeCheckBox(this, Localisation::Pref_ChBoxDistribAuto(), { 20, 433, 350, 20 }, 11);
    m_checkBoxDistribAuto->setToolTip(Localisation::Pref_ChBoxDistribAutoHT());
    m_checkBoxDistribRecto = makeCheckBox(this, Localisation::Pref_ChBoxDistribRecto(), { 20, 457, 350, 20 }, 11);
    m_checkBoxDistribRecto->setToolTip(Localisation::Pref_ChBoxDistribRectoHT());
    m_pushButtClavier = makeButton(this, Localisation::Btn_Clavier(), { 20, 542, 95, 20 });
    connect(m_pushButtClavier, &QPushButton::clicked, this, &WinPrefs::PushButtClavier_Action);
    m_checkBoxAutoUpdt = makeCheckBox(this, Localisation::Pref_ChBoxAutoUpdt(), { 20, 481, 350, 20 }, 11);
    m_staticText15 = makeLabel(this, Localisation::Pref_StTextTtextCarte(), { 124, 543, 199, 20 }, 11, Qt::AlignRight);
    m_popupTailleTextCartes = placed(new QComboBox(this), 329, 542, 60, 20);
    setDesignedSize(m_popupTailleTextCartes, 0);
    // The row is the size minus 9: row 0 is 9 and row 10 is 19. Code that turns a size into a row
    // depends on this start value.
    for (int taille = 9; taille <= 19; ++taille)
        m_popupTailleTextCartes->addItem(QString::number(taille));
    m_popupTailleTextCartes->setCurrentIndex(0);
    // Sits between the rows at 385 and 433, indented by 13 pixels so that it reads as a sub-option
    // of m_checkBoxChJeuDem.
    m_checkBoxGroupDem = makeCheckBox(this, Localisation::Pref_ChBoxGroupDem(), { 33, 409, 387, 20 }, 11);

    // Pauses before the cards are turned back.
    m_groupBox5 = makeGroupBox(this, Localisation::Pref_GrpBox5_Caption(), { 432, 385, 206, 137 }, false);
    // These two captions share their texts with the sound group, so a changed translation shows in
    // both. This one heads the slider at 490, the next one the slider at 440.
    makeLabel(m_groupBox5, Localisation::Pref_StTxt07_Text(), { 445, 462, 180, 14 }, 11, Qt::AlignLeft);
    makeLabel(m_groupBox5, Localisation::Pref_StTxt06_Text(), { 445, 412, 180, 14 }, 11, Qt::AlignLeft);
    makeLabel(m_groupBox5, Localisation::Pref_StTxtRapid(), { 445, 478, 70, 14 }, 10, Qt::AlignLeft);
    makeLabel(m_groupBox5, Localisation::Pref_StTxtLent(), { 555, 478, 70, 14 }, 10, Qt::AlignRight);
    m_staticTextPausePairNonTv = makeLabel(m_groupBox5, QStringLiteral("000"), { 521, 474, 30, 20 }, 0,
                                           Qt::AlignHCenter);
    m_sliderPausePairNonTv = makeSlider(m_groupBox5, { 445, 490, 180, 23 }, 10, 189, 30);
    connect(m_sliderPausePairNonTv, &QSlider::valueChanged, m_staticTextPausePairNonTv,
            [label = m_staticTextPausePairNonTv](int value) { writeValue(label, value); });
    makeLabel(m_groupBox5, Localisation::Pref_StTxtLent(), { 555, 428, 70, 14 }, 10, Qt::AlignRight);
    makeLabel(m_groupBox5, Localisation::Pref_StTxtRapid(), { 445, 428, 70, 14 }, 10, Qt::AlignLeft);
    m_staticTextPausePairTrouv = makeLabel(m_groupBox5, QStringLiteral("000"), { 521, 424, 30, 20 }, 0,
                                           Qt::AlignHCenter);
    m_sliderPausePairTrouv = makeSlider(m_groupBox5, { 445, 440, 180, 23 }, 10, 189, 30);
    connect(m_sliderPausePairTrouv, &QSlider::valueChanged, m_staticTextPausePairTrouv,
            [label = m_staticTextPausePairTrouv](int value) { writeValue(label, value); });
}

void WinPrefs::closingWork()
{
    // Both controls are enabled without looking at the state they had before.
    m_host.setListeCartesEnabled(true);
    m_host.setBoutonResetEnabled(true);
    letGo(instance(), this);
}

QCheckBox* WinPrefs::CheckBoxTas(int index) const
{
    // Valid indexes are 0 to 8. The sign is tested before the conversion to size_t, which would
    // turn -1 into a huge index; callers must expect null outside the range.
    return index >= 0 && index < int(m_checkBoxTas.size()) ? m_checkBoxTas[size_t(index)] : nullptr;
}

QCheckBox* WinPrefs::CheckBoxDistrib(int index) const
{
    return index >= 0 && index < int(m_checkBoxDistrib.size()) ? m_checkBoxDistrib[size_t(index)] : nullptr;
}

QComboBox* WinPrefs::PopupSon(int index) const
{
    return index >= 0 && index < int(m_popupSon.size()) ? m_popupSon[size_t(index)] : nullptr;
}

QString WinPrefs::FichierLigneSon(int slot, int row) const
{
    const QComboBox* popup = PopupSon(slot);
    // Row 0 stands for no file, and the same test catches -1, the current index of an empty popup.
    // With four rows, only rows 1 to 3 are looked up. A slot outside 0 to 2 has no popup and also
    // gives an empty string.
    if (popup == nullptr || row <= 0 || row >= popup->count())
        return {};
    // The file is kept in the row's item data, not in its visible text; a row without data gives
    // an empty string.
    return popup->itemData(row).toString();
}

WinPrefs* winPrefs()
{
    return madeOnFirstUse(instance(), &prefsHost);
}

} // namespace brindlex
