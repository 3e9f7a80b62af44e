/*
 * Supplies the default letter of each of the 32 board cells and checks lists of letters that come
 * from elsewhere. A language code selects a table in TableCharTouches, which reports an unknown
 * code through a flag; InitCharTouches turns that flag into a message for the user.
 * VerifCharTouche and JoindreCharTouches agree on one text form, single blanks between letters, so
 * a joined list of valid letters can be checked and split again.
 */
#include "KeyboardLetters.h"

#include "Localisation.h"
#include "platform/DialogService.h"

namespace brindlex {

namespace {

QStringList tableAnglaise()
{
    return {
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
        QStringLiteral("Q"), QStringLiteral("W"), QStringLiteral("E"), QStringLiteral("R"),
        QStringLiteral("T"), QStringLiteral("Y"), QStringLiteral("U"), QStringLiteral("I"),
        QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("F"),
        QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("J"), QStringLiteral("K"),
        QStringLiteral("Z"), QStringLiteral("X"), QStringLiteral("C"), QStringLiteral("V"),
        QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral(","),
    };
}

// Position n is the same cell as position n of the English table. The 32 entries must stay
// different from each other, also without regard to case, or the list would fail VerifCharTouche
// once it is stored and read back.
QStringList tableFrancaise()
{
    return {
        QStringLiteral("&"), QStringLiteral("é"), QStringLiteral("\""), QStringLiteral("'"),
        QStringLiteral("("), QStringLiteral("§"), QStringLiteral("è"), QStringLiteral("!"),
        QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("E"), QStringLiteral("R"),
        QStringLiteral("T"), QStringLiteral("Y"), QStringLiteral("U"), QStringLiteral("I"),
        QStringLiteral("Q"), QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("F"),
        QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("J"), QStringLiteral("K"),
        QStringLiteral("W"), QStringLiteral("X"), QStringLiteral("C"), QStringLiteral("V"),
        QStringLiteral("B"), QStringLiteral("N"), QStringLiteral(","), QStringLiteral(";"),
    };
}

// One character, not one UTF-16 unit: a letter outside the basic plane counts once.
bool estUnCaractere(const QString& champ)
{
    return champ.size() == 1 || (champ.size() == 2 && champ.at(0).isHighSurrogate()
                                 && champ.at(1).isLowSurrogate());
}

// Internal error: the text table names a language that has no table of letters.
void signalerLangueInconnue(const QString& langue)
{
    platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors.\nPrefsCharger, LangNbreLettr = '")
                                         + langue + QLatin1Char('\''),
                                     nullptr);
}

} // namespace

QStringList TableCharTouches(const QString& langue, bool* codeInconnu)
{
    // Cleared first, so the caller need not initialise its flag. With a null pointer an unknown
    // code gives the English table silently.
    if (codeInconnu)
        *codeInconnu = false;
    if (langue == QLatin1String("fr"))
        return tableFrancaise();
    QStringList table = tableAnglaise();
    // German differs from English by one swap: entry 13 (Y) becomes Z and entry 24 (Z) becomes Y.
    if (langue == QLatin1String("de")) {
        table[13] = QStringLiteral("Z");
        table[24] = QStringLiteral("Y");
    } else if (langue != QLatin1String("en") && codeInconnu) {
        *codeInconnu = true;
    }
    return table;
}

QStringList InitCharTouches()
{
    return InitCharTouches(Localisation::A_LangLoc());
}

QStringList InitCharTouches(const QString& langue)
{
    bool inconnu = false;
    QStringList table = TableCharTouches(langue, &inconnu);
    if (inconnu)
        signalerLangueInconnue(langue);
    return table;
}

bool VerifCharTouche(const QString& keys)
{
    // Empty parts are kept on purpose: a doubled, leading or trailing blank yields an empty field,
    // so the list is refused instead of being quietly repaired.
    const QStringList champs = keys.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (champs.size() != kNbCellules)
        return false;
    for (int i = 0; i < champs.size(); ++i) {
        if (!estUnCaractere(champs.at(i)))
            return false;
        // Each field is compared with those before it, which covers every pair once; "a" and "A"
        // count as equal.
        for (int j = 0; j < i; ++j) {
            if (champs.at(i).compare(champs.at(j), Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return true;
}

QString JoindreCharTouches(const QStringList& touches)
{
    return touches.join(QLatin1Char(' '));
}

} // namespace brindlex
