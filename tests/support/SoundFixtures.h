#pragma once

// Sound files made by tests.

#include <QByteArray>
#include <QString>

#include <csignal>

namespace testsupport {

// The frequency of the tests' tones unless one is asked.
inline constexpr int kToneHz = 440;

// A mono 16-bit PCM WAV of durationMs of a tone of frequency hz (quiet
// unless amplitude, up to 32767, says otherwise).
QByteArray wavBytes(int durationMs, int sampleRate = 8000, int amplitude = 800, int hz = kToneHz);

// Writes wavBytes to path; false when it cannot be written.
bool writeWav(const QString& path, int durationMs, int sampleRate = 8000);

// The same tone as a mono 16-bit AIFF.
QByteArray aiffBytes(int durationMs, int sampleRate = 8000, int amplitude = 800, int hz = kToneHz);

// The same tone encoded as MP3 by lame (scripts/install-deps installs it),
// written to path; empty when it is, else why not.
QString writeMp3(const QString& path, int durationMs, int amplitude = 800, int hz = kToneHz);

// The same tone encoded as AAC in ADTS frames by GStreamer's encoder, run
// as gst-launch-1.0 (scripts/install-deps installs both), written to path;
// empty when it is, else why not.
QString writeAac(const QString& path, int durationMs, int amplitude = 800, int hz = kToneHz);

// The loudest sample of a loud tone, and the loudest heard of it without a
// click: the sound server's resampling and the AAC encoder let a tone heard
// whole pass its peak by up to 2 % (the media library's own player too); a
// sound skipped in pieces passed it by 5 to 17 % where it was cut.
inline constexpr int kLoudTonePeak = 12000;
inline constexpr int kLoudToneHeardPeak = kLoudTonePeak * 105 / 100;
// Whether a click can be told in a loud tone of the file at path: not in an
// AAC, whose encoder's own overshoot at the tone's edges passes the tone's
// peak by more (in GStreamer's own player's plays too).
inline bool clicksTold(const QString& path)
{
    return !path.endsWith(QLatin1String(".aac"), Qt::CaseInsensitive);
}

// A loud tone of durationMs and frequency hz in the format that path's
// extension names (.wav, .aif, .aiff, .mp3 or .aac), written to path; empty
// when it is, else why not.
QString writeLoudTone(const QString& path, int durationMs, int hz = kToneHz);

// The media library's own player (gst-launch-1.0 playbin, with its own
// choices: its audio sink gives its clock) plays the file at path to its end
// at the sound server that PULSE_SERVER names; empty when it did, else why
// not.
QString playWithTheLibrarysPlayer(const QString& path);

// A write lease that this process holds on a file for its lifetime, as
// another process holds one on a card game's sound: an open of the file that
// does not wait fails at once, one that waits waits the system's lease-break
// time (45 s by default). The signal that tells a holder its lease is being
// broken is ignored meanwhile. The file must be the holder's own (or the
// process may take leases) and open nowhere else.
class HeldLease
{
public:
    explicit HeldLease(const QString& path);
    ~HeldLease();
    HeldLease(const HeldLease&) = delete;
    HeldLease& operator=(const HeldLease&) = delete;

    // Empty when the lease is held; else why the system refused it.
    QString refusal() const { return m_refusal; }

private:
    int m_fd = -1;
    struct sigaction m_former {};
    QString m_refusal;
};

} // namespace testsupport
