#include "platform/HttpGet.h"

#include "platform/MediaBackend.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

namespace platform {

namespace {

// Hands done a failed reply later, on context's thread, as a request would.
void failLater(const QUrl& url, int code, const QString& text, QObject* context,
               std::function<void(const HttpReply&)> done)
{
    HttpReply reply;
    reply.url = url;
    reply.errorCode = code;
    reply.errorText = text;
    auto* carrier = new QObject(context); // dies with context, and done with it
    QTimer::singleShot(0, carrier, [carrier, reply, done = std::move(done)] {
        carrier->deleteLater();
        if (done)
            done(reply);
    });
}

// The request itself goes through the media module (Qt Network); while the
// media are held at start it waits for their release.
class QtHttpService final : public HttpService
{
public:
    void get(const QUrl& url, int timeoutMs, QObject* context, std::function<void(const HttpReply&)> done) override
    {
        if (!isFetchableUrl(url)) {
            failLater(url, kHttpProtocolUnknownError, QStringLiteral("Address refused: %1").arg(url.toString()),
                      context, std::move(done));
            return;
        }
        // A request whose context went away meanwhile is dropped, as it would
        // have been.
        const bool bound = context != nullptr;
        whenMediaReleased([url, timeoutMs, bound, guard = QPointer<QObject>(context), done = std::move(done)] {
            if (bound && !guard)
                return;
            if (MediaBackend* media = mediaBackend())
                media->get(url, timeoutMs, guard, done);
            else
                failLater(url, kHttpUnknownNetworkError, QStringLiteral("The network module is missing"), guard,
                          done);
        });
    }
};

std::atomic<HttpService*> g_installed{nullptr};

} // namespace

namespace {

// An IPv4 address in dotted form whose first byte is 127.
bool isLoopbackIpv4(QStringView host)
{
    const QList<QStringView> parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 3 || value > 255)
            return false;
    }
    return parts.front().toUInt() == 127;
}

// The loopback addresses as a URL gives its host: 127.0.0.0/8, ::1 and the
// IPv4-mapped ::ffff:127.x.y.z.
bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("::1"))
        return true;
    const QLatin1String mapped("::ffff:");
    if (host.startsWith(mapped))
        return isLoopbackIpv4(QStringView(host).mid(mapped.size()));
    return isLoopbackIpv4(host);
}

} // namespace

bool isFetchableUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || isLoopbackHost(host);
}

HttpService& http()
{
    static QtHttpService qtService;
    HttpService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setHttp(HttpService* service)
{
    g_installed = service;
}

} // namespace platform
