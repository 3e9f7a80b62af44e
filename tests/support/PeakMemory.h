#pragma once

// The process's peak resident memory (VmHWM), in KB: unlike getrusage's
// ru_maxrss, it does not carry the parent's peak over into a child it starts.

#include <QByteArray>
#include <QFile>

inline long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
