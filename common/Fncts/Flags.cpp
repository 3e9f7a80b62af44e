/*
 * Defines the program-wide flags and the thread-safe types behind them. A write to a Flag swaps
 * the value atomically and calls notify only on a real change; notify then runs the listeners on
 * the main thread. SharedText guards its text with a mutex, and TextEncoding keeps an atomic
 * number in which a negative value means not set.
 */
#include "Fncts/Flags.h"

#include "platform/MainThread.h"

namespace Fncts {

Flag DrapMenu;
Flag DrapDiagBox;
Flag ArretUrg;
Flag AlertVerAjour;
SharedText TexteVerMaJ;
TextEncoding DefAppEncod;
std::atomic<qint32> FnctsPivImgNbre{0};

Flag& Flag::operator=(bool value)
{
    // The exchange hands back the old value, so when two threads set the same new value at once,
    // just one of them notifies.
    if (m_value.exchange(value) != value)
        notify();
    return *this;
}

int Flag::onChange(std::function<void(bool)> listener)
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Flag::removeListener(int id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Flag::notify()
{
    auto deliver = [this] {
        // Listeners are copied and then called without the mutex, so one may call onChange or
        // removeListener without a deadlock. A listener removed during the calls still gets this
        // one.
        std::vector<std::function<void(bool)>> listeners;
        {
            std::lock_guard lock(m_mutex);
            if (m_listeners.empty())
                return;
            for (const auto& entry : m_listeners)
                listeners.push_back(entry.second);
        }
        const bool now = m_value.load();
        for (const auto& listener : listeners)
            listener(now);
    };
    if (platform::isMainThread())
        deliver();
    else
        platform::postToMain(deliver);
}

SharedText& SharedText::operator=(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_text = text;
    return *this;
}

QString SharedText::value() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

TextEncoding& TextEncoding::operator=(QStringConverter::Encoding encoding)
{
    m_value = int(encoding);
    return *this;
}

std::optional<QStringConverter::Encoding> TextEncoding::value() const
{
    // Loaded once, so the test and the conversion see the same value.
    const int v = m_value.load();
    if (v < 0)
        return std::nullopt;
    return QStringConverter::Encoding(v);
}

QStringConverter::Encoding TextEncoding::orUtf8() const
{
    return value().value_or(QStringConverter::Utf8);
}

} // namespace Fncts
