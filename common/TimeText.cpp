#include "TimeText.h"

#include <array>
#include <charconv>
#include <system_error>
#include <string_view>

namespace common {

namespace {

// Above this a double no longer holds every whole second; such a time is not
// a real game's, and keeping it in range keeps the arithmetic defined.
constexpr double maxSeconds = 9.0e15;

struct DecimalTime
{
    quint64 whole = 0;     // whole seconds
    int hundredths = 0;    // first two decimals, truncated
    bool roundsUp = false; // third decimal is 5 or more
};

// Splits a time by its shortest round-trip decimal form ("0.29", not
// "0.28999999999999998"), which is the value the time stands for.
DecimalTime decompose(double seconds)
{
    // Below a microsecond nothing shows; cutting there also keeps the fixed
    // form short (1e-300 would need 300 digits).
    if (!(seconds >= 1.0e-6)) // also catches NaN
        seconds = 0.0;
    if (seconds > maxSeconds)
        seconds = maxSeconds;

    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return {};
    const std::string_view text(buffer.data(), result.ptr - buffer.data());

    DecimalTime time;
    const std::size_t point = text.find('.');
    const std::string_view wholeDigits = text.substr(0, point);
    std::from_chars(wholeDigits.data(), wholeDigits.data() + wholeDigits.size(), time.whole);
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        auto digit = [&fraction](std::size_t i) {
            return i < fraction.size() ? fraction[i] - '0' : 0;
        };
        time.hundredths = digit(0) * 10 + digit(1);
        time.roundsUp = digit(2) >= 5;
    }
    return time;
}

QString twoDigits(quint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString clockText(quint64 whole)
{
    return twoDigits(whole / 3600) + u':' + twoDigits(whole / 60 % 60) + u':'
        + twoDigits(whole % 60);
}

} // namespace

QString timeText(double seconds)
{
    const DecimalTime time = decompose(seconds);
    return clockText(time.whole) + u'\'' + twoDigits(static_cast<quint64>(time.hundredths));
}

QString chronoText(double seconds)
{
    return clockText(decompose(seconds).whole);
}

QString scoreText(double seconds)
{
    const DecimalTime time = decompose(seconds);
    quint64 whole = time.whole;
    int hundredths = time.hundredths + (time.roundsUp ? 1 : 0);
    if (hundredths == 100) {
        hundredths = 0;
        ++whole;
    }
    return QStringLiteral("%1.%2")
        .arg(whole, 7, 10, QLatin1Char('0'))
        .arg(hundredths, 2, 10, QLatin1Char('0'));
}

} // namespace common
