/*
 * Each double registers itself through a platform set function when made and passes null when
 * destroyed, whatever was installed before, so two of one kind must not overlap. Between those
 * points the program's calls land here: what was asked is recorded first, then answered from what
 * the test set beforehand. Sound is split in two: the service makes the clips, and these report
 * back to its log through a reference, so it must outlive them. Clips and beeps take their time
 * from the platform clock.
 */
#include "PlatformDoubles.h"

#include "Fncts/Flags.h"
#include "platform/Ticks.h"

#include <QFileInfo>
#include <QTimer>

namespace testsupport {

ScriptedDialogs::ScriptedDialogs()
{
    platform::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setDialogs(nullptr);
}

qint16 ScriptedDialogs::messageBox(const platform::MessageBoxRequest& request, QWidget*)
{
    // Recorded with the flags as they stand on entry, before the hook can open a nested box, so
    // outer boxes come before inner ones.
    boxes.push_back({request, Fncts::DrapMenu, Fncts::DrapDiagBox});
    if (duringNextBox) {
        // Taken out and cleared before the call: a nested box opened by the hook would otherwise
        // run it again without end. The hook may also set a new one for a later box.
        auto during = std::move(duringNextBox);
        duringNextBox = nullptr;
        during();
    }
    // Looked at only after the hook, so a nested box takes its answer first: with answers {1, 2}
    // the inner box gets 1 and the outer one 2.
    if (answers.empty())
        return 0;
    const qint16 answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedDialogs::plainMessage(const QString& text, QWidget*)
{
    plainMessages.append(text);
}

std::optional<QString> ScriptedDialogs::fileDialog(const platform::FileDialogRequest& request, QWidget*)
{
    fileDialogs.push_back({request, Fncts::DrapMenu, Fncts::DrapDiagBox});
    if (files.empty())
        return std::nullopt;
    // Swapped out, not copied: GCC's optimiser takes a copy of an optional
    // string for one read before it is set.
    std::optional<QString> answer;
    answer.swap(files.front());
    files.pop_front();
    return answer;
}

std::optional<QColor> ScriptedDialogs::chooseColour(const QColor& start, const QString& prompt, QWidget*)
{
    colourDialogs.push_back({start, prompt});
    // An empty queue and a queued empty optional look the same to the caller: cancelled.
    if (colours.empty())
        return std::nullopt;
    std::optional<QColor> answer = colours.front();
    colours.pop_front();
    return answer;
}

CountingBeeper::CountingBeeper()
{
    platform::setBeeper(this);
}

CountingBeeper::~CountingBeeper()
{
    platform::setBeeper(nullptr);
}

void CountingBeeper::beep()
{
    // Keeps the count and the list of ticks in step when beeps come from several threads.
    std::lock_guard lock(m_mutex);
    ++count;
    at.push_back(platform::ticksNow());
}

FakeClip::FakeClip(FakeSounds& owner, const QString& path, qint64 durationMs)
    : m_owner(owner)
    , m_path(path)
    , m_durationMs(durationMs)
{
}

// The copy takes over the volume but starts stopped, with its own counters at zero. It is listed
// under copies, not under opened.
platform::SoundRef FakeClip::copy() const
{
    auto clip = std::make_shared<FakeClip>(m_owner, m_path, m_durationMs);
    clip->setVolume(m_volume);
    m_owner.recordCopy(m_path);
    return clip;
}

void FakeClip::play()
{
    ++plays;
    m_looping = false;
    // Set before the playing flag, so that another thread that sees a stopped clip start does not
    // measure from the old time.
    m_startedMs = platform::msNow();
    m_playing = true;
    m_owner.record(QStringLiteral("play ") + m_path);
}

void FakeClip::playLooping()
{
    ++plays;
    m_looping = true;
    m_startedMs = platform::msNow();
    m_playing = true;
    m_owner.record(QStringLiteral("loop ") + m_path);
}

void FakeClip::stop()
{
    ++stops;
    m_playing = false;
    m_looping = false;
    m_owner.record(QStringLiteral("stop ") + m_path);
}

bool FakeClip::isPlaying() const
{
    if (!m_playing)
        return false;
    // Nothing clears m_playing at the natural end; the clock decides. A 1000 ms clip started at
    // 5000 plays at 5999 and no longer at 6000, while a looping one plays until stop() or a plain
    // play().
    return m_looping || platform::msNow() - m_startedMs < m_durationMs;
}

FakeSounds::FakeSounds()
{
    platform::setSounds(this);
}

FakeSounds::~FakeSounds()
{
    platform::setSounds(nullptr);
}

platform::SoundRef FakeSounds::open(const QString& path)
{
    // A refused path stays refused even with acceptMissing; without it, a directory fails as a
    // missing file does.
    if (refused.contains(path) || (!acceptMissing && !QFileInfo(path).isFile()))
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_opened.append(path);
    }
    return std::make_shared<FakeClip>(*this, path, clipDurationMs);
}

platform::SoundRef FakeSounds::openRead(const platform::SoundData& sound)
{
    // The file is not looked for, as the sound's data is already in hand.
    if (refused.contains(sound.path))
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_opened.append(sound.path);
    }
    return std::make_shared<FakeClip>(*this, sound.path, clipDurationMs);
}

platform::SoundRef FakeSounds::openShipped(const QString& path)
{
    return open(path);
}

bool FakeSounds::probe(const QString& path, int)
{
    return !refused.contains(path) && (acceptMissing || QFileInfo(path).isFile());
}

QStringList FakeSounds::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

QStringList FakeSounds::opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

QStringList FakeSounds::copies() const
{
    std::lock_guard lock(m_mutex);
    return m_copies;
}

void FakeSounds::recordCopy(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_copies.append(path);
}

void FakeSounds::record(const QString& line)
{
    std::lock_guard lock(m_mutex);
    m_log.append(line);
}

FakeScreen::FakeScreen(QSize size)
    : screenSize(size)
{
    platform::setScreen(this);
}

FakeScreen::~FakeScreen()
{
    platform::setScreen(nullptr);
}

FakeKeys::FakeKeys()
{
    platform::setKeys(this);
}

FakeKeys::~FakeKeys()
{
    platform::setKeys(nullptr);
}

bool FakeKeys::isHeld(platform::HeldKey key) const
{
    // One bit for each key: a key of value 2 is tested with mask 4.
    return (m_held.load() & (1 << int(key))) != 0;
}

void FakeKeys::setHeld(platform::HeldKey key, bool held)
{
    if (held)
        m_held |= (1 << int(key));
    else
        m_held &= ~(1 << int(key));
}

RecordingLauncher::RecordingLauncher()
{
    platform::setLauncher(this);
}

RecordingLauncher::~RecordingLauncher()
{
    platform::setLauncher(nullptr);
}

bool RecordingLauncher::openUrl(const QUrl& url)
{
    urls.append(url);
    return result;
}

bool RecordingLauncher::openFolder(const QString& path)
{
    folders.append(path);
    return result;
}

bool RecordingLauncher::startProgram(const QString& program, const QStringList& arguments)
{
    programs.append(QStringList{program} + arguments);
    return result;
}

CannedHttp::CannedHttp()
{
    platform::setHttp(this);
}

CannedHttp::~CannedHttp()
{
    platform::setHttp(nullptr);
}

void CannedHttp::get(const QUrl& url, int, QObject* context, std::function<void(const platform::HttpReply&)> done)
{
    requested.append(url);
    if (silent)
        return;
    // Copied now, so a test that changes reply before the event loop turns does not alter this
    // answer.
    platform::HttpReply answer = reply;
    answer.url = url;
    // Never answers within the call itself. If context is destroyed first, the timer is dropped
    // and done is not called.
    QTimer::singleShot(0, context, [answer, done = std::move(done)] {
        if (done)
            done(answer);
    });
}

} // namespace testsupport
