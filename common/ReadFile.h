#pragma once

// Bounded reading of files that come from outside (card-game folders,
// preferences, imported texts): only regular files, never more than a cap,
// never a wait on a FIFO or a device.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace common {

// Largest files read from a card-game folder; a larger one counts as unreadable.
inline constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxTextCardBytes = 1LL * 1024 * 1024;
inline constexpr qint64 kMaxSoundFileBytes = 64LL * 1024 * 1024;
// The largest notice or pair note that is read (and the largest picture of an
// HTML note).
inline constexpr qint64 kMaxNoticeBytes = 4 * 1024 * 1024;

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Unreadable };

// Whether a link at the path itself is followed. A record of ours must be a
// file itself: a link there is NotRegular, its target never opened.
enum class FileLinks { Follow, Refuse };

// Reads a whole regular file of at most maxBytes into bytes. A link is
// followed unless refused; anything but a regular file (a FIFO, a device, a
// folder) is refused without waiting on it.
ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes,
                           FileLinks links = FileLinks::Follow);

// The same, as a value: nothing for whatever is not Ok.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          FileLinks links = FileLinks::Follow);

// A picture decoded by its content from a file read as above with the
// picture cap; a null image when it cannot be read.
QImage readPictureFile(const QString& path);

// A text card's bytes as text: UTF-8, a leading byte-order mark dropped,
// every line end (CR LF, LF, CR) turned into CR.
QString decodeTextCard(const QByteArray& content);

// What a text card's bytes that are not valid UTF-8 give: replacement
// characters, or nothing, as a file that cannot be decoded.
enum class InvalidUtf8 { Replaced, Refused };

// A text card's file read as above with the text-card cap and decoded by
// decodeTextCard; nothing when it cannot be read, or, when invalid is
// Refused, when its bytes are not valid UTF-8.
std::optional<QString> readTextCardFile(const QString& path, InvalidUtf8 invalid = InvalidUtf8::Replaced);

} // namespace common
