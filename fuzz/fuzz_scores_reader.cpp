// Feeds arbitrary bytes to the scores-file reader: it must never crash, a
// refused file must leave every slot empty, and a table it accepts must come
// back the same through the writer's text, unless a field holds a line end,
// which the one-line-per-slot format cannot carry.

#include "windows/ScoresFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool porteFinDeLigne(const brindlex::ScoresTable& table)
{
    for (int i = 0; i < brindlex::ScoresTable::NbSlots; ++i) {
        for (const QString* champ : { &table.MNom[i], &table.MChrono[i], &table.MScore[i] }) {
            if (champ->contains(QLatin1Char('\r')) || champ->contains(QLatin1Char('\n')))
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace brindlex;
    const QByteArray contenu(reinterpret_cast<const char*>(data), qsizetype(size));
    ScoresTable table;
    table.MNom[3] = QStringLiteral("before");
    const ScoresFile::ReadResult resultat = ScoresFile::Parse(contenu, table);
    if (resultat != ScoresFile::ReadResult::Ok) {
        if (!(table == ScoresTable()))
            std::abort();
        return 0;
    }
    if (porteFinDeLigne(table))
        return 0;
    ScoresTable relue;
    if (ScoresFile::Parse(ScoresFile::Text(table), relue) != ScoresFile::ReadResult::Ok || !(relue == table))
        std::abort();
    return 0;
}
