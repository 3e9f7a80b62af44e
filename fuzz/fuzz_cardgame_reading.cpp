// Feeds arbitrary listings to the editor's reading of a card-game folder: the
// bytes, read as UTF-8 text, give one entry per line, its first character
// giving the entry's flags; the first line gives the request's flags and the
// row to select. The reading must always give one entry per row in every
// array, at least the 19 rows of 16 pairs, and a selected row among them.
#include "window/CardGameReading.h"
#include "window/GamesList.h"

#include <cstdint>
#include <cstdlib>

namespace {

bdxcreator::ListedItem itemOf(const QString& line)
{
    bdxcreator::ListedItem item;
    const ushort flags = line.isEmpty() ? 0 : line.at(0).unicode();
    item.name = line.mid(1);
    item.link = flags & 1;
    item.usableLink = flags & 2;
    item.folder = flags & 4;
    item.hidden = flags & 8;
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');
    const ushort flags = lines.first().isEmpty() ? 0 : lines.first().at(0).unicode();

    bdxcreator::CardGameListing listing;
    listing.gameFolder = flags & 1;
    listing.cardFolder = flags & 2;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        bdxcreator::ListedItem item = itemOf(lines.at(i));
        if (item.name.startsWith(u'>')) {
            item.name.remove(0, 1);
            listing.fixedItems.push_back(item);
        } else {
            listing.cardItems.push_back(item);
        }
    }

    bdxcreator::ReadingRequest request;
    request.gameName = QStringLiteral("Jeu+");
    request.rootUsable = flags & 4;
    request.alerts = flags & 8;
    request.liveEvents = flags & 16;
    request.rowToSelect = lines.first().mid(1);
    int alerts = 0;
    const auto answer = [&alerts, flags](const QString&) { return (++alerts % 7 == 0 && (flags & 32)) ? 2 : 1; };
    const bdxcreator::CardGameReading reading = bdxcreator::readCardGame(listing, request, answer);

    const qsizetype rows = reading.rows.size();
    if (rows < 19 || reading.PopC1ext.size() != rows || reading.PopC2ext.size() != rows
        || reading.PopOrdo.size() != rows)
        std::abort();
    if (reading.selectedRow < 0 || reading.selectedRow >= rows)
        std::abort();
    if (rows != qMax<qsizetype>(19, 3 + reading.pairCount))
        std::abort();
    for (qsizetype row = 3; row < 3 + reading.pairCount; ++row) {
        if (reading.PopC1ext.at(row).isEmpty() && reading.PopC2ext.at(row).isEmpty())
            std::abort(); // a pair row has at least one file
        if (reading.rows.at(row).startsWith(u'\\'))
            std::abort(); // only blank pair rows begin with "\"
    }

    std::vector<bdxcreator::ListedItem> entries = listing.cardItems;
    const bdxcreator::GamesList games = bdxcreator::buildGamesList(flags & 4, entries, request.rowToSelect);
    if (games.rows.size() < 8 || games.selectedRow < 0 || games.selectedRow >= games.rows.size() - 7)
        std::abort();
    return 0;
}
