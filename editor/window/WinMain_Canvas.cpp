#include "window/WinMain.h"

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/ControlEnabling.h"
#include "app/Ressources.h"
#include "window/PictureScale.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"
#include "platform/KeyService.h"

#include <QPainter>

#include <algorithm>
#include <limits>

// The two card canvases: their painting, the picture of card 1 moved by the
// mouse and the arrow keys, and the click on card 2.

namespace bdxcreator {

namespace {

constexpr int kAnneauFocus = 2;

// A card's picture drawn with its centre on (x, y): halves of odd sizes are
// rounded as the centring rounds them.
void dessinerCentre(QPainter& painter, const QImage& picture, int x, int y)
{
    if (picture.isNull())
        return;
    painter.drawImage(QPoint(x - centreCoordinate(picture.width()), y - centreCoordinate(picture.height())), picture);
}

void dessinerRessource(QPainter& painter, const common::PictureRef& picture)
{
    if (picture)
        painter.drawImage(QPoint(0, 0), *picture);
}

// The focus ring: two pixels of the highlight colour along the edges.
void dessinerAnneauFocus(QPainter& painter, const QWidget& canvas)
{
    painter.save();
    QPen pen(canvas.palette().color(QPalette::Active, QPalette::Highlight), kAnneauFocus);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kAnneauFocus / 2.0;
    painter.drawRect(QRectF(canvas.rect()).adjusted(half, half, -half, -half));
    painter.restore();
}

// A position kept within the 16 bits that hold it, never wrapped round.
qint16 borne16(int value)
{
    return qint16(std::clamp(value, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}

bool strictementDedans(const QWidget* canvas, int x, int y)
{
    return x > 0 && x < canvas->width() && y > 0 && y < canvas->height();
}

} // namespace

void WinMain::CanvC1_Paint(QPainter& painter, const QRect&)
{
    painter.fillRect(QRect(0, 0, m_CanvC1->width(), m_CanvC1->height()), CoulFondCanv);
    if (!TypCart1.isEmpty()) {
        // While the text is written, the text area lies over a blank card.
        if (m_BevButtEditTxt->isChecked())
            dessinerRessource(painter, _x_CarteBlanche());
        else
            dessinerCentre(painter, ImgCarte1, Canv1X, Canv1Y);
        // The background picture is no card: it has no frame.
        if (m_PopupCartes->ListIndex() != 1)
            dessinerRessource(painter, _x_CarteCadre());
    }
    // With the keyboard focus the arrows move the picture: a ring says so.
    if (m_CanvC1->hasFocus())
        dessinerAnneauFocus(painter, *m_CanvC1);
}

void WinMain::CanvC2_Paint(QPainter& painter, const QRect&)
{
    painter.fillRect(QRect(0, 0, m_CanvC2->width(), m_CanvC2->height()), CoulFondCanv);
    if (TypCart2.isEmpty())
        return;
    dessinerCentre(painter, ImgCarte2, Canv2X, Canv2Y);
    dessinerRessource(painter, _x_CarteCadre());
}

bool WinMain::imgCarte1Deplacable() const
{
    return Fncts::DrapMenu && TypCart1 == QLatin1String(kCarteTypeImg);
}

bool WinMain::deplacerImgCarte1(int dx, int dy)
{
    const qint16 x = borne16(Canv1X + dx);
    const qint16 y = borne16(Canv1Y + dy);
    if (x == Canv1X && y == Canv1Y)
        return false;
    Canv1X = x;
    Canv1Y = y;
    m_CanvC1->update();
    return true;
}

bool WinMain::CanvC1_MouseDown(int x, int y)
{
    m_CanvC1->setFocus(Qt::MouseFocusReason);
    if (imgCarte1Deplacable()) {
        // Pressing the picture counts as changing the card, moved or not.
        if (!DrapSauverCart1) {
            DrapSauverCart1 = true;
            appEnableMenuBoutons();
        }
        setCursor(Qt::ClosedHandCursor);
        MemX = borne16(x);
        MemY = borne16(y);
    }
    // Claimed whatever the card, so that the drag and the release come here.
    return true;
}

void WinMain::CanvC1_MouseDrag(int x, int y)
{
    if (!imgCarte1Deplacable())
        return;
    deplacerImgCarte1(x - MemX, y - MemY);
    MemX = borne16(x);
    MemY = borne16(y);
}

void WinMain::CanvC1_MouseUp(int x, int y)
{
    if (imgCarte1Deplacable() && strictementDedans(m_CanvC1, x, y))
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void WinMain::CanvC1_MouseEnter()
{
    if (m_CanvC1->isEnabled() && imgCarte1Deplacable())
        setCursor(Qt::PointingHandCursor);
}

void WinMain::CanvC1_MouseExit()
{
    setCursor(Qt::ArrowCursor);
}

bool WinMain::CanvC1_KeyDown(const QString& key)
{
    // Tab moves the focus on. While the menus are off (a picture is being
    // turned), the window's own key handling must hear the cancel keys.
    if (key == QString(QChar(9)) || !Fncts::DrapMenu)
        return false;
    if (!imgCarte1Deplacable() || ImgCarte1.isNull())
        return true;
    // The keys held now, not the key of the event: two opposite arrows cancel.
    const platform::KeyService& touches = platform::keys();
    const int pas = touches.modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    int dx = 0;
    int dy = 0;
    if (touches.isHeld(platform::HeldKey::Left))
        dx -= pas;
    if (touches.isHeld(platform::HeldKey::Right))
        dx += pas;
    if (touches.isHeld(platform::HeldKey::Up))
        dy -= pas;
    if (touches.isHeld(platform::HeldKey::Down))
        dy += pas;
    // The save writes the picture where the canvas shows it: a move is a change.
    if (deplacerImgCarte1(dx, dy) && !DrapSauverCart1) {
        DrapSauverCart1 = true;
        appEnableMenuBoutons();
    }
    return true;
}

bool WinMain::CanvC2_MouseDown(int, int)
{
    // Claimed, so that the release comes here.
    return true;
}

void WinMain::CanvC2_MouseUp(int x, int y)
{
    if (!Fncts::DrapMenu || m_CanvC2->isHidden() || !strictementDedans(m_CanvC2, x, y))
        return;
    namespace Loc = bdxcreator::Localisation;
    platform::beeper().beep();
    const QString message = common::fillMarks(Loc::Txt_SeuleC1edit(), { m_PushButtInvCart->text() });
    Fncts::MyDialogBox(message, QString(), Loc::Btn_Ok(), QString(), QString(), 0, this);
}

} // namespace bdxcreator
