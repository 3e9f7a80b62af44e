#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace resgen {

constexpr int kSampleRate = 44100;

// A mono signal, one float per sample in -1 .. 1.
using Signal = std::vector<float>;

struct NamedSound
{
    QString fileName;
    Signal signal;
};

// 16-bit PCM mono WAV file of the signal (samples clipped to -1 .. 1).
QByteArray encodeWav(const Signal& signal);

// The program's own sounds, under their file names.
std::vector<NamedSound> programSounds();

// The sounds offered for the event-sound choices.
std::vector<NamedSound> choiceSounds();

// Sound cards of the default card game.
Signal bellRing();
Signal drumRoll();

} // namespace resgen
