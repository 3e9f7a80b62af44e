#pragma once

// The program-wide flags of both programs. They start False, 0, empty or
// "none", live for the program's life and are safe to read and write on any
// thread.
//
//   Fncts::DrapMenu = false;          if (Fncts::DrapMenu) ...
//   int id = Fncts::DrapMenu.onChange([](bool on) { ... });
//
// A change of a Flag calls its listeners on the main thread: at once when the
// main thread wrote it, queued when a worker did. A listener gets the value
// of the flag when it runs.

#include <QString>
#include <QStringConverter>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Fncts {

class Flag
{
public:
    Flag() = default;
    Flag(const Flag&) = delete;
    // Copies the other flag's value (listeners stay with each flag).
    Flag& operator=(const Flag& other) { return *this = other.value(); }

    Flag& operator=(bool value);
    operator bool() const { return m_value.load(); }
    bool value() const { return m_value.load(); }

    // Registers a listener; returns an id for removeListener.
    int onChange(std::function<void(bool)> listener);
    void removeListener(int id);

private:
    void notify();

    std::atomic<bool> m_value{false};
    std::mutex m_mutex;
    std::vector<std::pair<int, std::function<void(bool)>>> m_listeners;
    int m_nextId = 1;
};

// A text shared between threads.
class SharedText
{
public:
    SharedText() = default;
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    SharedText& operator=(const QString& text);
    operator QString() const { return value(); }
    QString value() const;
    bool isEmpty() const { return value().isEmpty(); }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

// The text encoding of every text file the programs read and write; none at
// start.
class TextEncoding
{
public:
    TextEncoding() = default;
    TextEncoding(const TextEncoding&) = delete;
    TextEncoding& operator=(const TextEncoding&) = delete;

    TextEncoding& operator=(QStringConverter::Encoding encoding);
    bool isSet() const { return m_value.load() >= 0; }
    // The encoding, or nothing while it is not set.
    std::optional<QStringConverter::Encoding> value() const;
    // The encoding, UTF-8 while it is not set.
    QStringConverter::Encoding orUtf8() const;

private:
    std::atomic<int> m_value{-1};
};

// Menus-enabled flag: True while the user may issue commands.
extern Flag DrapMenu;
// Dialog-open flag: True exactly while one of the module's own dialogs shows.
extern Flag DrapDiagBox;
// Abort request for long operations.
extern Flag ArretUrg;
// Report every outcome of an update check (False: the silent daily check).
extern Flag AlertVerAjour;
// Raw answer of the last update check, waiting to be handled.
extern SharedText TexteVerMaJ;
// Encoding of every text file; UTF-8 once the application has opened.
extern TextEncoding DefAppEncod;
// Editor: the row or column that the picture turning is working on.
extern std::atomic<qint32> FnctsPivImgNbre;

} // namespace Fncts
