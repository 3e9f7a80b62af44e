/*
 * Turns the mouse events and repaints of the board widget into calls on the play state, the rules
 * and the board picture. PlateauCanvas only converts Qt events to whole pixel positions and hands
 * them to CanvPlatHandlers, which finds the cell from the board origin Px, Py. A press leaves its
 * outcome in ClicDownCarteX and ClicDownCarteY of the shared PlayState and the release reads it
 * back, so the two must come in that order.
 */
#include "board/BoardCanvas.h"

#include "board/BoardGeometry.h"
#include "board/BoardPicture.h"
#include "board/KeyboardPlay.h"
#include "board/PlayHost.h"
#include "board/PlayRules.h"

#include "Localisation.h"
#include "platform/BeepService.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace brindlex {

CanvPlatHandlers::CanvPlatHandlers(PlayHost& host, PlayRules& rules)
    : m_host(host)
    , m_rules(rules)
{
}

bool CanvPlatHandlers::carteJouable(int x, int y) const
{
    const PlaySettings reglages = m_host.reglages();
    const PlayState& e = m_host.etat();
    const geometrie::Case c = geometrie::caseSous(x, y, reglages.Px, reglages.Py);
    // surPlateau has to come first: caseSous also returns cells outside the board, and caseVide
    // must not be asked about those.
    return geometrie::surPlateau(c) && e.InitDistrib && !e.Paused && !e.caseVide(c.colonne, c.rangee)
        && geometrie::pointSurCarte(m_host.Masque(), x, y, reglages.Px, reglages.Py);
}

bool CanvPlatHandlers::CanvPlat_MouseDown(int x, int y)
{
    const PlaySettings reglages = m_host.reglages();
    PlayState& e = m_host.etat();
    const geometrie::Case c = geometrie::caseSous(x, y, reglages.Px, reglages.Py);
    e.Cx = qint16(c.colonne);
    e.Cy = qint16(c.rangee);
    if (carteJouable(x, y)) {
        e.ClicDownCarteX = qint16(c.colonne);
        e.ClicDownCarteY = qint16(c.rangee);
    } else if (e.InvEnCours) {
        // While InvEnCours is set, a press on no playable card is marked kRefus and stays silent;
        // the beep is kept for the other case.
        e.ClicDownCarteX = PlayState::kRefus;
        e.ClicDownCarteY = PlayState::kRefus;
    } else {
        e.ClicDownCarteX = PlayState::kVide;
        e.ClicDownCarteY = PlayState::kVide;
        platform::beeper().beep();
    }
    return true;
}

void CanvPlatHandlers::CanvPlat_MouseUp(int x, int y)
{
    const PlaySettings reglages = m_host.reglages();
    PlayState& e = m_host.etat();
    const geometrie::Case c = geometrie::caseSous(x, y, reglages.Px, reglages.Py);
    e.Cx = qint16(c.colonne);
    e.Cy = qint16(c.rangee);
    const qint16 dx = e.ClicDownCarteX;
    const qint16 dy = e.ClicDownCarteY;
    // Sliding from the pressed card to its neighbour, or releasing on a part the mask leaves out,
    // makes this false. It is stored before InverserCarte is called.
    e.MouseIn = dx >= 0 && dy >= 0 && c.colonne == dx && c.rangee == dy
        && geometrie::pointSurCarte(m_host.Masque(), x, y, reglages.Px, reglages.Py);
    // A press that stored kVide ends here without a flip request.
    if (dx > PlayState::kVide && dy > PlayState::kVide)
        m_rules.InverserCarte(qint16(c.colonne), qint16(c.rangee));
}

void CanvPlatHandlers::CanvPlat_MouseMove(int x, int y)
{
    const PlaySettings reglages = m_host.reglages();
    const geometrie::Case c = geometrie::caseSous(x, y, reglages.Px, reglages.Py);
    // recto is read only once carteJouable has confirmed that the cell is on the board and holds a
    // card.
    const bool doigt = carteJouable(x, y) && !m_host.etat().recto(c.colonne, c.rangee);
    m_host.setCurseurDoigt(doigt);
}

void CanvPlatHandlers::CanvPlat_Paint(QPainter& painter, const QSize& canvasSize)
{
    m_host.plateau().paint(painter);
    if (m_host.etat().Paused) {
        // Centres the 360 x 140 pause box: on an 832 x 600 canvas it stands at 236, 230.
        const int x = (canvasSize.width() - 360) / 2;
        const int y = (canvasSize.height() - 140) / 2;
        painter.drawImage(QPoint(x, y), AfficherPause(Localisation::Txt_Pause(), x, y, 360, 140));
    }
}

PlateauCanvas::PlateauCanvas(CanvPlatHandlers& handlers, QWidget* parent)
    : QWidget(parent)
    , m_handlers(handlers)
{
    setObjectName(QStringLiteral("CanvPlat"));
    // Qt no longer erases the background before a repaint, so CanvPlat_Paint has to cover the
    // canvas itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    if (parent)
        setGeometry(QRect(QPoint(0, 0), parent->size()));
}

void PlateauCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    m_handlers.CanvPlat_Paint(painter, size());
}

void PlateauCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_handlers.CanvPlat_MouseDown(p.x(), p.y()))
        event->accept();
}

void PlateauCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_handlers.CanvPlat_MouseUp(p.x(), p.y());
}

void PlateauCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_handlers.CanvPlat_MouseMove(p.x(), p.y());
}

} // namespace brindlex
