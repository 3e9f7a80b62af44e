#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTimer;

// The update check of both programs: the request, its day rule and the
// handling of the answer. The answer takes the road of the main window
// (socket events, then its timer hands it to Fncts::VrfVerMaJ).
namespace common {

namespace UpdateCheck {

// The address of the version text, from the build setting.
QUrl defaultAddress();
// The version text fileName in the folder of the build setting's address.
QUrl addressOf(const QString& fileName);


// Whether the automatic check runs at this start: only when it is allowed and
// today's calendar day comes after the day of the previous launch. An unknown
// previous launch counts as today.
bool isDueToday(bool autoCheck, const QDateTime& today, const QDateTime& lastLaunch);

// What the answer holder receives after a page: the requested address, one CR
// and the body taken as UTF-8 text.
QString pageAnswer(const QString& address, const QByteArray& body);

// Sends the GET through the platform's HTTP service. Exactly one of the two
// callbacks runs later on context's thread: onPage(address, status, body) for
// a page of any status, onError(code) for a failure to get one (the code is
// never 0).
void send(const QUrl& address, int timeoutMs, QObject* context,
          std::function<void(const QString& address, int status, const QByteArray& body)> onPage,
          std::function<void(int code)> onError);

// The main window's socket and timer handlers: a page or an error is kept in
// Fncts::TexteVerMaJ and the timer started once; the timer's action hands it
// to Fncts::VrfVerMaJ with version and the shared texts, and tries again every
// second while the menus are off.
void pageReceived(QTimer* timer, const QString& address, const QByteArray& body);
void errorReceived(QTimer* timer, int code);
void timerAction(QTimer* timer, const QString& version);

} // namespace UpdateCheck

// The socket of the update check: one GET at a time through the platform's
// HTTP service; its two events are bound to the main window's handlers.
// Every request ends with exactly one event within its time bound, counted
// from get(): when neither a page nor an error has come by then, the request
// is dropped and the error event carries platform::kHttpTimeoutError.
class UpdateSocket : public QObject
{
    Q_OBJECT
public:
    explicit UpdateSocket(QObject* parent = nullptr);
    // Starts the GET; a newer request replaces one still in progress.
    void get(const QUrl& address);
    // Time bound of a request.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    void PageReceived(const QString& address, int status, const QByteArray& body);
    void Error(int code);

private:
    // Ends the request of context: true when it was the one in progress,
    // which is then dropped; false for an outcome that comes too late.
    bool finish(QObject* context);

    QObject* m_pending = nullptr; // context of the request in progress
    int m_timeoutMs;
};

} // namespace common
