#pragma once

#include "ReadFile.h"
#include "windows/NoteDecoder.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <map>
#include <memory>

namespace brindlex::notices {

// The pictures of one HTML note. Each file is read once, told by its device
// and inode whatever name leads to it (a query, a fragment, a link), and the
// sizes that their headers give count together up to kMaxPicturePixels: a
// picture past that shows as one that cannot be read. Each is decoded by the
// program's NoteDecoder, no larger than the bound it was asked within; until
// then a blank of the size it will have stands for it, so that the note is
// laid out once. A decoded picture is given as a pixmap, which Qt's text
// layout and painting take as it is, where a QImage would be converted at
// each layout and each paint. The bytes read and not yet decoded stay under
// kMaxWaitingBytes: past it, the next pictures are read, in their order, only
// as decodes end, a small blank standing for each meanwhile.
class NotePictures : public QObject
{
    Q_OBJECT
public:
    explicit NotePictures(QObject* parent = nullptr);
    // The note's decodes end: those not begun are dropped, the one under way
    // is abandoned.
    ~NotePictures() override;

    // What the note shows now under name for the file at path, a file that
    // the note may show: its picture, its blank while it is decoded, or the
    // picture that cannot be read.
    QVariant picture(const QString& path, const QUrl& name, QSize bound);

    // Whether a picture is still being read or decoded.
    bool decoding() const { return m_decoding > 0 || !m_later.empty(); }

    // Sixteen pictures of the largest a note reads.
    static constexpr qint64 kMaxWaitingBytes = 16 * common::kMaxNoticeBytes;

    // What Qt shows for a picture it cannot read.
    static const QImage& unreadable();

signals:
    // A picture decoded, or found unreadable after its header was accepted,
    // or read once its bytes had room: the names whose blank it replaces,
    // that blank (its cache key, the same in every copy of it, backgrounds
    // included), and whether its size is the blank's.
    void pictureDone(const QList<QUrl>& names, const QVariant& picture, qint64 blank, bool sameSize);

private:
    struct File
    {
        QVariant shown;
        QSize size; // that of its blank
        qint64 blank = 0; // its blank's cache key
        QList<QUrl> waiting; // the names that show its blank
        qint64 bytes = 0; // read, while it is decoded
        bool decoding = false;
    };
    // A picture asked for while too many bytes wait for the worker.
    struct Later
    {
        QString path;
        QUrl name;
        QSize bound;
        qint64 blank = 0;
    };

    QVariant read(const QString& path, const QUrl& name, QSize bound);
    void decoded(const common::FileIdentity& identity, const QImage& picture);

    std::map<common::FileIdentity, File> m_files;
    std::deque<Later> m_later;
    qint64 m_pixels = 0;
    qint64 m_waitingBytes = 0;
    int m_decoding = 0;
    QPointer<NoteDecoder> m_decoder;
    std::shared_ptr<NoteDecoder::Client> m_decodes;
};

} // namespace brindlex::notices
