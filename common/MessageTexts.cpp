/*
 * Builds the messages, titles and dialog texts shown to the player from entries of the
 * Localisation table and run-time values such as names, counts and times. An entry with gaps goes
 * through fillMarks, finished messages that share a box go through joinBlankLine, and the main
 * window's titles start with titlePrefix. placeMessage also pairs its text with the name of the
 * sound for the same place.
 */
#include "MessageTexts.h"

#include "Fncts/FracTexte.h"
#include "Fncts/Placement.h"
#include "Fncts/Small.h"
#include "Localisation.h"
#include "TimeText.h"

namespace common {

namespace {

// Line end of this platform in messages and labels.
constexpr QChar lineEnd = u'\n';

QString titlePrefix()
{
    return programName() + QStringLiteral("  - ");
}

} // namespace

QString programName()
{
    return QStringLiteral("Brindlex");
}

QString fillMarks(const QString& text, const QStringList& values)
{
    // Pieces count from 1, and one more piece than values is taken: two values give piece 1, value
    // 0, piece 2, value 1, piece 3. Only text is cut into pieces, so a mark that happens to stand
    // in a value, such as a game name, is kept as it is.
    QString result = Fncts::FracTexte(text, 1);
    for (qsizetype i = 0; i < values.size(); ++i)
        result += values.at(i) + Fncts::FracTexte(text, static_cast<qint16>(i + 2));
    return result;
}

QString joinBlankLine(const QStringList& messages)
{
    // The separator stands only between messages: a single message comes back unchanged and an
    // empty list gives an empty text.
    return messages.join(lineEnd + QStringLiteral(" ") + lineEnd);
}

QString msgScreenTooSmall()
{
    return joinBlankLine({Localisation::Txt_ResolMini(), Localisation::Txt_ApplicVaQuitter()});
}

QString msgGamesFolderMissing()
{
    return joinBlankLine({Localisation::Txt_PasSuppDossJeux(), Localisation::Txt_DesAntiVirus(),
                          Localisation::Txt_ApplicVaQuitter()});
}

QString msgDefaultGameMissing(const QString& defaultName)
{
    // The gap is filled before joining, so the number of values has to match this entry alone, not
    // the whole box.
    return joinBlankLine({fillMarks(Localisation::Txt_PasSuppJeuDefaut(), {defaultName}),
                          Localisation::Txt_DesAntiVirus(), Localisation::Txt_ApplicVaQuitter()});
}

QString msgDefaultGameUnreadableAtStart(const QString& defaultName)
{
    return joinBlankLine({fillMarks(Localisation::Txt_PasSuppJeuDefaut(), {defaultName}),
                          Localisation::Txt_ApplicVaQuitter()});
}

QString msgStartGameUnreadable(const QString& gameName)
{
    return joinBlankLine({fillMarks(Localisation::Txt_ErrChargement(), {gameName}),
                          Localisation::Txt_ApplicRechargJeuBase()});
}

QString msgPrefsGameMissing(const QString& gameName)
{
    return joinBlankLine({fillMarks(Localisation::Txt_DossNotFound(), {gameName}),
                          Localisation::Txt_ApplicRechargJeuBase()});
}

QString msgLoadFailed(const QString& gameName)
{
    return fillMarks(Localisation::Txt_ErrChargement(), {gameName});
}

QString msgDefaultGameLoadFailed(const QString& gameName, const QString& defaultName)
{
    return joinBlankLine({fillMarks(Localisation::Txt_ErrChargement(), {gameName}),
                          fillMarks(Localisation::Txt_PasSuppJeuDefaut(), {defaultName})});
}

QString msgReplacementFailed()
{
    return joinBlankLine({Localisation::Txt_ErrImportJeu(), Localisation::Txt_Rempl_Imposs()});
}

QString msgHelpNotAvailable(const QString& program, const QString& aboutItem)
{
    // The values go in by position, so the entry's wording has to keep its gaps in this order.
    return fillMarks(Localisation::Txt_AideNonDispo(), {program, aboutItem, Fncts::TypeCompil()});
}

QString mainTitleLoading(const QString& gameName)
{
    return titlePrefix() + Localisation::Txt_JeuDeCarte() + gameName + u' '
        + Localisation::Txt_Attente();
}

QString mainTitleReady(const QString& gameName, bool ordered)
{
    // Unlike in mainTitleLoading, no blank is added after the name, so any space before the ending
    // has to come from the table entry.
    return titlePrefix() + Localisation::Txt_JeuDeCarte() + gameName
        + (ordered ? Localisation::Txt_Ordoned() : Localisation::Txt_NotOrdoned());
}

QString mainTitleChoosing()
{
    return titlePrefix() + Localisation::Txt_Attente();
}

QString aboutGameMenuText(const QString& gameName)
{
    return fillMarks(Localisation::Menu_AppleApropos2(), {Fncts::MenuLabEt(gameName, true)});
}

QString statusFilesAccepted(const QString& gameName, int folderItems, int recognisedCards,
                            int dealtCards)
{
    return Localisation::Txt_JeuDeCarte() + gameName + lineEnd
        + fillMarks(Localisation::Txt_FichReconnus(),
                    {QString::number(folderItems), QString::number(recognisedCards),
                     QString::number(dealtCards)});
}

QString statusLoadFailed(const QString& gameName)
{
    return gameName + lineEnd + Localisation::Txt_ErrorOnLoad();
}

QString endOfGameTitle(int nbCartes, double seconds)
{
    return fillMarks(Localisation::Txt_ClassTps(), {QString::number(nbCartes)})
        + timeText(seconds);
}

PlaceMessage placeMessage(bool triche, int rang)
{
    // Tested before rang, so a turned card wins even over slot 0.
    if (triche)
        return {QStringLiteral("Buzzer"), Localisation::Txt_ClassTriche()};

    // Slots count from 0 and places from 1: slot 4 is shown as place 5.
    const QString place = QString::number(rang + 1);
    switch (rang) {
    case 0:
        return {QStringLiteral("Hourra"), Localisation::Txt_Class01er()};
    case 1:
        return {QStringLiteral("Applause"), Localisation::Txt_Class02e()};
    case 2:
        return {QStringLiteral("Applause"), Localisation::Txt_Class03e()};
    case 3:
    case 4:
        return {QStringLiteral("Applause"), fillMarks(Localisation::Txt_Class04e_05e(), {place})};
    // The last slot, place 20, has its own sound and text, so the ranges below stop at 18.
    case 19:
        return {QStringLiteral("Aaah_de_justesse"),
                fillMarks(Localisation::Txt_Class11e_20e(), {place})};
    default:
        break;
    }
    if (rang >= 5 && rang <= 9)
        return {QStringLiteral("Bravo"), fillMarks(Localisation::Txt_Class06e_10e(), {place})};
    // Places 11 to 19 keep the text of places 6 to 10, with their own sound.
    if (rang >= 10 && rang <= 18)
        return {QStringLiteral("Bravo2"), fillMarks(Localisation::Txt_Class06e_10e(), {place})};
    // Reached by -1 and by any other value outside 0 to 19, which thus reads as not placed.
    return {QStringLiteral("Aaah_decuC"), Localisation::Txt_ClassPas()};
}

} // namespace common
