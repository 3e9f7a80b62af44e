#include "platform/HttpGet.h"

#include "platform/Timings.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

namespace platform {

namespace {

// Ends a request: calls done once and deletes the manager, which owns the reply.
class HttpRequest : public QObject
{
public:
    HttpRequest(QObject* context, std::function<void(const HttpReply&)> done)
        : QObject(context)
        , m_done(std::move(done))
    {
    }

    void start(const QUrl& url, int timeoutMs)
    {
        m_reply.url = url;
        if (!isFetchableUrl(url)) {
            fail(int(QNetworkReply::ProtocolUnknownError), QStringLiteral("Address refused: %1").arg(url.toString()));
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(timeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QNetworkReply* reply = m_manager->get(request);
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
            if (received > timings::kHttpMaxBodyBytes) {
                m_tooLarge = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
        // A second bound beside the transfer timeout, for a server that keeps
        // trickling bytes.
        QTimer::singleShot(timeoutMs, this, [reply] {
            if (reply->isRunning())
                reply->abort();
        });
    }

private:
    void finished(QNetworkReply* reply)
    {
        m_reply.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_reply.headers = reply->rawHeaderPairs();
        if (m_tooLarge) {
            fail(int(QNetworkReply::UnknownContentError), QStringLiteral("Answer too large"));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            fail(int(reply->error()), reply->errorString());
            return;
        }
        m_reply.body = reply->read(timings::kHttpMaxBodyBytes);
        m_reply.ok = m_reply.status >= 200 && m_reply.status < 300;
        if (!m_reply.ok)
            m_reply.errorText = QStringLiteral("HTTP status %1").arg(m_reply.status);
        deliver();
    }

    void fail(int code, const QString& text)
    {
        m_reply.ok = false;
        m_reply.errorCode = code == 0 ? -1 : code;
        m_reply.errorText = text;
        m_reply.body.clear();
        deliver();
    }

    void deliver()
    {
        if (m_delivered)
            return;
        m_delivered = true;
        // Out of the network code's signal before the request goes away.
        QTimer::singleShot(0, this, [this] {
            auto done = std::move(m_done);
            const HttpReply reply = m_reply;
            deleteLater();
            if (done)
                done(reply);
        });
    }

    QNetworkAccessManager* m_manager = new QNetworkAccessManager(this);
    std::function<void(const HttpReply&)> m_done;
    HttpReply m_reply;
    bool m_tooLarge = false;
    bool m_delivered = false;
};

class QtHttpService final : public HttpService
{
public:
    void get(const QUrl& url, int timeoutMs, QObject* context, std::function<void(const HttpReply&)> done) override
    {
        // The request lives as a child of context and dies with it.
        auto* request = new HttpRequest(context, std::move(done));
        request->start(url, timeoutMs);
    }
};

std::atomic<HttpService*> g_installed{nullptr};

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
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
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
