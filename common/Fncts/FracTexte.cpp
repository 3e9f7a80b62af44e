#include "Fncts/FracTexte.h"

#include "platform/DialogService.h"
#include "platform/MainThread.h"

namespace Fncts {

namespace {

// Shows the internal-error box of a piece asked for out of range. The box is
// a widget: from a worker it is handed to the main thread, and the worker
// goes on at once with the empty piece.
void reportBadPiece(const QString& text, qint16 n)
{
    const QString message = QStringLiteral("Error ! Please contact the authors.\nFracTexte. Partie = ")
        + QString::number(n) + QStringLiteral("\n \n") + text;
    if (platform::isMainThread())
        platform::dialogs().plainMessage(message, nullptr);
    else
        platform::postToMain([message] { platform::dialogs().plainMessage(message, nullptr); });
}

} // namespace

QString FracTexte(const QString& text, qint16 n)
{
    static const QString mark = QStringLiteral("¿%");
    if (n >= 1) {
        qsizetype start = 0;
        for (int piece = 1;; ++piece) {
            const qsizetype end = text.indexOf(mark, start);
            if (piece == n)
                return text.mid(start, end < 0 ? -1 : end - start);
            if (end < 0)
                break;
            start = end + mark.size();
        }
    }
    reportBadPiece(text, n);
    return QString();
}

} // namespace Fncts
