#include "ui/Ressources.h"

#include "platform/MainThread.h"
#include "platform/Timings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace common {

namespace {

QImage readPicture(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    QImage image = reader.read();
    if (!image.isNull())
        image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

ScaledPicture::ScaledPicture(std::vector<QImage> representations)
    : m_representations(std::move(representations))
{
    std::sort(m_representations.begin(), m_representations.end(),
              [](const QImage& a, const QImage& b) { return a.devicePixelRatio() < b.devicePixelRatio(); });
}

QSize ScaledPicture::size() const
{
    const QImage& first = m_representations.front();
    return (QSizeF(first.size()) / first.devicePixelRatio()).toSize();
}

const QImage& ScaledPicture::forScale(qreal devicePixelRatio) const
{
    for (const QImage& image : m_representations) {
        if (image.devicePixelRatio() >= devicePixelRatio)
            return image;
    }
    return m_representations.back();
}

struct RessourcesStore::PictureSlot
{
    std::mutex mutex; // held while loading, so that a second caller waits for the first
    PictureRef picture;
};

struct RessourcesStore::ScaledSlot
{
    std::mutex mutex;
    ScaledPictureRef picture;
};

struct RessourcesStore::SoundSlot
{
    enum class State { Untried, Opening, Done };

    std::mutex mutex;
    std::condition_variable opened;
    State state = State::Untried;
    platform::SoundRef sound;

    // Main thread only, so that clips are created there and only once. A call
    // made while the first one is still opening (from an event loop run by the
    // sound service) returns nothing; workers wait for the state instead.
    platform::SoundRef openOnMain(const QString& path)
    {
        {
            std::lock_guard lock(mutex);
            if (state != State::Untried)
                return sound;
            state = State::Opening;
        }
        platform::SoundRef clip = QFileInfo(path).isFile() ? platform::sounds().openShipped(path) : nullptr;
        std::lock_guard lock(mutex);
        sound = std::move(clip);
        state = State::Done;
        opened.notify_all();
        return sound;
    }
};

RessourcesStore::RessourcesStore(QString programDir, QString programName)
    : m_programDir(std::move(programDir))
    , m_programName(std::move(programName))
{
}

RessourcesStore::~RessourcesStore() = default;

QString RessourcesStore::folder() const
{
    const QString named = m_programDir + QLatin1Char('/') + m_programName + QStringLiteral(" Resources");
    if (QFileInfo(named).isDir())
        return named;
    return m_programDir + QStringLiteral("/Resources");
}

template <class Slot>
std::shared_ptr<Slot> RessourcesStore::slotFor(std::map<QString, std::shared_ptr<Slot>>& table, const QString& name)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Slot>& slot = table[name];
    if (!slot)
        slot = std::make_shared<Slot>();
    return slot;
}

PictureRef RessourcesStore::picture(const QString& fileName)
{
    const std::shared_ptr<PictureSlot> slot = slotFor(m_pictures, fileName);
    std::lock_guard lock(slot->mutex);
    if (!slot->picture) {
        QImage image = readPicture(folder() + QLatin1Char('/') + fileName);
        if (!image.isNull())
            slot->picture = std::make_shared<const QImage>(std::move(image));
    }
    return slot->picture;
}

ScaledPictureRef RessourcesStore::scaledPicture(const QString& baseName)
{
    const std::shared_ptr<ScaledSlot> slot = slotFor(m_scaled, baseName);
    std::lock_guard lock(slot->mutex);
    if (!slot->picture) {
        const QString base = folder() + QLatin1Char('/') + baseName;
        const QString suffixes[] = {QStringLiteral(".png"), QStringLiteral("@2x.png"), QStringLiteral("@3x.png")};
        std::vector<QImage> representations;
        for (int scale = 1; scale <= 3; ++scale) {
            QImage image = readPicture(base + suffixes[scale - 1]);
            if (image.isNull())
                continue;
            image.setDevicePixelRatio(scale);
            representations.push_back(std::move(image));
        }
        if (!representations.empty())
            slot->picture = std::make_shared<const ScaledPicture>(std::move(representations));
    }
    return slot->picture;
}

platform::SoundRef RessourcesStore::sound(const QString& fileName)
{
    const std::shared_ptr<SoundSlot> slot = slotFor(m_sounds, fileName);
    {
        std::lock_guard lock(slot->mutex);
        if (slot->state == SoundSlot::State::Done)
            return slot->sound;
    }
    const QString path = folder() + QLatin1Char('/') + fileName;
    if (platform::isMainThread())
        return slot->openOnMain(path);

    // A worker asks the main thread to open the clip, holding no lock
    // meanwhile: the main thread may ask for it too. When the main thread does
    // not answer in time the worker goes on without the sound; the slot stays
    // untried unless the queued request runs later.
    const int bound = platform::timings::kSoundLoadTimeoutMs;
    const bool answered = platform::callOnMain<bool>(
                              [slot, path] {
                                  slot->openOnMain(path);
                                  return true;
                              },
                              bound)
                              .has_value();
    std::unique_lock lock(slot->mutex);
    // The answer may come from a call made while the main thread was itself
    // still opening this clip: then wait for that first opening to end.
    if (answered)
        slot->opened.wait_for(lock, std::chrono::milliseconds(bound),
                              [&slot] { return slot->state == SoundSlot::State::Done; });
    return slot->sound;
}

RessourcesStore& ressources()
{
    // The folder is named after the game's program file, also when the caller
    // is another executable laid beside it (the tests).
    static RessourcesStore store(QCoreApplication::applicationDirPath(), QStringLiteral("Brindlex"));
    return store;
}

namespace {

PictureRef shippedPicture(const char* fileName)
{
    return ressources().picture(QLatin1String(fileName));
}

platform::SoundRef shippedSound(const char* name)
{
    return ressources().sound(QLatin1String(name) + QStringLiteral(".wav"));
}

} // namespace

void prechargerImages()
{
    // The background, the largest, on a thread of its own: the card frame
    // is wanted first, by the board's mask.
    QThreadPool::globalInstance()->start([] { BdxFondDef(); });
    QThreadPool::globalInstance()->start([] {
        for (PictureRef (*image)() : {CarteCadre, CarteDos, CarteMasque, CarteSon, CarteBlanche})
            image();
        IconApp_128();
        IconApp_48();
    });
}

PictureRef CarteCadre() { return shippedPicture("CarteCadre.png"); }
PictureRef CarteDos() { return shippedPicture("CarteDos.png"); }
PictureRef CarteBlanche() { return shippedPicture("CarteBlanche.png"); }
PictureRef CarteSon() { return shippedPicture("CarteSon.png"); }
PictureRef CarteMasque() { return shippedPicture("CarteMasque.png"); }
PictureRef BdxFondDef() { return shippedPicture("BdxFondDef.jpg"); }

QImage imageOf(const PictureRef& picture)
{
    return picture ? *picture : QImage();
}
ScaledPictureRef IconApp_128() { return ressources().scaledPicture(QStringLiteral("IconApp_128")); }
ScaledPictureRef IconApp_48() { return ressources().scaledPicture(QStringLiteral("IconApp_48")); }

platform::SoundRef Aaah_de_justesse() { return shippedSound("Aaah_de_justesse"); }
platform::SoundRef Aaah_decuC() { return shippedSound("Aaah_decuC"); }
platform::SoundRef Applause() { return shippedSound("Applause"); }
platform::SoundRef Bravo() { return shippedSound("Bravo"); }
platform::SoundRef Bravo2() { return shippedSound("Bravo2"); }
platform::SoundRef Buzzer() { return shippedSound("Buzzer"); }
platform::SoundRef Hourra() { return shippedSound("Hourra"); }
platform::SoundRef Impatient() { return shippedSound("Impatient"); }
platform::SoundRef ChuToyDG() { return shippedSound("ChuToyDG"); }
platform::SoundRef ErreurDG() { return shippedSound("ErreurDG"); }
platform::SoundRef Silence() { return shippedSound("Silence"); }
platform::SoundRef SonCarte1() { return shippedSound("SonCarte1"); }
platform::SoundRef SonCarte2() { return shippedSound("SonCarte2"); }
platform::SoundRef SonCarte3() { return shippedSound("SonCarte3"); }
platform::SoundRef TicTac() { return shippedSound("TicTac"); }
platform::SoundRef Cadenas_Lock_1() { return shippedSound("Cadenas_Lock_1"); }

} // namespace common
