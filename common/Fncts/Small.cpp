/*
 * Stateless helpers that windows call for label text, keyboard state, closing and dates; none
 * relies on another.
 */
#include "Fncts/Small.h"

#include "platform/KeyService.h"

#include <QComboBox>
#include <QWidget>

namespace Fncts {

QString MenuLabEt(const QString& text, bool toCaption)
{
    QString result = text;
    if (toCaption)
        result.replace(QLatin1String("&"), QLatin1String("&&"));
    else
        result.replace(QLatin1String("&&"), QLatin1String("&"));
    return result;
}

bool KbAsyncShCutKey()
{
    return platform::keys().modifiers().testFlag(Qt::ControlModifier);
}

void WAcrashWinClose(QWidget* window)
{
    if (window == nullptr)
        return;
    // The search goes through nested children too, so boxes inside panels are emptied as well.
    const QList<QComboBox*> popups = window->findChildren<QComboBox*>();
    for (QComboBox* popup : popups)
        popup->clear();
}

QDateTime MemeDate(const QDateTime& date)
{
    if (!date.isValid())
        return QDateTime();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The text form has no milliseconds, so 10:20:30.900 comes back as 10:20:30.
    const QString text = date.toLocalTime().toString(format);
    return QDateTime::fromString(text, format);
}

} // namespace Fncts
