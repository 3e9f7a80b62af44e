// Feeds arbitrary bytes, read as UTF-8 text, to the game-path reference and
// clipboard hand-over readers.
#include "CardGameFormat.h"
#include "GameRef.h"

#include <cstdint>
#include <cstdlib>

// Checks properties that must hold for any text and aborts when one fails; calls whose result is
// dropped can only reveal a crash or hang.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    QString error;
    common::RetNomJeuSon(text, false);
    common::RetNomJeuSon(text, true, &error);
    // A non-empty result must be a leading part of the text up to and including a '#', as "a#"
    // would be for "a#b".
    const QString collection = common::RetNomGrp(text);
    if (!collection.isEmpty() && (!collection.endsWith(u'#') || !text.startsWith(collection)))
        std::abort();
    const QString normal = common::normaliseInsideReference(text);
    if (normal.contains(QStringLiteral("\\\\")) || normal.endsWith(u'\\'))
        std::abort();
    common::outsideReferenceFolder(text);

    // Prefixing the marker and a tab gets arbitrary text past recognition, so it may be refused
    // but never reported as NotHandOver.
    const common::HandOver handOver = common::parseHandOver(QString::fromUtf16(common::kHandOverMarker) + u'\t' + text);
    if (handOver.status == common::HandOverStatus::NotHandOver)
        std::abort();
    if (handOver.status == common::HandOverStatus::Accepted) {
        // An accepted hand-over names one safe path component.
        const QString name = common::RetNomJeuSon(handOver.reference, true);
        if (!common::isCheckedComponent(name))
            std::abort();
        // Without a leading backslash, an accepted reference must yield a folder.
        if (!handOver.reference.startsWith(u'\\') && common::outsideReferenceFolder(handOver.reference).isEmpty())
            std::abort();
    }
    // Unprefixed, so any status is acceptable.
    common::parseHandOver(text);
    return 0;
}
