#pragma once

// A stand-in for the media module (platform/MediaBackend.h) for its
// lifetime: it records what each clip's player and each probe was given,
// and its players tell each play begun at once, unless told not to, and
// nothing more; the test tells the rest in their place.

#include "platform/MediaBackend.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

namespace testsupport {

// What a player of RecordingMedia was asked, and what it tells, which the
// test may tell in its place.
struct PlayerLog
{
    platform::ClipEvents events;
    std::vector<quint64> played;
    std::vector<quint64> silenced;
};

// A player that tells each play begun at once, unless it never begins any
// (its sound server hangs, or the test tells it), and tells nothing more.
class IdlePlayer final : public platform::ClipPlayer
{
public:
    IdlePlayer(std::shared_ptr<PlayerLog> log, bool begins)
        : m_log(std::move(log))
        , m_begins(begins)
    {
    }
    void play(bool, quint64 play) override
    {
        m_log->played.push_back(play);
        if (m_begins && m_log->events.begun)
            m_log->events.begun(play, 0);
    }
    void stop() override {}
    void setVolume(float) override {}
    void silence(quint64 play) override { m_log->silenced.push_back(play); }

private:
    std::shared_ptr<PlayerLog> m_log;
    bool m_begins;
};

// Stands in for the media module for its lifetime and records what each
// clip and probe was given.
class RecordingMedia final : public platform::MediaBackend
{
public:
    RecordingMedia() { platform::setMediaBackend(this); }
    ~RecordingMedia() override { platform::setMediaBackend(nullptr); }

    std::unique_ptr<platform::ClipPlayer> player(std::unique_ptr<QIODevice> device,
                                                 platform::ClipEvents events) override
    {
        players << device->readAll();
        logs.push_back(std::make_shared<PlayerLog>());
        logs.back()->events = std::move(events);
        return std::make_unique<IdlePlayer>(logs.back(), begins);
    }
    bool probe(std::unique_ptr<QIODevice> device, int) override
    {
        probes << device->readAll();
        return true;
    }
    void startFramework() override {}
    bool started() override { return true; }
    void get(const QUrl&, int, QObject*, std::function<void(const platform::HttpReply&)>) override {}

    QList<QByteArray> players;
    std::vector<std::shared_ptr<PlayerLog>> logs; // of each player made, in order
    QList<QByteArray> probes;
    bool begins = true; // its players' plays
};

} // namespace testsupport
