#include "SoundFixtures.h"

#include <QFile>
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
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void putLe16(QByteArray& b, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

} // namespace

QByteArray wavBytes(int durationMs, int sampleRate)
{
    const quint32 frames = quint32(qint64(sampleRate) * durationMs / 1000);
    const quint32 dataBytes = frames * 2;
    QByteArray b;
    b.append("RIFF");
    putLe32(b, 36 + dataBytes);
    b.append("WAVE");
    b.append("fmt ");
    putLe32(b, 16);
    putLe16(b, 1); // PCM
    putLe16(b, 1); // mono
    putLe32(b, quint32(sampleRate));
    putLe32(b, quint32(sampleRate) * 2);
    putLe16(b, 2);
    putLe16(b, 16);
    b.append("data");
    putLe32(b, dataBytes);
    for (quint32 i = 0; i < frames; ++i)
        putLe16(b, quint16(qint16(800.0 * std::sin(2.0 * M_PI * 440.0 * i / sampleRate))));
    return b;
}

bool writeWav(const QString& path, int durationMs, int sampleRate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = wavBytes(durationMs, sampleRate);
    return file.write(bytes) == bytes.size();
}

HeldLease::HeldLease(const QString& path)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGIO, &ignore, &m_former);
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0 || ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0)
        m_refusal = QStringLiteral("no lease can be taken here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

HeldLease::~HeldLease()
{
    if (m_fd >= 0) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
    }
    ::sigaction(SIGIO, &m_former, nullptr);
}

} // namespace testsupport
