#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace brindlex {

// The update check's request and its day rule. The answer takes the road of
// the main window (socket events, then its timer hands it to Fncts::VrfVerMaJ).
namespace UpdateCheck {

// The address of the version text, from the build setting.
QUrl defaultAddress();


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

} // namespace UpdateCheck

} // namespace brindlex
