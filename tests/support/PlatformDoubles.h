#pragma once

// Test doubles of the platform services. Each installs itself for its
// lifetime (constructor) and puts the Qt service back when it goes:
//
//   testsupport::ScriptedDialogs dialogs;   // no modal dialog will block
//   dialogs.answers = {2};                  // next box: its cancel button
//   ... code under test ...
//   QCOMPARE(dialogs.boxes.size(), 1);
//
// Run tests at speed 0 (platform::ScopedSpeed speed(0.0)) so that waits
// return at once and the fake clips follow the tick clock.

#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/HttpGet.h"
#include "platform/KeyService.h"
#include "platform/Launcher.h"
#include "platform/ScreenService.h"
#include "platform/SoundService.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

// Answers message boxes and file dialogs from queues and records each.
class ScriptedDialogs final : public platform::DialogService
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Next answers of message boxes (1, 2, 3 or 0); 0 once empty.
    std::deque<qint16> answers;
    // Next answers of file dialogs (nothing = cancelled); cancelled once empty.
    std::deque<std::optional<QString>> files;
    // Called while the next box is "on screen" (then cleared): to open a
    // nested box or to look at the flags.
    std::function<void()> duringNextBox;

    struct Box
    {
        platform::MessageBoxRequest request;
        bool drapMenu = false;    // Fncts::DrapMenu while it showed
        bool drapDiagBox = false; // Fncts::DrapDiagBox while it showed
    };
    std::vector<Box> boxes;
    QStringList plainMessages;
    struct FileDialog
    {
        platform::FileDialogRequest request;
        bool drapMenu = false;
        bool drapDiagBox = false;
    };
    std::vector<FileDialog> fileDialogs;
    // Next answers of the colour chooser (nothing = cancelled); cancelled
    // once empty. Each opening is recorded with its start colour and prompt.
    std::deque<std::optional<QColor>> colours;
    struct ColourDialog
    {
        QColor start;
        QString prompt;
    };
    std::vector<ColourDialog> colourDialogs;

    qint16 messageBox(const platform::MessageBoxRequest& request, QWidget* parent) override;
    void plainMessage(const QString& text, QWidget* parent) override;
    std::optional<QString> fileDialog(const platform::FileDialogRequest& request, QWidget* parent) override;
    std::optional<QColor> chooseColour(const QColor& start, const QString& prompt, QWidget* parent) override;

};

class CountingBeeper final : public platform::BeepService
{
public:
    CountingBeeper();
    ~CountingBeeper() override;
    void beep() override;
    std::atomic<int> count{0};
    // Tick of each beep.
    std::vector<qint64> at;

private:
    std::mutex m_mutex;
};

class FakeSounds;

// A clip that records what is done with it and plays for durationMs on the
// tick clock.
class FakeClip final : public platform::SoundClip
{
public:
    FakeClip(FakeSounds& owner, const QString& path, qint64 durationMs);

    QString filePath() const override { return m_path; }
    // A clip of the same path and length, counted by the service's copies().
    platform::SoundRef copy() const override;
    void play() override;
    void playLooping() override;
    void stop() override;
    void setVolume(int volume) override { m_volume = platform::clampVolume(volume); }
    int volume() const override { return m_volume; }
    bool isPlaying() const override;
    qint64 durationMs() const override { return m_durationMs; }

    std::atomic<int> plays{0};
    std::atomic<int> stops{0};

private:
    FakeSounds& m_owner;
    const QString m_path;
    const qint64 m_durationMs;
    std::atomic<int> m_volume{100};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_looping{false};
    std::atomic<qint64> m_startedMs{0};
};

// Opens fake clips for existing files (or any path with acceptMissing) and
// keeps a log of what is played.
class FakeSounds final : public platform::SoundService
{
public:
    FakeSounds();
    ~FakeSounds() override;

    platform::SoundRef open(const QString& path) override;
    // A clip of what was read, for any path that open() does not refuse.
    platform::SoundRef openRead(const platform::SoundData& sound) override;
    // As open().
    platform::SoundRef openShipped(const QString& path) override;
    bool probe(const QString& path, int timeoutMs) override;

    // Length of the clips opened from now on.
    qint64 clipDurationMs = 1000;
    // Open paths that do not exist too.
    bool acceptMissing = false;
    // Paths that open() and probe() refuse.
    QSet<QString> refused;

    // "play <path>", "loop <path>", "stop <path>" in order; thread-safe.
    QStringList log() const;
    QStringList opened() const;
    // The paths of the clips copied, in order.
    QStringList copies() const;
    void record(const QString& line);
    void recordCopy(const QString& path);

private:
    mutable std::mutex m_mutex;
    QStringList m_log;
    QStringList m_opened;
    QStringList m_copies;
};

// The program's own sound service (Qt Multimedia, through the module beside
// the test) for its lifetime, in a test that holds a FakeSounds otherwise;
// the double comes back after.
class ProgramSounds
{
public:
    explicit ProgramSounds(FakeSounds& back)
        : m_back(back)
    {
        platform::setSounds(nullptr);
    }
    ~ProgramSounds() { platform::setSounds(&m_back); }
    ProgramSounds(const ProgramSounds&) = delete;
    ProgramSounds& operator=(const ProgramSounds&) = delete;

private:
    FakeSounds& m_back;
};

class FakeScreen final : public platform::ScreenService
{
public:
    explicit FakeScreen(QSize size = QSize(1920, 1080));
    ~FakeScreen() override;
    QSize size() const override { return screenSize; }
    QRect availableGeometry() const override { return QRect(QPoint(0, 0), screenSize); }
    QSize screenSize;

};

class FakeKeys final : public platform::KeyService
{
public:
    FakeKeys();
    ~FakeKeys() override;
    Qt::KeyboardModifiers modifiers() const override { return Qt::KeyboardModifiers(m_modifiers.load()); }
    bool isHeld(platform::HeldKey key) const override;
    void setModifiers(Qt::KeyboardModifiers m) { m_modifiers = int(m); }
    void setHeld(platform::HeldKey key, bool held);

private:
    std::atomic<int> m_modifiers{0};
    std::atomic<int> m_held{0};
};

// The program's own key service (the keys pressed through the windows) for
// its lifetime, in a test that holds a FakeKeys otherwise; the double comes
// back after.
class ProgramKeys
{
public:
    explicit ProgramKeys(FakeKeys& back)
        : m_back(back)
    {
        platform::setKeys(nullptr);
    }
    ~ProgramKeys() { platform::setKeys(&m_back); }
    ProgramKeys(const ProgramKeys&) = delete;
    ProgramKeys& operator=(const ProgramKeys&) = delete;

private:
    FakeKeys& m_back;
};

class RecordingLauncher final : public platform::LauncherService
{
public:
    RecordingLauncher();
    ~RecordingLauncher() override;
    bool openUrl(const QUrl& url) override;
    bool openFolder(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    bool result = true;
    QList<QUrl> urls;
    QStringList folders;
    QList<QStringList> programs; // program first, then its arguments

};

// Answers every GET with reply (its url set to the one asked), after a turn
// of the event loop; or, when silent, never answers (a network that says
// nothing).
class CannedHttp final : public platform::HttpService
{
public:
    CannedHttp();
    ~CannedHttp() override;
    void get(const QUrl& url, int timeoutMs, QObject* context,
             std::function<void(const platform::HttpReply&)> done) override;

    platform::HttpReply reply;
    bool silent = false;
    QList<QUrl> requested;

};

} // namespace testsupport
