#include "Sounds.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

namespace resgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

int samplesFor(double seconds)
{
    return static_cast<int>(std::lround(seconds * kSampleRate));
}

Signal silence(double seconds)
{
    return Signal(static_cast<size_t>(samplesFor(seconds)), 0.0f);
}

// Adds src into dst starting at the given time, growing dst when needed.
void mixAt(Signal& dst, const Signal& src, double atSeconds, double gain = 1.0)
{
    const size_t start = static_cast<size_t>(samplesFor(atSeconds));
    if (dst.size() < start + src.size())
        dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[start + i] += static_cast<float>(src[i] * gain);
}

// Scales the signal so that its loudest sample reaches peak.
void normalise(Signal& signal, double peak)
{
    float loudest = 0.0f;
    for (float s : signal)
        loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0.0f)
        return;
    const double k = peak / loudest;
    for (float& s : signal)
        s = static_cast<float>(s * k);
}

// Short fades at both ends, so that no clip starts or stops with a click.
void softEdges(Signal& signal, double seconds = 0.004)
{
    const size_t n = std::min(signal.size() / 2, static_cast<size_t>(samplesFor(seconds)));
    for (size_t i = 0; i < n; ++i) {
        const double k = static_cast<double>(i) / static_cast<double>(n);
        signal[i] = static_cast<float>(signal[i] * k);
        signal[signal.size() - 1 - i] = static_cast<float>(signal[signal.size() - 1 - i] * k);
    }
}

// A reproducible noise source (linear congruential), the same on every build.
class Noise
{
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    double uniform(double lo, double hi) { return lo + (next() + 1.0) * 0.5 * (hi - lo); }

private:
    uint32_t m_state;
};

struct Partial
{
    double ratio;
    double amplitude;
    double decay; // per second; 0 keeps the level
};

// A sum of sine partials under an attack and an exponential decay per partial.
Signal partials(double freq, double seconds, std::initializer_list<Partial> parts, double attack = 0.005,
                double release = 0.03)
{
    Signal out(static_cast<size_t>(samplesFor(seconds)), 0.0f);
    const double total = seconds;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env = std::min(1.0, t / attack);
        if (t > total - release)
            env *= std::max(0.0, (total - t) / release);
        double v = 0.0;
        for (const Partial& p : parts)
            v += p.amplitude * std::exp(-p.decay * t) * std::sin(kTwoPi * freq * p.ratio * t);
        out[i] = static_cast<float>(v * env);
    }
    return out;
}

Signal chime(double freq, double seconds)
{
    return partials(freq, seconds, {{1.0, 1.0, 4.0}, {2.0, 0.35, 7.0}, {3.0, 0.15, 11.0}, {4.2, 0.06, 16.0}});
}

Signal bell(double freq, double seconds)
{
    return partials(freq, seconds,
                    {{0.5, 0.35, 1.2}, {1.0, 1.0, 1.8}, {1.19, 0.45, 2.6}, {1.56, 0.3, 3.2}, {2.0, 0.35, 4.0},
                     {2.74, 0.2, 5.5}, {3.0, 0.12, 6.5}, {4.1, 0.08, 9.0}},
                    0.002, 0.08);
}

// A wooden knock: a low partial set that dies away within a few hundredths.
Signal knock(double freq)
{
    return partials(freq, 0.09, {{1.0, 1.0, 55.0}, {2.76, 0.5, 80.0}, {5.4, 0.25, 120.0}}, 0.001, 0.01);
}

// A brass-like voice: harmonics at 1/n with a gentle vibrato; freq may glide
// from f0 to f1 over the note.
Signal brass(double f0, double f1, double seconds, double vibrato = 0.0, int harmonics = 7)
{
    Signal out(static_cast<size_t>(samplesFor(seconds)), 0.0f);
    double phase = 0.0;
    const double attack = 0.025;
    const double release = std::min(0.08, seconds / 3.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double glide = f0 + (f1 - f0) * (t / seconds);
        const double freq = glide * (1.0 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.2));
        phase += kTwoPi * freq / kSampleRate;
        double v = 0.0;
        for (int n = 1; n <= harmonics; ++n)
            v += std::sin(phase * n) / n;
        double env = std::min(1.0, t / attack);
        if (t > seconds - release)
            env *= std::max(0.0, (seconds - t) / release);
        out[i] = static_cast<float>(v * env * 0.6);
    }
    return out;
}

// Odd harmonics only: a hollow, buzzing square-like wave.
Signal hollow(double freq, double seconds)
{
    Signal out(static_cast<size_t>(samplesFor(seconds)), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (int n = 1; n <= 15; n += 2)
            v += std::sin(kTwoPi * freq * n * t) / n;
        out[i] = static_cast<float>(v);
    }
    softEdges(out, 0.01);
    return out;
}

// Filtered noise under an attack and a decay: swishes, claps, rattles.
// brightness 0 .. 1 sets the one-pole low-pass; high-passed when crisp.
Signal noiseBurst(Noise& noise, double seconds, double attack, double decay, double brightness, bool crisp)
{
    Signal out(static_cast<size_t>(samplesFor(seconds)), 0.0f);
    double low = 0.0;
    double previous = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        low += brightness * (noise.next() - low);
        double v = crisp ? low - previous : low;
        previous = low;
        const double env = std::min(1.0, t / attack) * std::exp(-decay * std::max(0.0, t - attack));
        out[i] = static_cast<float>(v * env);
    }
    softEdges(out, 0.002);
    return out;
}

// A drum: a sine that falls in pitch, with a short noise attack.
Signal drumHit(Noise& noise, double fHigh, double fLow, double seconds)
{
    Signal out(static_cast<size_t>(samplesFor(seconds)), 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double freq = fLow + (fHigh - fLow) * std::exp(-t / 0.035);
        phase += kTwoPi * freq / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t * 7.0);
        const double skin = noise.next() * std::exp(-t * 60.0) * 0.35;
        out[i] = static_cast<float>((body + skin) * std::min(1.0, t / 0.001));
    }
    softEdges(out, 0.01);
    return out;
}

double note(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Signal fanfare(std::initializer_list<int> steps, double stepSeconds, std::initializer_list<int> chord,
               double chordSeconds)
{
    Signal out;
    double at = 0.0;
    for (int m : steps) {
        mixAt(out, brass(note(m), note(m), stepSeconds * 0.92), at);
        at += stepSeconds;
    }
    for (int m : chord)
        mixAt(out, brass(note(m), note(m), chordSeconds, 0.006), at, 0.6);
    return out;
}

Signal applause(double seconds, uint32_t seed)
{
    Noise noise(seed);
    Signal out = silence(seconds);
    const int claps = static_cast<int>(seconds * 180);
    for (int i = 0; i < claps; ++i) {
        const double at = noise.uniform(0.0, seconds - 0.06);
        // Louder in the middle, thinning out at the end.
        const double swell = std::sin(std::numbers::pi * std::min(1.0, at / seconds * 1.15));
        // Drawn one by one: the order of a call's arguments is not fixed.
        const double decay = noise.uniform(70.0, 110.0);
        const double brightness = noise.uniform(0.35, 0.8);
        const double level = noise.uniform(0.4, 1.0);
        const Signal clap = noiseBurst(noise, 0.05, 0.001, decay, brightness, true);
        mixAt(out, clap, at, swell * level);
    }
    softEdges(out, 0.05);
    return out;
}

Signal finished(Signal s, double peak = 0.7)
{
    normalise(s, peak);
    softEdges(s);
    return s;
}

// One period of ticking: a tick at the start and a lower tock half-way,
// each dying away long before the period ends so that the loop is seamless.
Signal ticking()
{
    Signal out = silence(1.0);
    const auto click = [](double freq) {
        Signal c = partials(freq, 0.05, {{1.0, 1.0, 140.0}, {2.3, 0.4, 200.0}}, 0.0008, 0.01);
        return c;
    };
    mixAt(out, click(2300.0), 0.002);
    mixAt(out, click(1700.0), 0.502);
    normalise(out, 0.6);
    return out;
}

} // namespace

QByteArray encodeWav(const Signal& signal)
{
    const uint32_t dataBytes = static_cast<uint32_t>(signal.size() * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    const auto u32 = [&out](uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&out](uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    u32(16);                 // size of the format block
    u16(1);                  // PCM
    u16(1);                  // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);    // bytes per second
    u16(2);                  // bytes per frame
    u16(16);                 // bits per sample
    out.append("data", 4);
    u32(dataBytes);
    for (float s : signal) {
        const float clipped = std::clamp(s, -1.0f, 1.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))));
    }
    return out;
}

std::vector<NamedSound> programSounds()
{
    std::vector<NamedSound> sounds;
    const auto add = [&sounds](const char* name, Signal s) {
        sounds.push_back({QString::fromLatin1(name) + QStringLiteral(".wav"), std::move(s)});
    };

    {   // Only just in the best scores: a rising, relieved sigh and a light ping.
        Signal s = brass(note(55), note(62), 0.75, 0.012, 5);
        mixAt(s, chime(note(86), 0.5), 0.68, 0.5);
        add("Aaah_de_justesse", finished(std::move(s)));
    }
    {   // Not ranked: three falling notes and a long wobbling last one.
        Signal s;
        mixAt(s, brass(note(58), note(58), 0.28), 0.0);
        mixAt(s, brass(note(57), note(57), 0.28), 0.3);
        mixAt(s, brass(note(56), note(56), 0.28), 0.6);
        mixAt(s, brass(note(55), note(54), 1.0, 0.03), 0.9);
        add("Aaah_decuC", finished(std::move(s), 0.5));
    }
    add("Applause", finished(applause(2.6, 0x5eed01u)));
    add("Bravo", finished(fanfare({60, 64, 67}, 0.13, {72, 76, 79}, 0.7)));
    add("Bravo2", finished(fanfare({64}, 0.14, {67, 72}, 0.55)));
    add("Buzzer", [] {
        Signal s = hollow(138.0, 0.7);
        mixAt(s, hollow(146.0, 0.7), 0.0, 0.8);
        return finished(std::move(s), 0.4);
    }());
    {   // First place: a fanfare over cheering.
        Signal s = fanfare({55, 60, 64, 67, 64}, 0.12, {60, 67, 72, 76, 79}, 1.1);
        normalise(s, 0.7);
        mixAt(s, applause(1.8, 0x5eed02u), 0.55, 0.25);
        add("Hourra", finished(std::move(s)));
    }
    {   // Waiting for the first card: three knocks.
        Signal s;
        for (int i = 0; i < 3; ++i)
            mixAt(s, knock(700.0 - i * 40.0), i * 0.17);
        add("Impatient", finished(std::move(s), 0.6));
    }
    {   // Pair found: a rising fourth on a chime.
        Signal s = chime(note(88), 0.7);
        mixAt(s, chime(note(93), 0.8), 0.11);
        add("ChuToyDG", finished(std::move(s), 0.6));
    }
    {   // Not a pair: two soft low notes going down.
        Signal s = brass(note(50), note(50), 0.14, 0.0, 4);
        mixAt(s, brass(note(45), note(44), 0.26, 0.0, 4), 0.16);
        add("ErreurDG", finished(std::move(s), 0.45));
    }
    add("Silence", silence(0.25));
    {   // Three card sounds: short swishes of different colour and length.
        Noise noise(0x5eed03u);
        add("SonCarte1", finished(noiseBurst(noise, 0.09, 0.012, 45.0, 0.25, false), 0.45));
        add("SonCarte2", finished(noiseBurst(noise, 0.12, 0.02, 35.0, 0.4, true), 0.45));
        add("SonCarte3", finished(noiseBurst(noise, 0.07, 0.006, 60.0, 0.55, false), 0.45));
    }
    add("TicTac", ticking());
    {   // A lock closing: a metallic click and its catch.
        Noise noise(0x5eed04u);
        Signal s = partials(2400.0, 0.08, {{1.0, 1.0, 60.0}, {1.7, 0.6, 80.0}, {2.9, 0.3, 110.0}}, 0.0008, 0.01);
        mixAt(s, noiseBurst(noise, 0.03, 0.001, 150.0, 0.7, true), 0.0, 0.8);
        mixAt(s, partials(1500.0, 0.1, {{1.0, 1.0, 50.0}, {2.2, 0.5, 70.0}}, 0.0008, 0.01), 0.09, 0.9);
        add("Cadenas_Lock_1", finished(std::move(s), 0.65));
    }
    return sounds;
}

std::vector<NamedSound> choiceSounds()
{
    std::vector<NamedSound> sounds;
    const auto add = [&sounds](const char* name, Signal s, double peak = 0.6) {
        sounds.push_back({QString::fromLatin1(name) + QStringLiteral(".wav"), finished(std::move(s), peak)});
    };
    {
        Signal s;
        const int tune[] = {79, 76, 72, 67};
        for (int i = 0; i < 4; ++i)
            mixAt(s, bell(note(tune[i]), 1.2), i * 0.32);
        add("Carillon", std::move(s));
    }
    add("Gong", bell(note(43), 3.0));
    {
        Signal s;
        const int tune[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i)
            mixAt(s, partials(note(tune[i]), 0.35, {{1.0, 1.0, 14.0}, {3.93, 0.4, 40.0}, {9.1, 0.1, 70.0}}, 0.001),
                  i * 0.09);
        add("Xylophone", std::move(s));
    }
    {
        Signal s = brass(note(62), note(70), 0.22, 0.0, 5);
        mixAt(s, brass(note(62), note(70), 0.22, 0.0, 5), 0.26);
        add("Pouet", std::move(s), 0.45);
    }
    {
        Noise noise(0x5eed05u);
        Signal s;
        for (int i = 0; i < 6; ++i) {
            mixAt(s, noiseBurst(noise, 0.12, 0.002, 30.0, 0.9, true), i * 0.11, 0.6);
            mixAt(s, partials(note(96 + (i % 2)), 0.25, {{1.0, 1.0, 18.0}, {2.4, 0.4, 25.0}}, 0.001), i * 0.11, 0.4);
        }
        add("Grelots", std::move(s));
    }
    return sounds;
}

Signal bellRing()
{
    Signal s = bell(note(76), 1.6);
    mixAt(s, bell(note(76), 1.6), 0.55, 0.7);
    return finished(std::move(s), 0.6);
}

Signal drumRoll()
{
    Noise noise(0x5eed06u);
    Signal s;
    mixAt(s, drumHit(noise, 190.0, 62.0, 0.5), 0.0);
    mixAt(s, drumHit(noise, 200.0, 66.0, 0.5), 0.28, 0.8);
    mixAt(s, drumHit(noise, 185.0, 58.0, 0.7), 0.56);
    return finished(std::move(s), 0.7);
}

} // namespace resgen
