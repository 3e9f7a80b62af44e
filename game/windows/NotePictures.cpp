/*
 * Answers a note's picture requests without waiting for a decode, giving either a result or a
 * blank that a later signal replaces. A request is read straight away, or queued while too many
 * undecoded bytes are held. A file that was read has one entry, keyed by its identity and shared
 * by the names that lead to it. The decoder's result comes back to that entry, is announced with
 * the blank's cache key, and frees the bytes that held queued requests back.
 */
#include "windows/NotePictures.h"

#include <QBitmap>
#include <QPixmap>
#include <QPointer>

#include <utility>

namespace brindlex::notices {

namespace {

// A picture's stand-in while it is decoded: a bitmap of no bit set, which
// paints nothing, held at a bit a pixel. A pixmap, since Qt's text layout
// converts a QImage to one each time it asks for its size.
QPixmap blank(QSize size)
{
    QBitmap bitmap(size);
    bitmap.clear();
    return bitmap;
}

} // namespace

NotePictures::NotePictures(QObject* parent)
    : QObject(parent)
    , m_decoder(&NoteDecoder::instance())
    , m_decodes(m_decoder->newClient())
{
}

NotePictures::~NotePictures()
{
    // A decoder gone with the application has ended every decode.
    if (m_decoder)
        m_decoder->close(*m_decodes);
}

const QImage& NotePictures::unreadable()
{
    // Made at the first call and kept. If the icon resource is missing, a transparent 16 by 16
    // image takes its place, so callers do not get a null one.
    static const QImage picture = [] {
        QImage icon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (icon.isNull()) {
            icon = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
        }
        return icon;
    }();
    return picture;
}

QVariant NotePictures::picture(const QString& path, const QUrl& name, QSize bound)
{
    // A queue that is not empty holds back a new request even when there is room, so that it does
    // not overtake earlier ones.
    if (m_later.empty() && m_waitingBytes < kMaxWaitingBytes)
        return read(path, name, bound);
    const QPixmap standIn = blank(QSize(1, 1));
    m_later.push_back({path, name, bound, standIn.cacheKey()});
    return standIn;
}

QVariant NotePictures::read(const QString& path, const QUrl& name, QSize bound)
{
    QByteArray bytes;
    common::FileIdentity identity;
    const auto known = [this](const common::FileIdentity& file) { return m_files.contains(file); };
    if (common::readRegularFileOnce(path, common::kMaxNoticeBytes, known, bytes, identity) != common::ReadStatus::Ok)
        return unreadable();
    if (const auto found = m_files.find(identity); found != m_files.end()) {
        // A name that comes during the decode joins those that its one pictureDone will serve;
        // afterwards shown is final.
        if (found->second.decoding)
            found->second.waiting.append(name);
        return found->second.shown;
    }

    // The entry is made before the checks, so a refused file stays unreadable under its other
    // names too.
    File& file = m_files[identity];
    const std::optional<QSize> own = common::decodablePictureSize(bytes);
    // Widened before the product: 50000 by 50000 is 2500000000, past a 32-bit int.
    const qint64 pixels = own ? qint64(own->width()) * own->height() : 0;
    if (!own || m_pixels + pixels > common::kMaxPicturePixels) {
        file.shown = unreadable();
        return file.shown;
    }
    m_pixels += pixels;
    file.size = common::sizeWithin(*own, bound);
    const QPixmap standIn = blank(file.size);
    file.blank = standIn.cacheKey();
    file.shown = standIn;
    file.waiting.append(name);
    file.bytes = bytes.size();
    file.decoding = true;
    ++m_decoding;
    m_waitingBytes += file.bytes;

    if (m_decoder) {
        m_decoder->decode(m_decodes, std::move(bytes), bound,
                          [note = QPointer<NotePictures>(this), identity](const QImage& picture) {
                              if (note)
                                  note->decoded(identity, picture);
                          });
    }
    return file.shown;
}

void NotePictures::decoded(const common::FileIdentity& identity, const QImage& picture)
{
    const auto found = m_files.find(identity);
    if (found == m_files.end() || !found->second.decoding)
        return;
    File& file = found->second;
    const bool sameSize = !picture.isNull() && picture.size() == file.size;
    file.shown = picture.isNull() ? QVariant(unreadable()) : QVariant(QPixmap::fromImage(picture));
    file.decoding = false;
    --m_decoding;
    m_waitingBytes -= std::exchange(file.bytes, 0);
    emit pictureDone(std::exchange(file.waiting, {}), file.shown, file.blank, sameSize);

    // The pictures asked for meanwhile, now that their bytes have room.
    while (!m_later.empty() && m_waitingBytes < kMaxWaitingBytes) {
        const Later later = m_later.front();
        m_later.pop_front();
        // The read may itself give a blank, which replaces the 1 by 1 one now and is replaced in
        // turn by decoded(). It also adds to m_waitingBytes, which ends the loop at the cap.
        emit pictureDone({later.name}, read(later.path, later.name, later.bound), later.blank, false);
    }
}

} // namespace brindlex::notices
