/*
 * Expands the header's lists into the accessors and a table of them.
 */
#include "EditorTexts.h"

namespace bdxcreator::Localisation {

#define BDXC_LOC_DEFINE_OWN(name, text) \
    QString name() { return QStringLiteral(text); }
// Each accessor returns its literal without allocating.
BDXC_LOC_OWN_TEXTS(BDXC_LOC_DEFINE_OWN)
#undef BDXC_LOC_DEFINE_OWN

#define BDXC_LOC_DEFINE_SHARED(name) \
    QString name() { return ::Localisation::name(); }
BDXC_LOC_SHARED_TEXTS(BDXC_LOC_DEFINE_SHARED)
#undef BDXC_LOC_DEFINE_SHARED

const std::vector<Entry>& allEntries()
{
// The dots swallow an own entry's text; shared entries have none.
#define BDXC_LOC_ENTRY(name, ...) Entry { #name, &name },
    // Built once, on first call; thread-safe static initialisation.
    static const std::vector<Entry> entries { BDXC_LOC_OWN_TEXTS(BDXC_LOC_ENTRY) BDXC_LOC_SHARED_TEXTS(BDXC_LOC_ENTRY) };
#undef BDXC_LOC_ENTRY
    return entries;
}

} // namespace bdxcreator::Localisation
