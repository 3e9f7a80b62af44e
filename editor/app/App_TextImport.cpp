// The import of a tab-separated text file as new card games of text cards:
// one pair per line, 16 lines per card game, each card game named through
// WinNomDossJeu, built under a hidden name with the text-card writer, and
// given its name once complete.

#include "app/App.h"

#include "app/EditorTexts.h"
#include "app/FileTypes.h"
#include "app/TextImport.h"
#include "app/WinNomDossJeu_Rules.h"
#include "window/CardFileWriter.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/FracTexte.h"
#include "ReadFile.h"
#include "TextCardAutoSize.h"
#include "TextCardWriter.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace bdxcreator {

namespace {

// The most lines a file may hold.
constexpr qsizetype kMaxImportedLines = 32768;

// A file's name less its extension; a name without a dot whole.
QString nameWithoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

void showOpenError(QWidget* parent)
{
    platform::beeper().beep();
    Fncts::MyDialogBox(Localisation::Txt_ErrOpeSurDossJeu(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                       parent);
}

} // namespace

QString App::ReplEspEoF(const QString& text)
{
    return bdxcreator::ReplEspEoF(text);
}

void App::ImpFichText()
{
    if (m_windowHost && !m_windowHost->VrifCartesSauvees())
        return;
    QWidget* const parent = dialogParent();
    const ShownTextCard card = shownTextCard ? shownTextCard() : ShownTextCard();
    const auto currentGame = [this] { return m_windowHost ? m_windowHost->NomJeuCour() : QString(); };

    qint32 finINbre = -3; // index of the last line of the next card game, or an end state
    QString question = Fncts::FracTexte(Localisation::Txt_ImpFichText1(), 1) + osKeyName()
        + Fncts::FracTexte(Localisation::Txt_ImpFichText1(), 2);
    QStringList remaining;
    qint32 counter = 0;
    FittingKeys flags;
    common::TextCardHeader shared;
    bool sharedHeader = false;
    QString baseName;

    do {
        const qint16 answer = Fncts::MyDialogBox(question, QString(), Localisation::RdButt_NotOrdoned(),
                                                 Localisation::RdButt_Ordoned(), Localisation::Btn_Annuler(), 0, parent);
        if (finINbre == -3)
            flags = heldFittingKeys(card.shown, card.title);
        if (answer == 3) {
            if (finINbre >= 0)
                finINbre = -1;
            continue;
        }
        const bool ordered = answer != 1;
        const QString suffix1 = ordered ? QStringLiteral("-A") : QStringLiteral("-1");
        const QString suffix2 = ordered ? QStringLiteral("-B") : QStringLiteral("-2");

        if (finINbre == -3) {
            const QFileInfo chosen = Fncts::MyDialogLoad(DossFichImpTxt, Localisation::Txt_SelectFichier(),
                                                         FileTypes::QueText().dialogFilter(), parent);
            if (chosen.filePath().isEmpty())
                continue;
            const std::optional<QByteArray> content =
                common::readRegularFile(chosen.filePath(), common::kMaxTextCardBytes);
            QStringList lines;
            if (content)
                lines = importedLines(*content);
            // The game numbers are two-digit, 16-bit counts: more lines than
            // those can number are refused as an unreadable file.
            if (!content || lines.size() > kMaxImportedLines) {
                showOpenError(parent);
                continue;
            }
            DossFichImpTxt = QFileInfo(chosen.absolutePath());
            baseName = nameWithoutExtension(chosen.fileName());
            sharedHeader = card.shown && card.pairRow;
            shared = card.header();
            remaining = std::move(lines);
            counter = remaining.size() > 16 ? 1 : 0;
            finINbre = std::min<qint32>(qint32(remaining.size()) - 1, 15);
        }

        if (finINbre > -3) {
            const QString before = currentGame();
            ThrPt1 = QStringLiteral("+\t") + importedGameName(baseName, qint16(counter));
            // The dialog checks the name; the card game is built here.
            ShowWinNomDossJeu(NamingUse::NameOnly);
            const QString game = currentGame();
            if (game == before) {
                if (finINbre >= 0)
                    finINbre = -1;
                continue;
            }
            // Built whole under a hidden name, then given its name: a kill
            // leaves no card game of that name half-written.
            std::optional<common::FolderBuild> build(std::in_place, DossJeux.absoluteFilePath(), game);
            const QString cards =
                build->isValid() ? QDir(build->path()).filePath(QString(common::kCartesFolderName)) : QString();
            // A card game that is not made is dropped whole (its work removed
            // before any message), and the import ends as a cancel does.
            const auto dropGame = [&] {
                build.reset();
                if (gameFolderHooks.setNomJeuCour)
                    gameFolderHooks.setNomJeuCour(before);
                finINbre = -1;
            };
            if (cards.isEmpty() || !QDir().mkdir(cards)) {
                dropGame();
                showOpenError(parent);
                break;
            }
            ++counter;
            const SaveDialogContext context { game, parent };
            // False when the card could not be written (SauvTxt has said so).
            const auto writeCard = [&](const QString& text, const QString& pairName, const QString& suffix) {
                common::TextCardHeader header = shared;
                bool withHeader = sharedHeader;
                if (flags.autoSize) {
                    header.size = common::autoTextSize(text, flags.fillHeight, flags.title, flags.widestWord);
                    withHeader = card.pairRow;
                }
                return !SauvTxt(common::textCardFileText(text, header, withHeader, true),
                                CardTarget { cards, pairName, suffix }, QStringLiteral("Text"), context, {},
                                gameFolderHooks.swapOps)
                            .isEmpty();
            };
            bool written = true;
            for (qint32 i = 0; written && i <= finINbre && !remaining.isEmpty(); ++i) {
                QString line = remaining.takeFirst();
                if (flags.oneWordPerLine)
                    line = bdxcreator::ReplEspEoF(line);
                const auto [text1, text2] = importedCells(line);
                const QString pairName = Localisation::Txt_Paire() + QString::number(i + 1).rightJustified(2, u'0');
                written = writeCard(text1, pairName, suffix1) && writeCard(text2, pairName, suffix2);
            }
            // A card that could not be written (a full or read-only disk):
            // the rest would fail alike, one message each. Those made
            // before stay.
            if (!written) {
                dropGame();
                break;
            }
            const common::FolderBuild::Placed placed = build->place();
            if (placed != common::FolderBuild::Placed::Done) {
                dropGame();
                // Taken since the dialog checked it (another editor, the
                // user's file manager): the naming dialog's refusal.
                if (placed == common::FolderBuild::Placed::NameTaken)
                    showNameTaken(game);
                else
                    showOpenError(parent);
                break;
            }
            const qint32 count = qint32(remaining.size());
            question = Fncts::FracTexte(Localisation::Txt_ImpFichText2(), 1) + QString::number(count)
                + Fncts::FracTexte(Localisation::Txt_ImpFichText2(), 2);
            finINbre = std::min<qint32>(count - 1, 15);
        }
    } while (finINbre >= 0);

    if (finINbre == -1) {
        const QString current = currentGame();
        if (gameFolderHooks.setNomJeuCour)
            gameFolderHooks.setNomJeuCour(QStringLiteral("\\") + current);
        if (gameFolderHooks.FairePopJeux)
            gameFolderHooks.FairePopJeux(true);
    } else if (finINbre != -2 && finINbre != -3) {
        platform::dialogs().plainMessage(QStringLiteral("Please contact the authors.\nImpFichText : Fin_iNbre = %1 and "
                                                        "should be -1, -2 or -3 !")
                                             .arg(finINbre),
                                         parent);
    }
}

} // namespace bdxcreator
