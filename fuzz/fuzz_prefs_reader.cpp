// Feeds arbitrary bytes to the game's preferences reader, then writes the
// values back and reads that text again: the reader must never crash, and
// what it keeps must survive round trips through the writer.

#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The store as the start-up leaves it before the file is read.
brindlex::PrefsJeu prefsDeDepart()
{
    brindlex::PrefsJeu prefs;
    prefs.DateDuJour = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    prefs.CharTouches = brindlex::TableCharTouches(QStringLiteral("fr"));
    prefs.remettreDefauts();
    return prefs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brindlex::PrefsJeu prefs = prefsDeDepart();

    const QByteArray contenu(reinterpret_cast<const char*>(data), qsizetype(size));
    brindlex::AppliquerTextePrefs(contenu, prefs, QStringLiteral("/tmp"));

    // Every value read is within its range.
    if (prefs.VolSon < 0 || prefs.VolSon > 100 || prefs.DefTailleTextCartes < 9 || prefs.DefTailleTextCartes > 19
        || prefs.NbPasAnimDistrib < 3 || prefs.NbPasAnimCartes < 3 || prefs.PausePairTrouv < 1
        || prefs.PausePairNonTv < 1 || prefs.ModeDistrib.isEmpty() || prefs.PosTasCartes.isEmpty()
        || prefs.CharTouches.size() != 32)
        std::abort();

    // The writer's text has exactly 38 lines. An empty support folder reads
    // back as the program's folder, so the writer's text is stable from the
    // second generation on.
    const QString texte = brindlex::TextePrefs(prefs, QStringLiteral("/tmp"));
    if (texte.count(QLatin1Char('\n')) != 38)
        std::abort();
    brindlex::PrefsJeu relu = prefsDeDepart();
    brindlex::AppliquerTextePrefs(texte.toUtf8(), relu, QStringLiteral("/tmp"));
    const QString texte2 = brindlex::TextePrefs(relu, QStringLiteral("/tmp"));
    brindlex::PrefsJeu relu2 = prefsDeDepart();
    brindlex::AppliquerTextePrefs(texte2.toUtf8(), relu2, QStringLiteral("/tmp"));
    if (brindlex::TextePrefs(relu2, QStringLiteral("/tmp")) != texte2)
        std::abort();
    return 0;
}
