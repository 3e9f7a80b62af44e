/*
 * Creates the editor window's widgets at fixed places, ties their events to the WinMain handlers
 * and links them for the Tab key. The helpers at the top give each kind of widget its common
 * settings; place also stores the locked edges and the tab index as dynamic properties, which
 * RedimFenetr and ordreTabulation read later. Signals and canvas callbacks pass through lambdas
 * that call noter with the handler's name and then the handler itself. ordreTabulation needs both
 * builders to have run, since it collects the finished controls. Widgets are children of
 * contenu(), while the timers, the socket and the worker are children of the window.
 */
#include "window/WinMain.h"

#include "app/EditorTexts.h"
#include "window/GamesList.h"

#include "UpdateCheck.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <vector>

// The two builders of the window's controls. Each control is made, named,
// given its texts, then its design-time settings, and only then bound to its
// handlers, so that no setting runs a handler.

namespace bdxcreator {

namespace {

// Locked edges, read when the window is made lower on a small screen.
enum Lock { L = 1, T = 2, R = 4, B = 8 };

// place writes the property under this name and ordreTabulation reads it back. With two different
// spellings the value read would be invalid and the control would drop out of the focus chain.
const char* const kTabIndex = "TabIndex";

// Place, size, locked edges and tab index of a control of the window.
void place(QWidget* control, const char* name, int left, int top, int width, int height, int locks, int tabIndex)
{
    control->setObjectName(QString::fromLatin1(name));
    // The position is relative to the control's parent, which is the content widget for most
    // controls but the group box for the two radio buttons.
    control->setGeometry(left, top, width, height);
    // The locks are bits put together: L | T is 1 | 2 = 3, so LockLeft and LockTop become true and
    // the other two false. Qt itself does nothing with these properties; RedimFenetr reads LockTop
    // and LockBottom by name to decide which controls move.
    control->setProperty("LockLeft", bool(locks & L));
    control->setProperty("LockTop", bool(locks & T));
    control->setProperty("LockRight", bool(locks & R));
    control->setProperty("LockBottom", bool(locks & B));
    // Only stored here. The real focus order is made in ordreTabulation, once the controls exist.
    control->setProperty(kTabIndex, tabIndex);
}

// Callers give the horizontal alignment only, as vertical centring is added here. Plain text
// format keeps Qt from guessing at markup, so a "<" in a translated text is shown as it is.
void label(QLabel* control, Qt::Alignment alignment, bool severalLines)
{
    control->setTextFormat(Qt::PlainText);
    control->setAlignment(alignment | Qt::AlignVCenter);
    control->setWordWrap(severalLines);
    control->setTextInteractionFlags(Qt::NoTextInteraction);
}

void textField(TextField* control, Qt::Alignment alignment, const QColor& background, bool readOnly)
{
    control->setAlignment(alignment | Qt::AlignVCenter);
    control->setReadOnly(readOnly);
    control->setFrame(true);
    // Black on the background while enabled; a disabled field keeps the
    // style's disabled look.
    QPalette pal = control->palette();
    // The inactive group is set as well, or the field would change its colours whenever another
    // window becomes active.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        pal.setColor(group, QPalette::Base, background);
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    control->setPalette(pal);
}

// StrongFocus takes the focus from a click and from Tab. A canvas with NoFocus gets no keys and is
// also left out of the chain in ordreTabulation, which looks for the Tab bit.
void canvas(Canvas* control, bool takesFocus)
{
    control->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
}

void slider(QSlider* control)
{
    // The range must come before the value: a new QSlider goes from 0 to 99 and would cut 10000
    // down to 99. With tracking on, valueChanged is sent all along a drag and not just at its end.
    control->setRange(1, 50000);
    control->setValue(10000);
    control->setSingleStep(1);
    control->setPageStep(1000);
    control->setTracking(true);
    control->setTickPosition(QSlider::NoTicks);
}

// The three rotation arrows are not in the interface font: the serif face
// of the same family has them.
void arrowCaption(QPushButton* button)
{
    QFont font = button->font();
    // Qt tries the families in order, so the button's own family still serves for characters the
    // first one lacks. Starting from the button's font keeps its size and weight.
    font.setFamilies({ QStringLiteral("DejaVu Serif"), font.family() });
    button->setFont(font);
}

// The picture tools (centre, fits, mirrors, turns, the proportions check box,
// the background colour) take no focus from a click, Tab still reaches them:
// after a click on card 1 its arrow keys keep moving the picture (the end of
// a command leaves the focus on card 1), and the keys that cancel a turn
// reach the window.
void pictureTool(QAbstractButton* button)
{
    button->setFocusPolicy(Qt::TabFocus);
}

} // namespace

// Makes the first part of the controls, both cards' canvases, both popups and card 1's text area
// among them. Siblings made later lie above earlier ones in Qt, so changing the order of creation
// can change which control covers another: the text area, made after card 1's canvas, lies over it
// when the two share a place.
void WinMain::_CreateControls0()
{
    QWidget* w = contenu();
    namespace Loc = bdxcreator::Localisation;

    m_CanvC1 = new Canvas(w);
    place(m_CanvC1, "CanvC1", 248, 308, 100, 142, L | T, 46);
    // Card 1 takes the focus because its arrow keys move the picture; CanvC1_MouseDown also asks
    // for it explicitly.
    canvas(m_CanvC1, true);
    m_CanvC1->Paint = [this](QPainter& p, const QRect& r) { noter("CanvC1_Paint"); CanvC1_Paint(p, r); };
    m_CanvC1->DropObject = [this](const QStringList& f) {
        noter("CanvC1_DropObject");
        return CanvC1_DropObject(f);
    };
    // The handler's answer is passed back to the canvas and must not be lost: CanvC1_MouseDown
    // returns true to receive the drag and the release that follow. In the same way CanvC1_KeyDown
    // returns false for a key that should go on to the window.
    m_CanvC1->MouseDown = [this](int x, int y) { noter("CanvC1_MouseDown"); return CanvC1_MouseDown(x, y); };
    m_CanvC1->MouseDrag = [this](int x, int y) { noter("CanvC1_MouseDrag"); CanvC1_MouseDrag(x, y); };
    m_CanvC1->MouseUp = [this](int x, int y) { noter("CanvC1_MouseUp"); CanvC1_MouseUp(x, y); };
    m_CanvC1->MouseExit = [this] { noter("CanvC1_MouseExit"); CanvC1_MouseExit(); };
    m_CanvC1->MouseEnter = [this] { noter("CanvC1_MouseEnter"); CanvC1_MouseEnter(); };
    m_CanvC1->KeyDown = [this](const QString& k) { noter("CanvC1_KeyDown"); return CanvC1_KeyDown(k); };

    m_TxtFieldNomC = new TextField(w);
    place(m_TxtFieldNomC, "TxtFieldNomC", 627, 717, 180, 22, R | B, 1);
    textField(m_TxtFieldNomC, Qt::AlignLeft, Qt::white, false);
    // textChanged is sent for changes made by code as well as by typing. Code that fills the field
    // without meaning an edit holds a ControlEventsOff while doing so, as PopupCartes_Change does.
    connect(m_TxtFieldNomC, &QLineEdit::textChanged, this, [this] {
        noter("TxtFieldNomC_TextChange");
        TxtFieldNomC_TextChange();
    });

    m_PopMenuTypFichC1 = new PopupMenu(w);
    place(m_PopMenuTypFichC1, "PopMenuTypFichC1", 258, 658, 80, 20, L | B, 2);
    // The popup starts with one row, already chosen before Change is connected, so
    // PopMenuTypFichC1_Change does not run during the building.
    m_PopMenuTypFichC1->addItem(QStringLiteral("Png etc."));
    m_PopMenuTypFichC1->setCurrentIndex(0);
    connect(m_PopMenuTypFichC1, &PopupMenu::Change, this, [this] {
        noter("PopMenuTypFichC1_Change");
        PopMenuTypFichC1_Change();
    });

    m_LabJeu = new QLabel(w);
    m_LabJeu->setText(Loc::StTextJeu());
    place(m_LabJeu, "LabJeu", 20, 20, 62, 20, L | T, 3);
    label(m_LabJeu, Qt::AlignRight, false);

    m_CanvC2 = new Canvas(w);
    place(m_CanvC2, "CanvC2", 750, 308, 100, 142, L | T, 47);
    // Card 2 can be pressed but not edited: it has no focus, and no drag, key or drop callback is
    // given to it. The press and release serve CanvC2_MouseUp, which tells the user that only card
    // 1 can be edited.
    canvas(m_CanvC2, false);
    m_CanvC2->Paint = [this](QPainter& p, const QRect& r) { noter("CanvC2_Paint"); CanvC2_Paint(p, r); };
    m_CanvC2->MouseDown = [this](int x, int y) { noter("CanvC2_MouseDown"); return CanvC2_MouseDown(x, y); };
    m_CanvC2->MouseUp = [this](int x, int y) { noter("CanvC2_MouseUp"); CanvC2_MouseUp(x, y); };

    m_PopupJeux = new PopupMenu(w);
    place(m_PopupJeux, "PopupJeux", 94, 20, 290, 20, L | T, 4);
    // The popup's last rows are commands, not games. CanvFocus_KeyDown subtracts the same constant
    // to stop Alt+Down at the last game, so both places must keep using it.
    m_PopupJeux->setCommandRows(kLignesCommandesJeux);
    connect(m_PopupJeux, &PopupMenu::Change, this, [this] {
        noter("PopupJeux_Change");
        PopupJeux_Change();
    });

    m_PopupCartes = new PopupMenu(w);
    place(m_PopupCartes, "PopupCartes", 400, 20, 200, 20, L | T, 5);
    connect(m_PopupCartes, &PopupMenu::Change, this, [this] {
        noter("PopupCartes_Change");
        PopupCartes_Change();
    });

    m_SocketVerMaJ = new common::UpdateSocket(this);
    connect(m_SocketVerMaJ, &common::UpdateSocket::Error, this, [this](int code) {
        noter("SocketVerMaJ_Error");
        SocketVerMaJ_Error(code);
    });
    connect(m_SocketVerMaJ, &common::UpdateSocket::PageReceived, this,
        [this](const QString& address, int status, const QByteArray& content) {
            noter("SocketVerMaJ_PageReceived");
            SocketVerMaJ_PageReceived(address, status, content);
        });

    m_TimerVerMaJ = new QTimer(this);
    m_TimerVerMaJ->setObjectName(QStringLiteral("TimerVerMaJ"));
    m_TimerVerMaJ->setInterval(platform::timings::kUpdateAnswerMs);
    // One timeout for each start. The timer is only prepared here: a QTimer stays idle until
    // start() is called, so setting the interval launches nothing.
    m_TimerVerMaJ->setSingleShot(true);
    connect(m_TimerVerMaJ, &QTimer::timeout, this, [this] {
        noter("TimerVerMaJ_Action");
        TimerVerMaJ_Action();
    });

    m_PushButtOuvFich = new QPushButton(w);
    m_PushButtOuvFich->setText(Loc::Menu_FichOuvr());
    place(m_PushButtOuvFich, "PushButtOuvFich", 820, 690, 100, 20, R | B, 6);
    // Keeps Enter from pressing this button as the automatic default of a dialog.
    m_PushButtOuvFich->setAutoDefault(false);
    connect(m_PushButtOuvFich, &QPushButton::clicked, this, [this] {
        noter("PushButtOuvFich_Action");
        PushButtOuvFich_Action();
    });

    m_PushButtSauvFich = new QPushButton(w);
    m_PushButtSauvFich->setText(Loc::Menu_FichEnreg());
    place(m_PushButtSauvFich, "PushButtSauvFich", 820, 718, 100, 20, R | B, 7);
    m_PushButtSauvFich->setAutoDefault(false);
    connect(m_PushButtSauvFich, &QPushButton::clicked, this, [this] {
        noter("PushButtSauvFich_Action");
        PushButtSauvFich_Action();
    });

    m_PopMenuTypFichC2 = new PopupMenu(w);
    place(m_PopMenuTypFichC2, "PopMenuTypFichC2", 760, 658, 80, 20, L | B, 9);
    m_PopMenuTypFichC2->addItem(QStringLiteral("Png etc."));
    m_PopMenuTypFichC2->setCurrentIndex(0);
    connect(m_PopMenuTypFichC2, &PopupMenu::Change, this, [this] {
        noter("PopMenuTypFichC2_Change");
        PopMenuTypFichC2_Change();
    });

    m_BevButtEditTxt = new BevelButton(w);
    m_BevButtEditTxt->setText(Loc::Btn_EditText());
    place(m_BevButtEditTxt, "BevButtEditTxt", 480, 280, 148, 22, L | T, 10);
    m_BevButtEditTxt->setCheckable(true);
    m_BevButtEditTxt->setChecked(false);
    // clicked comes from the user, after the button has changed its state; setChecked does not
    // send it. That is why VrifCartesSauvees, which releases this button by code, calls
    // ActBevButEdTxt itself.
    connect(m_BevButtEditTxt, &QPushButton::clicked, this, [this] {
        noter("BevButtEditTxt_Action");
        BevButtEditTxt_Action();
    });

    m_LabTaillTxtCarte = new QLabel(w);
    m_LabTaillTxtCarte->setText(Loc::StTexteTtextCarte());
    place(m_LabTaillTxtCarte, "LabTaillTxtCarte", 443, 341, 122, 20, L | T, 11);
    label(m_LabTaillTxtCarte, Qt::AlignRight, false);

    m_BevButtCentrTxt = new BevelButton(w);
    m_BevButtCentrTxt->setText(Loc::Btn_CentrText());
    place(m_BevButtCentrTxt, "BevButtCentrTxt", 480, 310, 148, 22, L | T, 12);
    m_BevButtCentrTxt->setCheckable(true);
    m_BevButtCentrTxt->setChecked(false);
    connect(m_BevButtCentrTxt, &QPushButton::clicked, this, [this] {
        noter("BevButtCentrTxt_Action");
        BevButtCentrTxt_Action();
    });

    m_EdFieldTaillTxtC1 = new TextField(w);
    m_EdFieldTaillTxtC1->setToolTip(Loc::EdFieldTaillTxtC1_HT());
    place(m_EdFieldTaillTxtC1, "EdFieldTaillTxtC1", 569, 340, 44, 22, L | T, 13);
    textField(m_EdFieldTaillTxtC1, Qt::AlignRight, Qt::white, false);
    // Digits only, at most three (an empty field is allowed: no size).
    m_EdFieldTaillTxtC1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_EdFieldTaillTxtC1));
    m_EdFieldTaillTxtC1->setText(QStringLiteral("111"));
    // Nothing is bound to textChanged here, so typing 120 does not send 1 and then 12 through as
    // sizes. The field's text is looked at when the focus leaves it or when a key is pressed.
    connect(m_EdFieldTaillTxtC1, &TextField::LostFocus, this, [this] {
        noter("EdFieldTaillTxtC1_LostFocus");
        EdFieldTaillTxtC1_LostFocus();
    });
    m_EdFieldTaillTxtC1->KeyDown = [this](const QString& k) {
        noter("EdFieldTaillTxtC1_KeyDown");
        return EdFieldTaillTxtC1_KeyDown(k);
    };

    m_SliderWc1 = new QSlider(Qt::Horizontal, w);
    place(m_SliderWc1, "SliderWc1", 204, 459, 100, 23, L | T, 14);
    slider(m_SliderWc1);
    // Also sent when code moves the slider to another value, not just when the user drags it. The
    // helper has set range and value beforehand, so the starting 10000 does not reach the handler.
    connect(m_SliderWc1, &QSlider::valueChanged, this, [this] {
        noter("SliderWc1_ValueChanged");
        SliderWc1_ValueChanged();
    });

    // In a vertical QSlider the smallest value is at the bottom, so moving the handle up raises
    // the value.
    m_SliderHc1 = new QSlider(Qt::Vertical, w);
    place(m_SliderHc1, "SliderHc1", 380, 277, 23, 100, L | T, 15);
    slider(m_SliderHc1);
    connect(m_SliderHc1, &QSlider::valueChanged, this, [this] {
        noter("SliderHc1_ValueChanged");
        SliderHc1_ValueChanged();
    });

    m_ChBoxImgC1Prop = new QCheckBox(w);
    m_ChBoxImgC1Prop->setText(Loc::CheckBoxImgC1Prop());
    place(m_ChBoxImgC1Prop, "ChBoxImgC1Prop", 20, 460, 159, 14, L | T, 16);
    pictureTool(m_ChBoxImgC1Prop);
    m_ChBoxImgC1Prop->setChecked(false);
    // toggled, unlike clicked, also reports a change made with setChecked. Code that only wants to
    // set the box has to hold a ControlEventsOff, or the command runs as if the user had asked for
    // it.
    connect(m_ChBoxImgC1Prop, &QCheckBox::toggled, this, [this] {
        noter("ChBoxImgC1Prop_Action");
        ChBoxImgC1Prop_Action();
    });

    m_PushButtCentrImgC1 = new QPushButton(w);
    m_PushButtCentrImgC1->setToolTip(Loc::Btn_CentrImg_HT());
    place(m_PushButtCentrImgC1, "PushButtCentrImgC1", 238, 494, 26, 20, L | T, 17);
    pictureTool(m_PushButtCentrImgC1);
    m_PushButtCentrImgC1->setText(QStringLiteral("\u2680"));
    connect(m_PushButtCentrImgC1, &QPushButton::clicked, this, [this] {
        noter("PushButtCentrImgC1_Action");
        PushButtCentrImgC1_Action();
    });

    m_UpDownArrTaillTxtC = new UpDownArrows(w);
    m_UpDownArrTaillTxtC->setToolTip(Loc::UpDownArrTTxtC_HT());
    place(m_UpDownArrTaillTxtC, "UpDownArrTaillTxtC", 615, 340, 13, 23, L | T, 18);
    connect(m_UpDownArrTaillTxtC, &UpDownArrows::Up, this, [this] {
        noter("UpDownArrTaillTxtC_Up");
        UpDownArrTaillTxtC_Up();
    });
    connect(m_UpDownArrTaillTxtC, &UpDownArrows::Down, this, [this] {
        noter("UpDownArrTaillTxtC_Down");
        UpDownArrTaillTxtC_Down();
    });

    m_PushButtAdjWImgC1 = new QPushButton(w);
    m_PushButtAdjWImgC1->setToolTip(Loc::Btn_AdjustImg_HT());
    place(m_PushButtAdjWImgC1, "PushButtAdjWImgC1", 388, 458, 26, 20, L | T, 19);
    pictureTool(m_PushButtAdjWImgC1);
    // The second character, U+FE0E, asks for the text form of the arrow; without it some fonts
    // draw U+2194 as a coloured emoji. The vertical arrow below needs it for the same reason.
    m_PushButtAdjWImgC1->setText(QStringLiteral("\u2194\uFE0E"));
    connect(m_PushButtAdjWImgC1, &QPushButton::clicked, this, [this] {
        noter("PushButtAdjWImgC1_Action");
        PushButtAdjWImgC1_Action();
    });

    m_PushButtAdjHImgC1 = new QPushButton(w);
    m_PushButtAdjHImgC1->setToolTip(Loc::Btn_AdjustImg_HT());
    place(m_PushButtAdjHImgC1, "PushButtAdjHImgC1", 376, 430, 26, 20, L | T, 20);
    pictureTool(m_PushButtAdjHImgC1);
    m_PushButtAdjHImgC1->setText(QStringLiteral("\u2195\uFE0E"));
    connect(m_PushButtAdjHImgC1, &QPushButton::clicked, this, [this] {
        noter("PushButtAdjHImgC1_Action");
        PushButtAdjHImgC1_Action();
    });

    m_TxtFieldSlidWc1 = new TextField(w);
    place(m_TxtFieldSlidWc1, "TxtFieldSlidWc1", 321, 459, 64, 22, L | T, 21);
    // Read-only on grey and bound to no handler: the field shows what code writes into it and
    // starts no command.
    textField(m_TxtFieldSlidWc1, Qt::AlignRight, QColor(0xE6, 0xE6, 0xE6), true);

    m_TxtFieldSlidHc1 = new TextField(w);
    place(m_TxtFieldSlidHc1, "TxtFieldSlidHc1", 357, 405, 64, 22, L | T, 22);
    textField(m_TxtFieldSlidHc1, Qt::AlignRight, QColor(0xE6, 0xE6, 0xE6), true);

    // The button gets no caption. The chosen colour is painted by a separate canvas,
    // m_CanvSelColFdImg, which is made in _CreateControls1.
    m_PushButtSelColFdImg = new QPushButton(w);
    m_PushButtSelColFdImg->setToolTip(Loc::Btn_SelCoulFd_HT());
    place(m_PushButtSelColFdImg, "PushButtSelColFdImg", 189, 494, 36, 20, L | T, 24);
    pictureTool(m_PushButtSelColFdImg);
    connect(m_PushButtSelColFdImg, &QPushButton::clicked, this, [this] {
        noter("PushButtSelColFdImg_Action");
        PushButtSelColFdImg_Action();
    });

    m_PushButtInvCart = new QPushButton(w);
    m_PushButtInvCart->setToolTip(Loc::Btn_InvCart_HT());
    place(m_PushButtInvCart, "PushButtInvCart", 492, 248, 120, 20, L | T, 25);
    // CanvC2_MouseUp quotes this caption in its message, so a change here shows there too.
    // CanvFocus_KeyDown also checks that this button is enabled and not hidden before the left or
    // right arrow swaps the cards.
    m_PushButtInvCart->setText(QStringLiteral("<-------->"));
    connect(m_PushButtInvCart, &QPushButton::clicked, this, [this] {
        noter("PushButtInvCart_Action");
        PushButtInvCart_Action();
    });

    m_PushButtEffCarte = new QPushButton(w);
    m_PushButtEffCarte->setText(Loc::Btn_EffCarte());
    m_PushButtEffCarte->setToolTip(Loc::Btn_EffCarte_HT());
    place(m_PushButtEffCarte, "PushButtEffCarte", 657, 690, 120, 20, R | B, 27);
    connect(m_PushButtEffCarte, &QPushButton::clicked, this, [this] {
        noter("PushButtEffCarte_Action");
        PushButtEffCarte_Action();
    });

    m_TxtAreaC1 = new QTextEdit(w);
    place(m_TxtAreaC1, "TxtAreaC1", 136, 202, 92, 127, L | T, 28);
    // Pasted text loses its formatting on the way in. The next setting makes Tab leave the area
    // for the next control instead of writing a tab character.
    m_TxtAreaC1->setAcceptRichText(false);
    m_TxtAreaC1->setTabChangesFocus(true);
    m_TxtAreaC1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_TxtAreaC1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QPalette pal = m_TxtAreaC1->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        m_TxtAreaC1->setPalette(pal);
    }
    // Hidden from the start, so the area does not cover other controls until code shows it.
    m_TxtAreaC1->setVisible(false);
    // setPlainText sends this signal too. CreerCopyR and PushButtEffCarte_Action therefore replace
    // the text with the control events off, so that loading or clearing does not pass for typing.
    connect(m_TxtAreaC1, &QTextEdit::textChanged, this, [this] {
        noter("TxtAreaC1_TextChange");
        TxtAreaC1_TextChange();
    });

    m_UpDownArrWc1 = new UpDownArrows(w);
    m_UpDownArrWc1->setToolTip(Loc::UpDownArrWH_HT());
    place(m_UpDownArrWc1, "UpDownArrWc1", 306, 458, 13, 23, L | T, 29);
    connect(m_UpDownArrWc1, &UpDownArrows::Up, this, [this] {
        noter("UpDownArrWc1_Up");
        UpDownArrWc1_Up();
    });
    connect(m_UpDownArrWc1, &UpDownArrows::Down, this, [this] {
        noter("UpDownArrWc1_Down");
        UpDownArrWc1_Down();
    });
}

// Makes the remaining controls, including the pair order's box and the focus canvas that
// ordreTabulation places in its chain. The tab indexes do not follow the order of creation: the
// focus canvas is made late but has index 0, so a new control needs an index no other one uses.
void WinMain::_CreateControls1()
{
    QWidget* w = contenu();
    namespace Loc = bdxcreator::Localisation;

    m_UpDownArrHc1 = new UpDownArrows(w);
    m_UpDownArrHc1->setToolTip(Loc::UpDownArrWH_HT());
    place(m_UpDownArrHc1, "UpDownArrHc1", 382, 380, 13, 23, L | T, 30);
    connect(m_UpDownArrHc1, &UpDownArrows::Up, this, [this] {
        noter("UpDownArrHc1_Up");
        UpDownArrHc1_Up();
    });
    connect(m_UpDownArrHc1, &UpDownArrows::Down, this, [this] {
        noter("UpDownArrHc1_Down");
        UpDownArrHc1_Down();
    });

    m_PushButtSymAxeV = new QPushButton(w);
    m_PushButtSymAxeV->setToolTip(Loc::Btn_SymAxeVH_HT());
    place(m_PushButtSymAxeV, "PushButtSymAxeV", 268, 494, 26, 20, L | T, 31);
    pictureTool(m_PushButtSymAxeV);
    m_PushButtSymAxeV->setText(QStringLiteral("I"));
    connect(m_PushButtSymAxeV, &QPushButton::clicked, this, [this] {
        noter("PushButtSymAxeV_Action");
        PushButtSymAxeV_Action();
    });

    m_PushButtSymAxeH = new QPushButton(w);
    m_PushButtSymAxeH->setToolTip(Loc::Btn_SymAxeVH_HT());
    place(m_PushButtSymAxeH, "PushButtSymAxeH", 298, 494, 26, 20, L | T, 32);
    pictureTool(m_PushButtSymAxeH);
    m_PushButtSymAxeH->setText(QStringLiteral("\u2014"));
    connect(m_PushButtSymAxeH, &QPushButton::clicked, this, [this] {
        noter("PushButtSymAxeH_Action");
        PushButtSymAxeH_Action();
    });

    m_PushButtJouerSon = new QPushButton(w);
    m_PushButtJouerSon->setText(Loc::Btn_JouerSon());
    place(m_PushButtJouerSon, "PushButtJouerSon", 506, 440, 96, 20, L | T, 33);
    connect(m_PushButtJouerSon, &QPushButton::clicked, this, [this] {
        noter("PushButtJouerSon_Action");
        PushButtJouerSon_Action();
    });

    m_GroupBoxOrdo = new QGroupBox(w);
    m_GroupBoxOrdo->setTitle(QStringLiteral(" "));
    place(m_GroupBoxOrdo, "GroupBoxOrdo", 487, 674, 129, 66, L | B, 8);

    // The two members lie inside the box: (501, 693) and (501, 715) in the
    // window are (14, 19) and (14, 41) in the box.
    const QString captions[2] = { Loc::RdButt_NotOrdoned(), Loc::RdButt_Ordoned() };
    // The index carries meaning: 0 is the pair without an order, 1 the ordered one.
    // PopupCartes_Change picks its button with the same numbers, so captions and indexes must stay
    // in step.
    for (int index = 0; index < 2; ++index) {
        auto* member = new bdxcreator::RdButtOrdo(m_GroupBoxOrdo, index);
        member->setText(captions[index]);
        // The locks and the tab index given here have no effect of their own. RedimFenetr moves
        // only direct children of the content widget, so these buttons travel with their box, and
        // ordreTabulation takes them from m_RdButtOrdo in list order.
        place(member, "RdButtOrdo", 14, 19 + 22 * index, 100, 20, L | B, index);
        member->setChecked(false);
        m_RdButtOrdo << member;
        // Choosing one button unchecks the other, and each of them sends toggled. Leaving on the
        // unchecked one makes the handler run once per choice. The member is captured by value
        // because the loop's variable is gone when the signal arrives.
        connect(member, &QRadioButton::toggled, this, [this, member](bool selected) {
            if (!selected)
                return;
            noter("RdButtOrdo_Action");
            RdButtOrdo_Action(member);
        });
    }

    m_PushButtSelColText = new QPushButton(w);
    m_PushButtSelColText->setToolTip(Loc::Btn_SelCoulTxt_HT());
    place(m_PushButtSelColText, "PushButtSelColText", 592, 369, 36, 20, L | T, 35);
    connect(m_PushButtSelColText, &QPushButton::clicked, this, [this] {
        noter("PushButtSelColText_Action");
        PushButtSelColText_Action();
    });

    m_ChBoxCoulText = new QCheckBox(w);
    m_ChBoxCoulText->setText(Loc::CheckBoxCoulText());
    m_ChBoxCoulText->setToolTip(Loc::CheckBoxCoulText_HT());
    place(m_ChBoxCoulText, "ChBoxCoulText", 452, 369, 137, 20, L | T, 37);
    m_ChBoxCoulText->setChecked(false);
    connect(m_ChBoxCoulText, &QCheckBox::toggled, this, [this] {
        noter("ChBoxCoulText_Action");
        ChBoxCoulText_Action();
    });

    m_LabColFdImg = new QLabel(w);
    m_LabColFdImg->setText(Loc::StTexteColFdImg());
    place(m_LabColFdImg, "LabColFdImg", 20, 494, 165, 20, L | T, 38);
    label(m_LabColFdImg, Qt::AlignRight, false);
    // Its text is wider than its place in this font: shrink it to fit rather
    // than cut its first letters at the window's edge.
    QFont fitted = m_LabColFdImg->font();
    // Half a point is taken off until the text fits or 6 points are reached, so a very long text
    // may still be cut: from 6.5 the size goes to 6.0 and the loop ends whatever the width. A font
    // sized in pixels reports -1 points and is left alone.
    while (fitted.pointSizeF() > 6.0
           && QFontMetrics(fitted).horizontalAdvance(m_LabColFdImg->text()) > m_LabColFdImg->width())
        fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
    m_LabColFdImg->setFont(fitted);

    m_PushButtRotD = new QPushButton(w);
    m_PushButtRotD->setToolTip(Loc::Btn_RotatImg_HT());
    place(m_PushButtRotD, "PushButtRotD", 388, 494, 26, 20, L | T, 39);
    pictureTool(m_PushButtRotD);
    m_PushButtRotD->setText(QStringLiteral("\u293C"));
    arrowCaption(m_PushButtRotD);
    connect(m_PushButtRotD, &QPushButton::clicked, this, [this] {
        noter("PushButtRotD_Action");
        PushButtRotD_Action();
    });

    m_PushButtRotG = new QPushButton(w);
    m_PushButtRotG->setToolTip(Loc::Btn_RotatImg_HT());
    place(m_PushButtRotG, "PushButtRotG", 328, 494, 26, 20, L | T, 40);
    pictureTool(m_PushButtRotG);
    m_PushButtRotG->setText(QStringLiteral("\u293A"));
    arrowCaption(m_PushButtRotG);
    connect(m_PushButtRotG, &QPushButton::clicked, this, [this] {
        noter("PushButtRotG_Action");
        PushButtRotG_Action();
    });

    m_PushButtRotC = new QPushButton(w);
    m_PushButtRotC->setToolTip(Loc::Btn_RotatImg_HT());
    place(m_PushButtRotC, "PushButtRotC", 358, 494, 26, 20, L | T, 41);
    pictureTool(m_PushButtRotC);
    m_PushButtRotC->setText(QStringLiteral("\u2938"));
    arrowCaption(m_PushButtRotC);
    connect(m_PushButtRotC, &QPushButton::clicked, this, [this] {
        noter("PushButtRotC_Action");
        PushButtRotC_Action();
    });

    m_ProgBarCalcul = new QProgressBar(w);
    place(m_ProgBarCalcul, "ProgBarCalcul", 20, 690, 452, 20, L | B, 42);
    m_ProgBarCalcul->setRange(0, 100);
    m_ProgBarCalcul->setValue(50);
    m_ProgBarCalcul->setTextVisible(false);
    // Hidden until code shows it; the 50 set above is just a starting value within 0 to 100.
    m_ProgBarCalcul->setVisible(false);

    m_LabCarte1 = new QLabel(w);
    m_LabCarte1->setText(Loc::StTexteCarte1());
    place(m_LabCarte1, "LabCarte1", 248, 267, 100, 36, L | T, 43);
    // These captions may wrap: a height of 36 leaves room for a second line, where the one-line
    // labels have 20.
    label(m_LabCarte1, Qt::AlignHCenter, true);

    m_LabCarte2 = new QLabel(w);
    m_LabCarte2->setText(Loc::StTexteCarte2());
    place(m_LabCarte2, "LabCarte2", 750, 267, 100, 36, L | T, 44);
    label(m_LabCarte2, Qt::AlignHCenter, true);

    m_CanvSelColText = new Canvas(w);
    place(m_CanvSelColText, "CanvSelColText", 633, 371, 38, 17, L | T, 36);
    canvas(m_CanvSelColText, false);
    // The swatch lies on its button: a click on it is the button's.
    m_CanvSelColText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_CanvSelColText->Paint = [this](QPainter& p, const QRect& r) {
        noter("CanvSelColText_Paint");
        CanvSelColText_Paint(p, r);
    };

    m_CanvSelColFdImg = new Canvas(w);
    place(m_CanvSelColFdImg, "CanvSelColFdImg", 191, 521, 34, 17, L | T, 34);
    canvas(m_CanvSelColFdImg, false);
    m_CanvSelColFdImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_CanvSelColFdImg->Paint = [this](QPainter& p, const QRect& r) {
        noter("CanvSelColFdImg_Paint");
        CanvSelColFdImg_Paint(p, r);
    };

    // A small canvas that exists to hold the keyboard focus: it has a key callback but no Paint.
    // Commands send the focus here when they end, and from here CanvFocus_KeyDown lets the arrows
    // change the row or swap the cards. Index 0 puts it at the head of the Tab chain.
    m_CanvFocus = new Canvas(w);
    place(m_CanvFocus, "CanvFocus", 910, 0, 30, 20, T | R, 0);
    canvas(m_CanvFocus, true);
    m_CanvFocus->KeyDown = [this](const QString& k) { noter("CanvFocus_KeyDown"); return CanvFocus_KeyDown(k); };

    m_LabNbCartes = new QLabel(w);
    // The waiting text stands until FairePopCartes replaces it with the counts it has read.
    m_LabNbCartes->setText(Loc::Txt_Attente());
    m_LabNbCartes->setToolTip(Loc::StTextNbCartes_HT());
    place(m_LabNbCartes, "LabNbCartes", 612, 20, 308, 20, L | T, 45);
    label(m_LabNbCartes, Qt::AlignLeft, false);

    m_TimerAct = new QTimer(this);
    m_TimerAct->setObjectName(QStringLiteral("TimerAct"));
    m_TimerAct->setInterval(10);
    m_TimerAct->setSingleShot(true);
    connect(m_TimerAct, &QTimer::timeout, this, [this] {
        noter("TimerAct_Action");
        TimerAct_Action();
    });

    m_LabScore = new QLabel(w);
    m_LabScore->setText(Loc::StTextScore());
    m_LabScore->setToolTip(Loc::StTextScore_HT());
    place(m_LabScore, "LabScore", 20, 718, 452, 20, L | B, 48);
    label(m_LabScore, Qt::AlignLeft, false);

    m_TimerQuit = new QTimer(this);
    m_TimerQuit->setObjectName(QStringLiteral("TimerQuit"));
    // The short delay lets the code that starts the timer finish first. Event_CancelClose refuses
    // the close and starts it; about 10 ms later TimerQuit_Action runs from the event loop and
    // carries the quit on, outside the close event.
    m_TimerQuit->setInterval(10);
    m_TimerQuit->setSingleShot(true);
    connect(m_TimerQuit, &QTimer::timeout, this, [this] {
        noter("TimerQuit_Action");
        TimerQuit_Action();
    });

    m_ThreadPivotImg = new platform::WorkerThread(this);
    m_ThreadPivotImg->setObjectName(QStringLiteral("ThreadPivotImg"));
    // This stores the work without starting it. Qt widgets belong to the main thread, so a body
    // run on a worker must leave them alone. TimerQuit_Action calls arreterPivotImg before it
    // leaves the application.
    m_ThreadPivotImg->setRun([this](platform::WorkerThread&) { ThreadPivotImg_Run(); });

    m_ChBoxPrLgTitr = new QCheckBox(w);
    m_ChBoxPrLgTitr->setText(Loc::CheckBoxPrLgTitr());
    place(m_ChBoxPrLgTitr, "ChBoxPrLgTitr", 452, 401, 176, 20, L | T, 51);
    // Starts checked, and is set before toggled is connected, so ChBoxPrLgTitr_Action is not
    // called for it.
    m_ChBoxPrLgTitr->setChecked(true);
    connect(m_ChBoxPrLgTitr, &QCheckBox::toggled, this, [this] {
        noter("ChBoxPrLgTitr_Action");
        ChBoxPrLgTitr_Action();
    });

    installerLabBlockUI();
}

// Gathers the controls that Tab can reach, sorts them by a key made from their tab index and links
// each to the next. It must run after both builders: it reads the property that place stored, and
// needs the box and its buttons.
void WinMain::ordreTabulation()
{
    // The focus chain follows the tab indexes of both builders; the pair
    // order's buttons take the group box's place, in their own order.
    std::vector<std::pair<int, QWidget*>> chain;
    // Direct children only, so the radio buttons inside the box are not found here; the box's own
    // branch adds them.
    const auto controls = contenu()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        const QVariant index = control->property(kTabIndex);
        // A child that was not given a tab index through place has no such property and stays out
        // of the chain.
        if (!index.isValid())
            continue;
        if (control == m_GroupBoxOrdo) {
            // Multiplying by 100 leaves room for the members between two controls. The box has
            // index 8, so its buttons get 800 and 801, ahead of index 9 at 900. The box itself is
            // not added.
            for (int i = 0; i < m_RdButtOrdo.size(); ++i)
                chain.emplace_back(index.toInt() * 100 + i, m_RdButtOrdo[i]);
            continue;
        }
        // A bit test, since StrongFocus contains the Tab bit. Controls without it, such as card
        // 2's canvas, are skipped even though they have an index.
        if (control->focusPolicy() & Qt::TabFocus)
            chain.emplace_back(index.toInt() * 100, control);
    }
    // Only the keys are compared, and std::sort promises no order between equal ones, so two
    // controls with the same tab index could come out either way round.
    std::sort(chain.begin(), chain.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // setTabOrder puts the second widget right after the first, so the links have to be made from
    // the front to the back. The focus canvas with key 0 is followed by the card name field with
    // key 100, and so on. Starting at 1 also makes an empty or one-element chain do nothing.
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1].second, chain[i].second);
}

} // namespace bdxcreator
