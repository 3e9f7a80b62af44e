/*
 * Makes sine tones as 16-bit mono samples and writes them as sound files, plays a file, and holds
 * a lease on one. The tone is wrapped in a WAV or AIFF header here, while MP3 and AAC come from
 * feeding the WAV bytes to lame or GStreamer. writeLoudTone() picks the format from the path's
 * suffix. The functions returning a QString give an empty one on success, else the reason.
 * HeldLease stands apart: it changes how the process handles SIGIO for as long as it lives.
 */
#include "SoundFixtures.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVector>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

namespace {

void putLe32(QByteArray& b, quint32 v)
{
    char bytes[4];
    // The byte order is fixed whatever the machine's: 16 is stored as 10 00 00 00.
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void putLe16(QByteArray& b, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

QVector<qint16> tone(int durationMs, int sampleRate, int amplitude, int hz)
{
    // Multiplied in 64 bits, as 22050 Hz for 100000 ms already exceeds an int. The division rounds
    // down: 500 ms give 11025 frames, 1 ms gives 22.
    const qint64 frames = qint64(sampleRate) * durationMs / 1000;
    QVector<qint16> samples;
    samples.reserve(frames);
    // amplitude is the peak of the wave and must stay within 32767, the most that a 16-bit sample
    // holds.
    for (qint64 i = 0; i < frames; ++i)
        samples.append(qint16(amplitude * std::sin(2.0 * M_PI * hz * double(i) / sampleRate)));
    return samples;
}

void putBe32(QByteArray& b, quint32 v)
{
    char bytes[4];
    // AIFF stores its numbers with the high byte first, unlike WAV.
    qToBigEndian(v, bytes);
    b.append(bytes, 4);
}

void putBe16(QByteArray& b, quint16 v)
{
    char bytes[2];
    qToBigEndian(v, bytes);
    b.append(bytes, 2);
}

// The 80-bit extended float of a whole sample rate.
QByteArray extended80(quint32 rate)
{
    // 16383 is the format's exponent bias, and 31 the weight of the top bit once the rate sits in
    // the upper half of the mantissa.
    int exponent = 16383 + 31;
    quint64 mantissa = quint64(rate) << 32;
    // The format keeps the leading 1 explicitly, in bit 63. For 22050 it takes 17 shifts, giving
    // exponent 16397 and a mantissa that starts with AC44. rate must be above 0, since without a
    // set bit the loop has no end.
    while (!(mantissa & (quint64(1) << 63))) {
        mantissa <<= 1;
        --exponent;
    }
    QByteArray b;
    putBe16(b, quint16(exponent));
    putBe32(b, quint32(mantissa >> 32));
    putBe32(b, quint32(mantissa));
    return b;
}

} // namespace

QByteArray wavBytes(int durationMs, int sampleRate, int amplitude, int hz)
{
    const QVector<qint16> samples = tone(durationMs, sampleRate, amplitude, hz);
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray b;
    b.append("RIFF");
    // The size that follows "RIFF" leaves out the first 8 bytes: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data header make 36. One second at 22050 Hz has 44100 bytes of data, so
    // 44136 is written here.
    putLe32(b, 36 + dataBytes);
    b.append("WAVE");
    b.append("fmt ");
    putLe32(b, 16);
    putLe16(b, 1); // PCM
    putLe16(b, 1); // mono
    putLe32(b, quint32(sampleRate));
    // Bytes per second, then bytes per frame and bits per sample: all three follow from one 16-bit
    // channel and must change together.
    putLe32(b, quint32(sampleRate) * 2);
    putLe16(b, 2);
    putLe16(b, 16);
    b.append("data");
    putLe32(b, dataBytes);
    for (qint16 sample : samples)
        putLe16(b, quint16(sample));
    return b;
}

QByteArray aiffBytes(int durationMs, int sampleRate, int amplitude, int hz)
{
    const QVector<qint16> samples = tone(durationMs, sampleRate, amplitude, hz);
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray b;
    b.append("FORM");
    // In order: "AIFF", the COMM header and its 18 bytes, the SSND header, its offset and block
    // size, then the samples.
    putBe32(b, 4 + 8 + 18 + 8 + 8 + dataBytes);
    b.append("AIFF");
    b.append("COMM");
    // 2 bytes of channels, 4 of frame count, 2 of sample size and 10 of extended float.
    putBe32(b, 18);
    putBe16(b, 1); // mono
    putBe32(b, quint32(samples.size()));
    putBe16(b, 16);
    b.append(extended80(quint32(sampleRate)));
    b.append("SSND");
    // The offset and block size below count as part of this chunk, hence the 8.
    putBe32(b, 8 + dataBytes);
    putBe32(b, 0); // offset
    putBe32(b, 0); // block size
    for (qint16 sample : samples)
        putBe16(b, quint16(sample));
    return b;
}

QString writeMp3(const QString& path, int durationMs, int amplitude, int hz)
{
    const QString wave = path + QStringLiteral(".source.wav");
    {
        // The scope closes the file, and so flushes it, before lame reads it.
        QFile file(wave);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(wavBytes(durationMs, 22050, amplitude, hz)) < 0)
            return QStringLiteral("cannot write ") + wave;
    }
    QProcess lame;
    lame.setProcessChannelMode(QProcess::MergedChannels);
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), wave, path});
    const bool ended = lame.waitForFinished(kWaitBoundMs);
    // Removed before the result is looked at, so that it goes after a failure too.
    QFile::remove(wave);
    if (!ended || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0)
        return QStringLiteral("lame did not encode %1 (scripts/install-deps installs it): %2 %3")
            .arg(path, lame.errorString(), QString::fromLocal8Bit(lame.readAll()));
    return QString();
}

QString writeAac(const QString& path, int durationMs, int amplitude, int hz)
{
    // The tone goes in and the encoded frames come out through the pipes,
    // so that no name is parsed by the pipeline's description.
    QProcess encoder;
    encoder.setStandardOutputFile(path, QIODevice::Truncate);
    encoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.start(QStringLiteral("gst-launch-1.0"),
                  {QStringLiteral("-q"), QStringLiteral("fdsrc"), QStringLiteral("fd=0"), QStringLiteral("!"),
                   QStringLiteral("wavparse"), QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
                   QStringLiteral("voaacenc"), QStringLiteral("bitrate=64000"), QStringLiteral("!"),
                   QStringLiteral("aacparse"), QStringLiteral("!"), QStringLiteral("audio/mpeg,stream-format=adts"),
                   QStringLiteral("!"), QStringLiteral("fdsink"), QStringLiteral("fd=1")});
    if (!encoder.waitForStarted(kWaitBoundMs))
        return QStringLiteral("gst-launch-1.0 cannot be started (scripts/install-deps installs it): ")
            + encoder.errorString();
    encoder.write(wavBytes(durationMs, 22050, amplitude, hz));
    // The end of the input is what lets the pipeline finish; without it the wait below would run
    // to its bound.
    encoder.closeWriteChannel();
    const bool ended = encoder.waitForFinished(kWaitBoundMs);
    // An empty file counts as a failure even when the exit code is 0.
    if (!ended || encoder.exitStatus() != QProcess::NormalExit || encoder.exitCode() != 0 || QFileInfo(path).size() == 0)
        return QStringLiteral("gst-launch-1.0 did not encode %1 as AAC (scripts/install-deps installs it and the "
                              "encoder): %2")
            .arg(path, encoder.errorString());
    return QString();
}

QString writeLoudTone(const QString& path, int durationMs, int hz)
{
    constexpr int kLoud = kLoudTonePeak;
    // Suffixes are compared in lower case, so "A.MP3" is accepted; the path itself is used as
    // given.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".mp3")))
        return writeMp3(path, durationMs, kLoud, hz);
    if (lower.endsWith(QLatin1String(".aac")))
        return writeAac(path, durationMs, kLoud, hz);
    const bool aiff = lower.endsWith(QLatin1String(".aif")) || lower.endsWith(QLatin1String(".aiff"));
    if (!aiff && !lower.endsWith(QLatin1String(".wav")))
        return QStringLiteral("no tone of this format: ") + path;
    QFile file(path);
    const QByteArray bytes = aiff ? aiffBytes(durationMs, 22050, kLoud, hz) : wavBytes(durationMs, 22050, kLoud, hz);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + path;
    return QString();
}

QString playWithTheLibrarysPlayer(const QString& path)
{
    QProcess player;
    endWithTest(player);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    // The path goes in as a percent-encoded URL, so that spaces and accents survive.
    player.start(QStringLiteral("gst-launch-1.0"),
                 {QStringLiteral("-q"), QStringLiteral("playbin"),
                  QStringLiteral("uri=") + QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
    if (!player.waitForStarted(kWaitBoundMs))
        return QStringLiteral("gst-launch-1.0 cannot be started (scripts/install-deps installs it): ")
            + player.errorString();
    // The sound takes its own length, whatever the machine's speed: the
    // bound is beyond the longest the tests play. Events are handled
    // meanwhile (a recording goes on being read).
    if (!waitUntil([&] { return player.state() == QProcess::NotRunning; }, 2 * kWaitBoundMs)) {
        // Killed and then waited for, so that the QProcess is not destroyed with its program still
        // running.
        player.kill();
        player.waitForFinished(kWaitBoundMs);
        return QStringLiteral("gst-launch-1.0 did not end playing ") + path;
    }
    if (player.exitStatus() != QProcess::NormalExit || player.exitCode() != 0)
        return QStringLiteral("gst-launch-1.0 could not play ") + path;
    return QString();
}

bool writeWav(const QString& path, int durationMs, int sampleRate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = wavBytes(durationMs, sampleRate);
    // A short write counts as a failure.
    return file.write(bytes) == bytes.size();
}

HeldLease::HeldLease(const QString& path)
{
    // The kernel sends SIGIO to the holder when another open conflicts with the lease, and its
    // default action would end the process. The former handling is kept for the destructor.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGIO, &ignore, &m_former);
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A write lease is granted only while nobody else has the file open. errno belongs to
    // whichever call failed, since the second is not made after a failed open.
    if (m_fd < 0 || ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0)
        m_refusal = QStringLiteral("no lease can be taken here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

HeldLease::~HeldLease()
{
    // The lease is given up before SIGIO gets its former handling back, as a signal could still
    // come while it is held.
    if (m_fd >= 0) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
    }
    ::sigaction(SIGIO, &m_former, nullptr);
}

} // namespace testsupport
