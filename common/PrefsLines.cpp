/*
 * Turns the bytes of a preferences file into key and value pairs, builds such lines, and converts
 * single values between text and numbers, dates and Booleans. Reading is lenient: bad input gives
 * a skipped line, 0, an invalid date or false rather than an error.
 */
#include "PrefsLines.h"

#include <algorithm>
#include <limits>

namespace common {

namespace {

// Writing and reading share this pattern; changing it would make dates already stored unreadable.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

void forEachPrefsLine(const QByteArray& content,
                      const std::function<void(const QString& key, const QString& value)>& apply)
{
    QString text = QString::fromUtf8(content);
    // A byte-order mark left by a text editor is not part of the first key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString separator = QLatin1String(kPrefsSeparator);

    qsizetype start = 0;
    // A last line without a line end is handled too, and an empty line is passed over since it
    // lacks the separator.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype p = line.indexOf(separator);
        if (p >= 0)
            apply(line.left(p).toString(), line.mid(p + separator.size()).toString());
        // CR LF is one line end.
        if (end + 1 < text.size() && text.at(end) == QLatin1Char('\r') && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

QString prefsLine(const QString& key, const QString& value)
{
    // Nothing is escaped: a line end inside value would cut the line in two on reading, which
    // hasLineEnd lets a caller test first.
    return key + QLatin1String(kPrefsSeparator) + value + QLatin1Char('\n');
}

qint64 prefsNumber(QStringView text)
{
    constexpr qint64 kSaturation = qint64(1) << 40;
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        // Capped at each digit: value is at most 2^40 before it is multiplied, so the step stays
        // below 2^44 and cannot overflow however many digits follow.
        value = std::min(kSaturation, value * 10 + (c - u'0'));
    }
    return negative ? -value : value;
}

int prefsInt(QStringView text)
{
    // Clamped while still 64 bits wide: 3000000000 becomes 2147483647 instead of wrapping.
    return int(std::clamp<qint64>(prefsNumber(text), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QString prefsDateText(const QDateTime& date)
{
    return date.toString(kDateFormat);
}

QDateTime prefsDate(const QString& value)
{
    // The parse needs an exact match, so blanks around the stored text are cut first.
    const QString text = value.trimmed();
    QDateTime date = QDateTime::fromString(text, kDateFormat);
    if (!date.isValid()) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            date = day.startOfDay();
    }
    return date;
}

QString prefsBoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool prefsIsTrue(const QString& value, Qt::CaseSensitivity cs)
{
    return value.compare(QLatin1String("True"), cs) == 0;
}

bool hasLineEnd(QStringView text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace common
