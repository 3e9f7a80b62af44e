#pragma once

// Bounded reading of files that come from outside (card-game folders,
// preferences, imported texts): only regular files, never more than a cap,
// never a wait on a FIFO or a device.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <compare>
#include <functional>
#include <optional>

class QImageReader;

namespace common {

// The largest picture that is never refused for its size: 200 million pixels.
inline constexpr qint64 kMaxPicturePixels = 200'000'000;
// The widest pixel a decoder gives here: 16 bits a channel with alpha (PNG, TIFF).
inline constexpr qint64 kWidestDecodedPixelBytes = 8;

// Largest files read from a card-game folder; a larger one counts as unreadable.
// A picture file may hold the largest picture uncompressed at the widest
// pixel, with room for its metadata.
inline constexpr qint64 kMaxPictureFileBytes = kMaxPicturePixels * kWidestDecodedPixelBytes + 64LL * 1024 * 1024;
inline constexpr qint64 kMaxTextCardBytes = 1LL * 1024 * 1024;
inline constexpr qint64 kMaxSoundFileBytes = 64LL * 1024 * 1024;
// The largest notice or pair note that is read (and the largest picture of an
// HTML note).
inline constexpr qint64 kMaxNoticeBytes = 4 * 1024 * 1024;

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Unreadable, NotOwn };

// Whether a link at the path itself is followed. A record of ours must be a
// file itself: a link there is NotRegular, its target never opened.
enum class FileLinks { Follow, Refuse };

// Whose file is read: anyone's, or only the effective user's own (a record
// of ours that a cleaning acts on). Another owner's is then NotOwn, told by
// fstat on the descriptor the file is read through.
enum class FileOwner { Anyone, EffectiveUser };

// Reads a whole regular file of at most maxBytes into bytes. A link is
// followed unless refused; anything but a regular file (a FIFO, a device, a
// folder) is refused without waiting on it.
ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes,
                           FileLinks links = FileLinks::Follow, FileOwner owner = FileOwner::Anyone);

// The same, as a value: nothing for whatever is not Ok.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          FileLinks links = FileLinks::Follow,
                                          FileOwner owner = FileOwner::Anyone);

// The first headBytes of a regular file of any size (a link followed),
// opened as readRegularFile opens it: never waiting on a FIFO or a device,
// nor on a lease that another process holds on the file (the open fails at
// once, and the file is Unreadable). size is the file's size when Ok.
ReadStatus readRegularFileStart(const QString& path, qint64 headBytes, QByteArray& bytes, qint64& size);

// Lets every picture of up to kMaxPicturePixels be decoded, whatever its
// format, by raising the process-wide allocation limit of Qt's decoders.
// Each program calls it once as it starts.
void allowLargePictures();

// A picture decoded by its content from a regular file of at most the
// picture cap; the image is null when the file cannot be read or decoded, or
// when decodablePictureSize refuses it.
struct PictureFile
{
    QImage image;
    QSize size; // the picture's own size, as its file gives it
};

// The picture's own size as its header gives it, when it may be decoded: a
// size that can be read, of at most kMaxPicturePixels. Nothing otherwise, and
// the picture is then refused before any decode: a header may claim a size
// whose decode would take gigabytes and minutes. Nothing is decoded here.
std::optional<QSize> decodablePictureSize(QImageReader& reader);

// A picture held in bytes, decoded by its content: null when it cannot be
// decoded, or when decodablePictureSize refuses it.
QImage decodePictureBytes(const QByteArray& bytes);

// Only the top-left area of the picture, unscaled: what a card or the board
// shows of it. Where the decoder can, it decodes that area alone.
PictureFile readPictureCorner(const QString& path, QSize area);

// The picture at its own size up to kFullSizePicturePixels; a larger one,
// when it exceeds area both ways, reduced with its proportions kept to the
// smallest size that still covers area. Where the decoder can, it decodes
// at that size directly.
inline constexpr qint64 kFullSizePicturePixels = 32LL * 1024 * 1024;
PictureFile readPictureCovering(const QString& path, QSize area);

// Which file a descriptor reads: its device and its inode.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// Reads a file as readRegularFile does (a link followed), and tells which file
// it opened: identity is the file's, by fstat on the descriptor it is read
// through. A file that known recognises is not read again: Ok, its bytes
// left empty.
ReadStatus readRegularFileOnce(const QString& path, qint64 maxBytes,
                               const std::function<bool(const FileIdentity&)>& known, QByteArray& bytes,
                               FileIdentity& identity);

// decodablePictureSize for a picture held in bytes.
std::optional<QSize> decodablePictureSize(const QByteArray& bytes);

// The size at which a picture of own size fits within bound: own when it
// fits, else own reduced with its proportions kept, at least a pixel a side.
QSize sizeWithin(QSize own, QSize bound);

// A picture held in bytes, decoded as decodePictureBytes decodes it, at
// sizeWithin its bound: reduced as it is decoded where the decoder can (JPEG,
// and PNG decoded to 32 bits a pixel), else right after its decode, through a
// nearest-pixel step to at most twice the size shown that keeps the decoded
// format (a smooth reduction of the whole picture would first widen it to 32
// or 64 bits a pixel).
QImage decodePictureWithin(const QByteArray& bytes, QSize bound);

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
