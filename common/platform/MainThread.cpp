/*
 * Both functions take the application object's thread as the main thread.
 */
#include "platform/MainThread.h"

#include <QMetaObject>

namespace platform {

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void postToMain(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    // With app as context, fn is dropped if app is destroyed first.
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace platform
