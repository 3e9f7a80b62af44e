#pragma once

// The pictures and sounds that ship beside the programs, one accessor per
// resource. Each is loaded by file name on its first use from the folder
// "Brindlex Resources" beside the program (or "Resources" when that folder
// does not exist) and kept for the program's life; every caller gets the same
// shared object. A picture that could not be opened is tried again at its
// next use; a sound is tried once only.
//
// Threads: every accessor may be called from the main thread and from
// workers at the same moment; the first load happens once. Pictures are
// QImage (usable on any thread). Sound clips are always created on the main
// thread: a worker that asks first waits (bounded) for the main thread to
// open it, so the main thread must be running its event loop then.

#include "platform/SoundService.h"

#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace common {

// One picture at several scales (1, 2, 3): drawing picks the representation
// that suits the screen's scale factor, at the same logical size.
class ScaledPicture
{
public:
    // representations: images whose devicePixelRatio gives their scale.
    explicit ScaledPicture(std::vector<QImage> representations);

    // Size in logical pixels (the size of the scale-1 picture).
    QSize size() const;
    // The representation with the smallest scale at least devicePixelRatio,
    // else the largest there is. Its devicePixelRatio is set, so that
    // QPainter::drawImage(QPoint, ...) draws it at size().
    const QImage& forScale(qreal devicePixelRatio) const;
    const std::vector<QImage>& representations() const { return m_representations; }

private:
    std::vector<QImage> m_representations; // ascending scale, never empty
};

using PictureRef = std::shared_ptr<const QImage>;
using ScaledPictureRef = std::shared_ptr<const ScaledPicture>;

// A resources folder and the cache slots of its pictures and sounds. The
// program has one (ressources()); tests make their own over a fixture folder.
class RessourcesStore
{
public:
    // programDir: the folder of the program file; programName: its name
    // without extension, which names the folder "<programName> Resources".
    RessourcesStore(QString programDir, QString programName);
    ~RessourcesStore();
    RessourcesStore(const RessourcesStore&) = delete;
    RessourcesStore& operator=(const RessourcesStore&) = delete;

    // "<programDir>/<programName> Resources" when that folder exists, else
    // "<programDir>/Resources".
    QString folder() const;

    // One picture file (PNG or JPEG); nullptr while it cannot be opened.
    PictureRef picture(const QString& fileName);
    // "<baseName>.png", "@2x.png" and "@3x.png" as one picture; the files
    // that open make its representations; nullptr while none opens.
    ScaledPictureRef scaledPicture(const QString& baseName);
    // One sound clip, opened once on the main thread; nullptr when that
    // first attempt failed.
    platform::SoundRef sound(const QString& fileName);

private:
    struct PictureSlot;
    struct ScaledSlot;
    struct SoundSlot;

    template <class Slot>
    std::shared_ptr<Slot> slotFor(std::map<QString, std::shared_ptr<Slot>>& table, const QString& name);

    const QString m_programDir;
    const QString m_programName;
    std::mutex m_mutex; // guards the three maps, not the loads
    std::map<QString, std::shared_ptr<PictureSlot>> m_pictures;
    std::map<QString, std::shared_ptr<ScaledSlot>> m_scaled;
    std::map<QString, std::shared_ptr<SoundSlot>> m_sounds;
};

// The program's own store, beside the program file, created on first use.
RessourcesStore& ressources();

// Decodes, on a pool thread, the pictures that the first frame and the
// first board load need, while the main thread builds the menus and the
// windows; their accessors then find them ready (or wait for the decoding
// under way). Returns at once.
void prechargerImages();

// Pictures.
PictureRef CarteCadre();
PictureRef CarteDos();
PictureRef CarteBlanche();
PictureRef CarteSon();
PictureRef CarteMasque();
ScaledPictureRef IconApp_128();
ScaledPictureRef IconApp_48();
PictureRef BdxFondDef();
// The picture, or a null image when its file could not be read.
QImage imageOf(const PictureRef& picture);

// Sounds.
platform::SoundRef Aaah_de_justesse();
platform::SoundRef Aaah_decuC();
platform::SoundRef Applause();
platform::SoundRef Bravo();
platform::SoundRef Bravo2();
platform::SoundRef Buzzer();
platform::SoundRef Hourra();
platform::SoundRef Impatient();
platform::SoundRef ChuToyDG();
platform::SoundRef ErreurDG();
platform::SoundRef Silence();
platform::SoundRef SonCarte1();
platform::SoundRef SonCarte2();
platform::SoundRef SonCarte3();
platform::SoundRef TicTac();
platform::SoundRef Cadenas_Lock_1();

} // namespace common
