#include "Localisation.h"

namespace Localisation {

// The texts are compiled in as UTF-16 literals: no lookup, no allocation.
#define BDX_LOC_DEFINE(name, text) \
    QString name() { return QStringLiteral(text); }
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
