/*
 * Builds pictures, sounds and card files in memory, writes them to a fixed folder layout under an
 * output folder, and copies a few texts from a source folder. main makes both folder arguments
 * absolute and generate then works through the steps in turn. The exit status is 0 when every step
 * succeeded, 1 when one failed and 2 when the arguments are wrong.
 */
#include "ClassicCards.h"
#include "Output.h"
#include "Pictures.h"
#include "Sounds.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Lays every shipped picture and sound, the default card game, the event
// sounds and the read-me files under binDir. Returns false when any file
// could not be written.
bool generate(const QString& binDir, const QString& sourceDir)
{
    using namespace resgen;
    bool ok = true;
    // Each step runs as the argument, before check is entered, so a failure stops no later step;
    // once false, ok stays false.
    const auto check = [&ok](bool step) { ok = ok && step; };

    const QString res = binDir + QStringLiteral("/Brindlex Resources/");
    check(writeImage(res + QStringLiteral("CarteCadre.png"), cardFrame(), "png"));
    check(writeImage(res + QStringLiteral("CarteDos.png"), cardBack(), "png"));
    check(writeImage(res + QStringLiteral("CarteBlanche.png"), blankCard(), "png"));
    check(writeImage(res + QStringLiteral("CarteSon.png"), soundCard(), "png"));
    check(writeImage(res + QStringLiteral("CarteMasque.png"), cardShape(), "png"));
    check(writeImage(res + QStringLiteral("BdxFondDef.jpg"), defaultBackground(), "jpg", 92));
    for (int size : {128, 48}) {
        const QString base = res + QStringLiteral("IconApp_%1").arg(size);
        check(writeImage(base + QStringLiteral(".png"), appIcon(size, 1), "png"));
        check(writeImage(base + QStringLiteral("@2x.png"), appIcon(size, 2), "png"));
        check(writeImage(base + QStringLiteral("@3x.png"), appIcon(size, 3), "png"));
    }
    for (const NamedSound& sound : programSounds())
        check(writeFile(res + sound.fileName, encodeWav(sound.signal)));

    const QString supp = binDir + QStringLiteral("/BrindlexSupp/");
    const QString classic = supp + QStringLiteral("DurazEdezi/Classic/");
    QStringList cardNames;
    for (const GeneratedFile& card : classicCards()) {
        // A card without bytes counts as a failed step, and the && then skips its write, so no
        // empty card file is made.
        check(!card.bytes.isEmpty() && writeFile(classic + QStringLiteral("Cartes/") + card.name, card.bytes));
        // The name is listed even when the write failed, so the list passed on below names the
        // full set of cards.
        cardNames << card.name;
    }
    check(removeOtherFiles(classic + QStringLiteral("Cartes"), cardNames));
    check(copyFile(sourceDir + QStringLiteral("/texts/Classic-Copyright.txt"), classic + QStringLiteral("Copyright.txt")));
    for (const NamedSound& sound : choiceSounds())
        check(writeFile(supp + QStringLiteral("Sons/") + sound.fileName, encodeWav(sound.signal)));

    const QString readMe = binDir + QStringLiteral("/ReadMe/");
    check(copyFile(sourceDir + QStringLiteral("/texts/Lisez-moi.html"), readMe + QStringLiteral("Lisez-moi !.html")));
    check(copyFile(sourceDir + QStringLiteral("/texts/Personnaliser.html"),
                   readMe + QStringLiteral("Personnaliser Brindlex.html")));
    return ok;
}

} // namespace

// Usage: bdx_resgen <output folder> <resources source folder>
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name comes first in the list, so two folders make three entries.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bdx_resgen <output folder> <resources source folder>\n");
        return 2;
    }
    const QString binDir = QDir(args.at(1)).absolutePath();
    const QString sourceDir = QDir(args.at(2)).absolutePath();
    return generate(binDir, sourceDir) ? 0 : 1;
}
