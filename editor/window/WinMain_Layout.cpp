#include "window/WinMain.h"

#include "TextCardRenderer.h"

#include "app/App.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTextEdit>

#include <initializer_list>

// The layout of the main window by the row chosen in the card list: card 1's
// canvas and its picture tools, the notice's text area, the file-type menus
// and the controls that only some rows show.

namespace bdxcreator {

namespace {

// Where the enlarged canvas and text area start, left and below LabJeu.
constexpr int kEnlargedLeft = 20;
constexpr int kEnlargedBelowLabJeu = 30;
constexpr QSize kBackgroundCanvas { 832, 600 };
constexpr QSize kNoticeTextArea { 600, 600 };
constexpr qint16 kNoticeTextSize = 14;
constexpr int kMenuGapAfterRotD = 10;

int signOf(int value)
{
    return (value > 0) - (value < 0);
}

void decaler(std::initializer_list<QWidget*> controls, int dx, int dy)
{
    for (QWidget* control : controls)
        control->move(control->x() + dx, control->y() + dy);
}

void montrer(std::initializer_list<QWidget*> controls, bool visible)
{
    for (QWidget* control : controls)
        control->setVisible(visible);
}

} // namespace

void WinMain::ReDimCanv()
{
    if (m_hooks.ReDimCanv) {
        m_hooks.ReDimCanv();
        return;
    }
    if (app()->initProg) {
        disposerSelonLigne();
        return;
    }
    // The opening's call: the window shows the pair layout; keep it.
    m_layout.row = 1;
    m_layout.canvas = m_CanvC1->geometry();
    m_layout.textArea = m_TxtAreaC1->geometry();
    m_layout.toolRowOffset = qint16(m_PushButtAdjWImgC1->y() - m_PushButtCentrImgC1->y());
}

void WinMain::disposerSelonLigne()
{
    const qint16 row = qint16(m_PopupCartes->ListIndex());
    const qint16 before = m_layout.row;
    bool changed = false;

    // Entering or leaving the background row: the canvas changes size and
    // its tools follow its right and bottom edges.
    if ((before == 1) != (row == 1)) {
        changed = true;
        const int oldRight = m_CanvC1->x() + m_CanvC1->width();
        const int oldBottom = m_CanvC1->y() + m_CanvC1->height();
        if (row == 1) {
            m_CanvC1->setGeometry(QRect(QPoint(kEnlargedLeft, m_LabJeu->y() + kEnlargedBelowLabJeu), kBackgroundCanvas));
            m_PopMenuTypFichC1->move(m_PushButtRotD->x() + m_PushButtRotD->width() + kMenuGapAfterRotD,
                                     m_PopMenuTypFichC1->y());
        } else {
            m_CanvC1->setGeometry(m_layout.canvas);
            const auto centrerSous = [](PopupMenu* menu, const QWidget* card) {
                menu->move(int(card->x() + (card->width() - menu->width()) / 2.0), menu->y());
            };
            centrerSous(m_PopMenuTypFichC1, m_CanvC1);
            centrerSous(m_PopMenuTypFichC2, m_CanvC2);
        }
        const qint16 dx = qint16(m_CanvC1->x() + m_CanvC1->width() - oldRight);
        const qint16 dy = qint16(m_CanvC1->y() + m_CanvC1->height() - oldBottom);
        decaler({ m_SliderHc1, m_UpDownArrHc1, m_TxtFieldSlidHc1, m_PushButtAdjHImgC1 }, dx, 0);
        decaler({ m_ChBoxImgC1Prop, m_SliderWc1, m_UpDownArrWc1, m_TxtFieldSlidWc1, m_PushButtAdjWImgC1 }, dx, dy);
        // The tool row sits below the width row, which it joins on the
        // enlarged canvas.
        const qint16 dy2 = qint16(dy + signOf(dy) * m_layout.toolRowOffset);
        decaler({ m_LabColFdImg, m_PushButtSelColFdImg, m_PushButtCentrImgC1, m_PushButtSymAxeV, m_PushButtSymAxeH,
                  m_PushButtRotG, m_PushButtRotC, m_PushButtRotD },
                0, dy2);
        const QPushButton* b = m_PushButtSelColFdImg;
        m_CanvSelColFdImg->setGeometry(b->x() + 4, b->y() + 4, b->width() - 8, b->height() - 7);
    }

    // Entering or leaving the notice row: the text area takes the notice's
    // size and style, or card 1's.
    if ((before == 0) != (row == 0)) {
        changed = true;
        if (row == 0) {
            m_TxtAreaC1->setGeometry(
                QRect(QPoint(kEnlargedLeft, m_LabJeu->y() + kEnlargedBelowLabJeu), kNoticeTextArea));
            styleTxtAreaC1(kNoticeTextSize, QColor(0, 0, 0));
        } else {
            m_TxtAreaC1->setGeometry(m_layout.textArea);
            styleTxtAreaC1(EdTailleTextCart1, CoulTextCart1);
        }
    }

    if ((before == 2) != (row == 2))
        changed = true;

    if (changed) {
        montrer({ m_LabTaillTxtCarte, m_EdFieldTaillTxtC1, m_UpDownArrTaillTxtC, m_BevButtCentrTxt, m_BevButtEditTxt,
                  m_ChBoxCoulText, m_PushButtSelColText, m_ChBoxPrLgTitr, m_PushButtJouerSon, m_PushButtInvCart,
                  m_CanvC2, m_PopMenuTypFichC2, m_LabCarte1, m_LabCarte2 },
                row > 2);
        m_TxtAreaC1->setVisible(row == 0);
        montrer({ m_CanvC1, m_ChBoxImgC1Prop, m_SliderWc1, m_SliderHc1, m_UpDownArrWc1, m_UpDownArrHc1,
                  m_TxtFieldSlidWc1, m_TxtFieldSlidHc1, m_LabColFdImg, m_PushButtSelColFdImg, m_PushButtCentrImgC1,
                  m_PushButtAdjWImgC1, m_PushButtAdjHImgC1, m_PushButtSymAxeV, m_PushButtSymAxeH, m_PushButtRotG,
                  m_PushButtRotC, m_PushButtRotD },
                row != 0);
    }
    m_layout.row = row;
}

void WinMain::styleTxtAreaC1(qint16 size, const QColor& colour)
{
    // Sizes are pixel sizes of the text cards' font, as the text editing
    // styles them; size 0: the text area's default font.
    m_TxtAreaC1->setFont(size > 0 ? common::textCardFont(size, false) : QApplication::font(m_TxtAreaC1));
    // A text colour switched off (not opaque), or none, shows black text.
    QPalette pal = m_TxtAreaC1->palette();
    pal.setColor(QPalette::Text, colour.isValid() && colour.alpha() == 255 ? colour : QColor(0, 0, 0));
    m_TxtAreaC1->setPalette(pal);
}

} // namespace bdxcreator
