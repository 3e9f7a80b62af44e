/*
 * Turns key presses into game actions and paints the pause box. A key is first compared with
 * Escape, Space and Tab; what is left is looked up among the cell letters and handed to the rules
 * object as a column and row, with MouseIn telling whether the key named a playable cell. Escape
 * updates the shared Paused flag, then ModePause brings the clock, ticking, cursor and canvas into
 * line with it.
 */
#include "board/KeyboardPlay.h"

#include "board/KeyLettersLogo.h"
#include "board/PlayHost.h"
#include "board/PlayRules.h"

#include "Fncts/Flags.h"
#include "platform/BeepService.h"
#include "platform/KeyService.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace brindlex {

QImage AfficherPause(const QString& text, int, int, int w, int h)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(72);
    font.setBold(false);
    const QFontMetrics metrics(font);
    const double tx = w / 2.0 - metrics.horizontalAdvance(text) / 2.0;
    // This is the baseline: a box 200 high with text 84 high gives 100 + 21 = 121.
    const double ty = h / 2.0 + metrics.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, text).height() / 4.0;

    QImage masque(w, h, QImage::Format_Grayscale8);
    masque.fill(Qt::white);
    {
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 50, 50));
        p.drawRoundedRect(QRectF(0, 0, w, h), 18, 18);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(tx, ty), text);
    }
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(20, 20, 20));
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPointF(tx, ty), text);
    }
    // Alpha is 255 minus the mask: 0 outside the rounded corners, 205 for the box, 255 for the
    // letters, which stay opaque.
    for (int y = 0; y < h; ++y) {
        const uchar* m = masque.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - m[x]);
    }
    return image;
}

KeyboardPlay::KeyboardPlay(PlayHost& host, PlayRules& rules, KeyLettersLogo& lettres)
    : m_host(host)
    , m_rules(rules)
    , m_lettres(lettres)
{
}

void KeyboardPlay::ToucheAppuyee(const QString& key)
{
    if (!m_host.InitProg() || !Fncts::DrapMenu)
        return;
    if (platform::keys().modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return;
    PlayState& e = m_host.etat();
    if (key == QString(QChar(27))) {
        // Paused is tested as well, so that a pause can be ended whatever Start says.
        if (e.Start || e.Paused) {
            e.Paused = m_host.basculerOptionsPause();
            ModePause();
        } else {
            platform::beeper().beep();
        }
        return;
    }
    if (key == QLatin1String(" ")) {
        if (e.Paused) {
            platform::beeper().beep();
        } else {
            m_host.basculerOptionsVoirTouches();
            m_lettres.AfficherTouches();
        }
        return;
    }
    if (key == QString(QChar(9)))
        return;
    const QStringList lettres = m_host.CharTouches();
    qint16 colonne = 0;
    qint16 rangee = 0;
    bool trouvee = false;
    if (!key.isEmpty()) {
        // The first match wins, ignoring case; index 19 is column 3, row 2. An empty key is kept
        // out because it would equal an empty entry of the list.
        for (int i = 0; i < lettres.size() && i < 32; ++i) {
            if (lettres.at(i).compare(key, Qt::CaseInsensitive) == 0) {
                colonne = qint16(i % 8);
                rangee = qint16(i / 8);
                trouvee = true;
                break;
            }
        }
    }
    // With no match the call below still goes out, for cell (0, 0) but with MouseIn false, so the
    // flag has to be set before it.
    e.MouseIn = trouvee && e.InitDistrib && !e.Paused && !e.caseVide(colonne, rangee);
    m_rules.InverserCarte(colonne, rangee);
}

// Each pause opens one stop of the clock and each resume closes one, so this must run once per
// change of Paused; a repeated call would leave the nested stops unbalanced.
void KeyboardPlay::ModePause()
{
    PlayState& e = m_host.etat();
    const bool ticTac = m_host.reglages().TicTacOn;
    if (e.Paused) {
        m_host.setCurseurDoigt(false);
        e.ArAnimInv = true;
        m_rules.ouvrirArretChrono();
        if (ticTac)
            m_host.TicTac(false);
    } else {
        m_rules.fermerArretChrono();
        if (ticTac)
            m_host.TicTac(true);
    }
    m_host.invalidateBoard();
}

} // namespace brindlex
