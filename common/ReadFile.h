#pragma once

// Bounded reading of files that come from outside (card-game folders,
// preferences, imported texts): only regular files, never more than a cap,
// never a wait on a FIFO or a device.

#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QIODevice;
class QImageReader;

namespace common {

// The largest picture that is never refused for its size: 200 million pixels.
inline constexpr qint64 kMaxPicturePixels = 200'000'000;
// The widest pixel a decoder gives here: 16 bits a channel with alpha (PNG, TIFF).
inline constexpr qint64 kWidestDecodedPixelBytes = 8;

// The most that a decoder may hold of one picture: the largest picture at 4
// bytes a pixel, with room for the buffers a decoder keeps beside it (a
// TIFF's strip as Qt writes one holds 4 MB).
inline constexpr qint64 kMaxDecoderBytes = kMaxPicturePixels * 4 + 16LL * 1024 * 1024;

// Largest files read from a card-game folder; a larger one counts as unreadable.
// A picture file may hold the largest picture uncompressed at the widest
// pixel, with room for its metadata.
inline constexpr qint64 kMaxPictureFileBytes = kMaxPicturePixels * kWidestDecodedPixelBytes + 64LL * 1024 * 1024;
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

// A record of ours that a cleaning acts on, as read: its bytes, and the
// identity of the file they were read from, which whatever acts on the
// record by its name checks again first.
struct OwnRecord
{
    QByteArray bytes;
    FileIdentity identity;
};

// The whole file at path, of at most maxBytes, when the one fstat of the
// descriptor it is read through shows a record of ours (isOwnRecord: the
// effective user's regular file with one name); a link there is refused,
// never followed. Nothing otherwise: another owner's file, or one with a
// second name, is data, whatever it holds, and is left as it is.
std::optional<OwnRecord> readOwnRecord(const QString& path, qint64 maxBytes);
// The same for the entry name of the folder open as folder.
std::optional<OwnRecord> readOwnRecordAt(int folder, const std::filesystem::path& name, qint64 maxBytes);

// The first headBytes of a regular file of any size (a link followed),
// opened as readRegularFile opens it: never waiting on a FIFO or a device,
// nor on a lease that another process holds on the file (the open fails at
// once, and the file is Unreadable). size is the file's size when Ok. When
// kept is given, it holds the open descriptor when Ok, for reading the rest
// of that same file.
ReadStatus readRegularFileStart(const QString& path, qint64 headBytes, QByteArray& bytes, qint64& size,
                                std::optional<FileDescriptor>* kept = nullptr);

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
// JPEG, PNG, GIF, BMP or TIFF by its content, whatever the file's name, of a
// size that can be read, whose decoder holds at most kMaxPicturePixels
// pixels and at most kMaxDecoderBytes. A GIF's size is its logical screen,
// which its decoder fills whatever its frames, or its first frame where
// that reaches further; its decoder holds a copy of the frame's area beside
// the screen when the frame is to be restored once shown (disposal 3). A
// PNG, BMP or TIFF is decoded whole, in the format Qt gives it (a 16-bit
// PNG or TIFF at up to 8 bytes a pixel); a TIFF's decoder also holds the
// list of its strips or tiles and, where it reads one whole (a picture Qt
// reads at 32 bits a pixel, or one in tiles), that one decoded and as
// stored. A JPEG read in more than one scan (progressive, or whose first
// scan leaves out a component) holds every coefficient of the picture until
// its last scan, whatever size it is read at. Nothing otherwise, and the
// picture is then refused before any decode: a header may claim a size
// whose decode would take gigabytes and minutes. Nothing is decoded here:
// the headers are read through the reader's own device, which is left where
// it was.
std::optional<QSize> decodablePictureSize(QImageReader& reader);

// Only the top-left area of the picture, unscaled: what a card or the board
// shows of it. Where the decoder can, it decodes that area alone.
PictureFile readPictureCorner(const QString& path, QSize area);

// The picture at its own size up to kFullSizePicturePixels; a larger one,
// when it exceeds area both ways, reduced with its proportions kept to the
// smallest size that still covers area, as decodePictureWithin reduces.
inline constexpr qint64 kFullSizePicturePixels = 32LL * 1024 * 1024;
PictureFile readPictureCovering(const QString& path, QSize area);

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

// A picture read from device (open at its start, not sequential),
// decoded by its content (null when it cannot be read or decoded, or when
// decodablePictureSize refuses it), at
// sizeWithin its bound: reduced as it is decoded where the decoder can (JPEG,
// and PNG decoded to 32 bits a pixel), else right after its decode, through a
// nearest-pixel step to at most twice the size shown that keeps the decoded
// format (a smooth reduction of the whole picture would first widen it to 32
// or 64 bits a pixel), then a smooth one at 32 bits a pixel at least, which
// keeps every colour.
QImage decodePictureWithin(QIODevice& device, QSize bound);

// decodePictureWithin for a picture held in bytes, which its decoder reads
// until abandoned() says so, asked as it reads: from then on the bytes end
// where the decoder has read to, and it gives up as on a file cut short
// (some decoders go on with what they have read: the picture is then to be
// dropped). readToTheEnd, when given, is called once the decoder has read
// the bytes to their end.
QImage decodePictureWithin(const QByteArray& bytes, QSize bound, const std::function<bool()>& abandoned,
                           const std::function<void()>& readToTheEnd = {});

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
