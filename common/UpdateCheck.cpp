#include "UpdateCheck.h"

#include "Fncts/Flags.h"
#include "Fncts/UpdateAnswer.h"
#include "Localisation.h"
#include "platform/HttpGet.h"
#include "platform/MediaBackend.h"
#include "platform/Timings.h"

#include <QTimer>

namespace common {

namespace UpdateCheck {

QUrl defaultAddress()
{
    return QUrl(QStringLiteral(BDX_UPDATE_URL));
}

QUrl addressOf(const QString& fileName)
{
    return defaultAddress().resolved(QUrl(fileName));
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
                code = platform::kHttpUnknownNetworkError;
            onError(code);
        });
}

void pageReceived(QTimer* timer, const QString& address, const QByteArray& body)
{
    Fncts::TexteVerMaJ = pageAnswer(address, body);
    // Single shot after the current period: 1 ms, or 1 s while an earlier
    // answer still waits for the menus.
    if (timer)
        timer->start();
}

void errorReceived(QTimer* timer, int code)
{
    Fncts::TexteVerMaJ = QString::number(code);
    if (timer)
        timer->start();
}

void timerAction(QTimer* timer, const QString& version)
{
    const bool pasMaintenant = Fncts::VrfVerMaJ(version, Localisation::Txt_Ver_a_jour(),
        Localisation::Txt_Ver_Nouv(), Localisation::Txt_Ver_MaJ_impo(), Localisation::Btn_Ok(),
        Localisation::Btn_Historic(), Localisation::Btn_SiteWeb(), Localisation::Btn_Fermer());
    if (!timer)
        return;
    if (pasMaintenant) {
        // The menus are disabled: try again every second.
        timer->setInterval(platform::timings::kUpdateRetryMs);
        timer->start();
        return;
    }
    timer->stop();
    timer->setInterval(platform::timings::kUpdateAnswerMs);
}

} // namespace UpdateCheck

UpdateSocket::UpdateSocket(QObject* parent)
    : QObject(parent)
    , m_timeoutMs(platform::timings::kHttpTimeoutMs)
{
    setObjectName(QStringLiteral("SocketVerMaJ"));
}

void UpdateSocket::get(const QUrl& address)
{
    // Dropping the context of the earlier request drops its answer.
    delete m_pending;
    m_pending = new QObject(this);
    QObject* context = m_pending;
    // The bound counts from the command, whatever the request meets on its
    // way (the media module held at start, a host lookup, a silent server):
    // the check then ends as a failure to get the page.
    QTimer::singleShot(m_timeoutMs, context, [this, context] {
        if (finish(context))
            emit Error(platform::kHttpTimeoutError);
    });
    UpdateCheck::send(address, m_timeoutMs, context,
        [this, context](const QString& requested, int status, const QByteArray& body) {
            if (finish(context))
                emit PageReceived(requested, status, body);
        },
        [this, context](int code) {
            if (finish(context))
                emit Error(code);
        });
}

bool UpdateSocket::finish(QObject* context)
{
    if (m_pending != context)
        return false;
    m_pending = nullptr;
    // Later: this may run inside the context's own timer or request.
    context->deleteLater();
    return true;
}

} // namespace common
