#pragma once

// One HTTPS GET with a time bound: the update check's fetch of the version
// file.
//
// Use: platform::http().get(url, timeoutMs, context, done). done runs once on
// context's thread (the main thread) with the outcome, unless context is
// destroyed first (the request is then dropped). Only https addresses are
// fetched, except plain http to the loopback address (127.0.0.1, ::1,
// localhost), which the tests use. Certificates are checked, redirects never
// go from https to http, and the body is cut off at a size bound. The
// request goes straight to the server: the system's proxy settings are not
// looked up (that lookup can hold the calling thread for minutes).
// Tests: the Qt service itself against a QTcpServer on 127.0.0.1, or a
// canned-answer double installed via platform::setHttp(&d); nullptr restores
// the Qt one.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace platform {

struct HttpReply
{
    QUrl url;
    bool ok = false;       // a complete answer with a 2xx status
    int status = 0;        // HTTP status, 0 when none arrived
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int errorCode = 0;     // 0, or the network error's code
    QString errorText;     // empty when ok
};

class HttpService
{
public:
    virtual ~HttpService() = default;
    virtual void get(const QUrl& url, int timeoutMs, QObject* context,
                     std::function<void(const HttpReply&)> done) = 0;
};

HttpService& http();
void setHttp(HttpService* service);

// https anywhere, http only to the loopback address.
bool isFetchableUrl(const QUrl& url);

} // namespace platform
