// Feeds arbitrary card-game folders to the game's validation of a folder
// before a load: the bytes, read as UTF-8 text, give one item per line, laid
// out in a scratch folder; the first line gives the request's flags. Then
// the same names, as a listing of recognised card files, go straight to the
// pairing with a draw taken from the bytes. Neither may crash, the pairing
// must give partners or a message, and a folder that validates has 32 cards
// in 16 pairs.
//
// Item lines, by their first character:
//   c name           an empty file in "Cartes"
//   d name           a folder in "Cartes"
//   l name>target    a link in "Cartes" to target (a name in "Cartes", or
//                    "../" and a name in the card game's folder)
//   t name           an empty file in the card game's folder
//   n name           a folder in the card game's folder
//   p name:bytes     a file in the card game's folder holding bytes (a "Dos"
//                    or "Fond" picture)

#include "board/CardGameFolder.h"

#include "CardGameFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// A name that is one entry of a folder.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0))
        && name.toUtf8().size() < 200;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void layOut(const QDir& game, const QStringList& lines)
{
    const QDir cartes(game.filePath(QStringLiteral("Cartes")));
    int made = 0;
    for (qsizetype i = 1; i < lines.size() && made < 80; ++i) {
        const QString& line = lines.at(i);
        if (line.size() < 2)
            continue;
        const QChar kind = line.at(0);
        QString name = line.mid(1);
        if (kind == u'l') {
            const qsizetype arrow = name.indexOf(u'>');
            if (arrow < 0)
                continue;
            QString target = name.mid(arrow + 1);
            name.truncate(arrow);
            const bool up = target.startsWith(QLatin1String("../"));
            if (!plainName(name) || !plainName(up ? target.mid(3) : target))
                continue;
            QFile::link(target, cartes.filePath(name));
        } else if (kind == u'p') {
            const qsizetype colon = name.indexOf(u':');
            if (colon < 0 || !plainName(name.left(colon)))
                continue;
            writeFile(game.filePath(name.left(colon)), name.mid(colon + 1).toUtf8());
        } else if (!plainName(name)) {
            continue;
        } else if (kind == u'c') {
            writeFile(cartes.filePath(name), QByteArray());
        } else if (kind == u'd') {
            cartes.mkdir(name);
        } else if (kind == u't') {
            writeFile(game.filePath(name), QByteArray());
        } else if (kind == u'n') {
            game.mkdir(name);
        }
        ++made;
    }
}

// A draw that takes its numbers from the bytes, in turn, whatever the range
// asked: the pairing must hold its own bounds.
brindlex::RandomDraw drawFrom(const QByteArray& bytes)
{
    auto next = std::make_shared<qsizetype>(0);
    return [bytes, next](int low, int high) {
        if (bytes.isEmpty())
            return low;
        const int value = static_cast<signed char>(bytes.at(*next % bytes.size()));
        ++*next;
        return (value % 5 == 0) ? value * 1000 : low + value; // now and then far out of range
    };
}

void checkPairing(const std::vector<brindlex::CardFile>& cards, const brindlex::Pairing& pairing)
{
    if (!pairing.ok())
        return;
    if (pairing.pairs.size() != cards.size())
        std::abort();
    for (std::size_t i = 0; i + 1 < pairing.pairs.size(); i += 2) {
        const brindlex::CardFile& a = pairing.pairs[i];
        const brindlex::CardFile& b = pairing.pairs[i + 1];
        if (!common::sameName(a.pairName, b.pairName) || !common::suffixesFormPair(a.suffix, b.suffix))
            std::abort();
    }
    // Every card is used once.
    std::vector<QString> in, out;
    for (const brindlex::CardFile& c : cards)
        in.push_back(c.name);
    for (const brindlex::CardFile& c : pairing.pairs)
        out.push_back(c.name);
    std::sort(in.begin(), in.end());
    std::sort(out.begin(), out.end());
    if (in != out)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir scratch;
    if (!scratch.isValid())
        std::abort();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(u'\n');
    const ushort flags = lines.first().isEmpty() ? 0 : lines.first().at(0).unicode();

    // The folder, laid out afresh.
    QDir game(scratch.filePath(QStringLiteral("Jeu")));
    game.removeRecursively();
    QDir(scratch.path()).mkpath(QStringLiteral("Jeu/Cartes"));
    layOut(game, lines);

    const qint16 notes = brindlex::detectPairNotes(game.path());
    if (notes != -1 && notes != 0 && (notes < 9 || notes > 19))
        std::abort();

    int asked = 0;
    brindlex::ValidationCallbacks callbacks;
    callbacks.listing.progress = [](int percent) {
        if (percent < 0 || percent > 100)
            std::abort();
    };
    callbacks.listing.ask = [&asked, flags](const QString& message) {
        if (message.isEmpty())
            std::abort();
        return (flags & 2) && ++asked == 3 ? 2 : 1;
    };
    const brindlex::CardGameFolderResult result =
        brindlex::validateCardGameFolder(game.path(), flags & 1, callbacks, drawFrom(bytes));
    if (result.TaillTextPaire != notes)
        std::abort();
    if (result.listing.recognised.size() > 32
        || result.listing.recognisedCount < int(result.listing.recognised.size()))
        std::abort();
    if (result.ok) {
        if (result.pairList.size() != 32 || !result.failureMessage.isEmpty() || result.cancelled)
            std::abort();
        checkPairing(result.listing.recognised, {result.pairList, QString()});
    }

    // The pairing alone, over the names as recognised card files.
    std::vector<brindlex::CardFile> cards;
    for (qsizetype i = 1; i < lines.size() && cards.size() < 40; ++i) {
        const QString name = lines.at(i).mid(1);
        const auto split = common::splitCardFileName(name);
        if (!split)
            continue;
        cards.push_back({name, name, split->baseName, split->pairName, split->suffix, common::CardKind::Picture});
    }
    checkPairing(cards, brindlex::pairCards(cards, drawFrom(bytes)));
    return 0;
}
