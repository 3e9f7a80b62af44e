#pragma once

// The line syntax of both programs' preferences files: one setting per line,
// "key :@: value", lines ended by CR, LF or CR LF, UTF-8. The values'
// conventions (numbers, dates, Booleans) are the same in both files.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>

namespace common {

inline constexpr char kPrefsSeparator[] = " :@: ";

// Calls apply(key, value) for each line of content that holds the separator,
// first to last: the key is the text before the first separator, the value
// the text after it. Lines end at CR, LF or CR LF; a leading byte-order mark
// is dropped; a line without the separator is skipped.
void forEachPrefsLine(const QByteArray& content,
                      const std::function<void(const QString& key, const QString& value)>& apply);

// One line of a preferences file: key, separator, value and a line feed.
QString prefsLine(const QString& key, const QString& value);

// The leading number of a text, truncated toward zero: leading blanks, an
// optional sign, digits; anything after them is ignored ("12.7" gives 12)
// and a text that does not start with a number reads as 0. Saturates at
// 2^40 either way, far outside every range stored, so that a huge value is
// refused by its range check instead of wrapping.
qint64 prefsNumber(QStringView text);

// prefsNumber kept within int.
int prefsInt(QStringView text);

// The stored date text: "yyyy-MM-dd HH:mm:ss".
QString prefsDateText(const QDateTime& date);

// The date of a stored date text (a date alone reads as its midnight);
// an invalid date when the text is no date.
QDateTime prefsDate(const QString& value);

// "True" or "False".
QString prefsBoolText(bool value);

// True when value is "True", by the given comparison of letter case.
bool prefsIsTrue(const QString& value, Qt::CaseSensitivity cs);

// True when text holds a CR or an LF: such a value cannot be stored on a line.
bool hasLineEnd(QStringView text);

} // namespace common
