#include "Localisation.h"

namespace Localisation {

namespace {

constexpr QChar storedMark = u'\u2021'; // "‡"

// Each entry is stored as the mark followed by its French text; the text
// shown is the stored one without its leading mark.
QString lookup(const QString& stored)
{
    return stored.startsWith(storedMark) ? stored.sliced(1) : stored;
}

} // namespace

#define BDX_LOC_DEFINE(name, text) \
    QString name() { return lookup(QStringLiteral("‡" text)); }
BDX_LOC_ALL_TEXTS(BDX_LOC_DEFINE)
#undef BDX_LOC_DEFINE

const std::vector<Entry>& allEntries()
{
#define BDX_LOC_ENTRY(name, text) Entry{#name, &name},
    static const std::vector<Entry> entries{BDX_LOC_ALL_TEXTS(BDX_LOC_ENTRY)};
#undef BDX_LOC_ENTRY
    return entries;
}

} // namespace Localisation
