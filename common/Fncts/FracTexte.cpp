#include "Fncts/FracTexte.h"

namespace Fncts {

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
    return QString();
}

} // namespace Fncts
