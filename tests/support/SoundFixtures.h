#pragma once

// Sound files made by tests.

#include <QByteArray>
#include <QString>

namespace testsupport {

// A mono 16-bit PCM WAV of durationMs of a quiet tone.
QByteArray wavBytes(int durationMs, int sampleRate = 8000);

// Writes wavBytes to path; false when it cannot be written.
bool writeWav(const QString& path, int durationMs, int sampleRate = 8000);

} // namespace testsupport
