#include "board/UpdateCheck.h"

#include "platform/HttpGet.h"

#include <QNetworkReply>

namespace brindlex::UpdateCheck {

QUrl defaultAddress()
{
    return QUrl(QStringLiteral(BDX_UPDATE_URL));
}

bool isDueToday(bool autoCheck, const QDateTime& today, const QDateTime& lastLaunch)
{
    if (!autoCheck || !today.isValid() || !lastLaunch.isValid())
        return false;
    // Calendar days of the local dates; a launch dated in the future gives a
    // negative difference and no request.
    const qint64 days = lastLaunch.date().daysTo(today.date());
    return days > 0;
}

QString pageAnswer(const QString& address, const QByteArray& body)
{
    return address + QChar(13) + QString::fromUtf8(body);
}

void send(const QUrl& address, int timeoutMs, QObject* context,
          std::function<void(const QString&, int, const QByteArray&)> onPage,
          std::function<void(int)> onError)
{
    platform::http().get(address, timeoutMs, context,
        [onPage = std::move(onPage), onError = std::move(onError), address](const platform::HttpReply& reply) {
            // Any page that arrived counts as a page (its status is not looked
            // at); only a failure to get one is an error.
            if (reply.status != 0) {
                onPage(address.toString(), reply.status, reply.body);
                return;
            }
            int code = reply.errorCode;
            if (code == 0)
                code = QNetworkReply::UnknownNetworkError;
            onError(code);
        });
}

} // namespace brindlex::UpdateCheck
