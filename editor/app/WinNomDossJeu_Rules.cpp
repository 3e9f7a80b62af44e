#include "app/WinNomDossJeu_Rules.h"

#include "app/EditorTexts.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "Fncts/Remove.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QDir>

namespace bdxcreator {

namespace {

// The names of the games root that the games list may show (hidden ones
// left out), sorted.
QStringList listedGameNames(const QString& root)
{
    QStringList names = common::plainListFolder(root).value_or(QStringList());
    names.removeIf([](const QString& name) { return common::isHiddenName(name); });
    names.sort();
    return names;
}

bool isRemovedCharacter(char32_t c)
{
    return c == U'\\' || c == U'/' || QChar::category(c) == QChar::Other_Control;
}

// "\n \n" and the text with the name between its two pieces.
QString reason(const QString& text, const QString& name)
{
    return QStringLiteral("\n \n") + common::fillMarks(text, {name});
}

void failed(const QString& reasonText)
{
    platform::beeper().beep();
    Fncts::MyDialogBox(Localisation::Txt_ErrOpeSurDossJeu() + reasonText, QString(), Localisation::Btn_Ok(), QString(),
                       QString(), 1, nullptr);
}

bool makeFolder(const QString& path)
{
    return QDir().mkdir(path);
}

} // namespace

QString VerifTexte(const QString& text, qint16 maximum)
{
    QString cleaned;
    cleaned.reserve(text.size());
    qint16 count = 0;
    for (const char32_t c : text.toUcs4()) {
        if (isRemovedCharacter(c))
            continue;
        if (count >= maximum)
            break;
        cleaned += QString::fromUcs4(&c, 1);
        ++count;
    }
    return cleaned;
}

NamingRequest readNamingRequest(const QString& request)
{
    NamingRequest read;
    const QString contact = QStringLiteral("Please contact the authors.\n");
    if (request.mid(1, 1) != QLatin1String("\t"))
        read.internalMessages << contact + QStringLiteral("WinNomDossJeu : Second character of App.ThrPt1 should be a Tab.");
    read.proposal = request.mid(2);
    if (read.proposal.isEmpty())
        read.internalMessages << contact + QStringLiteral("WinNomDossJeu : App.ThrPt1 should contains more than 2 characters.");
    read.mode = request.left(1);
    if (okButtonCaption(read.mode).isEmpty())
        read.internalMessages << contact + QStringLiteral("WinNomDossJeu : App.ThrPt1 = '") + read.mode + u'\'';
    return read;
}

QString okButtonCaption(const QString& mode)
{
    if (mode == u"+")
        return Localisation::Btn_NouvJeuC();
    if (mode == u"d")
        return Localisation::Btn_DupliqJeuC();
    if (mode == u"r")
        return Localisation::Btn_RenomJeuC();
    return {};
}

bool PushButtonOk_Action(NamingOk& press)
{
    const FolderWorkRunner run = press.runWork ? press.runWork
                                               : FolderWorkRunner([](const std::function<bool()>& work) { return work(); });

    // 1. The field keeps to the naming rule; a difference is an internal fault.
    const QString cleaned = VerifTexte(press.fieldText, kNomDossJeuMax);
    if (cleaned != press.fieldText) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, WinNomDossJeu BtnOk\n"
                                                        "Those values should be equals\n'")
                                             + press.fieldText + QStringLiteral("'\n'") + cleaned + u'\'',
                                         nullptr);
        press.fieldText = cleaned;
    }
    const QString typed = press.fieldText;
    const QString mode = press.mode;

    // 2. A name and a usable games root with a parent folder.
    const QString rootPath = press.gamesRoot.filePath().isEmpty()
        ? QString()
        : QDir::cleanPath(press.gamesRoot.absoluteFilePath());
    bool ok = !typed.isEmpty() && Fncts::PasNil_Existe_Alias(press.gamesRoot, true) && rootPath != u"/";
    QString why;

    // 3. The current game, in every mode but "+".
    QString currentPath;
    if (ok && mode != u"+") {
        currentPath = common::checkedChildPath(rootPath, press.currentName);
        ok = !currentPath.isEmpty();
        if (ok && common::isReservedBesideRoot(rootPath, press.currentName)) {
            why = reason(Localisation::Txt_NomJeuReserv(), press.currentName);
            ok = false;
        }
    }
    // 4. Names of the items beside the games root, and "." and "..".
    if (ok && (typed == u"." || typed == u".." || common::isReservedBesideRoot(rootPath, typed))) {
        why = reason(Localisation::Txt_NomJeuReserv(), typed);
        ok = false;
    }
    // A hidden name would not be listed; a name the game's references cannot
    // hold would not be playable.
    QString newItem;
    if (ok) {
        newItem = common::checkedChildPath(rootPath, typed);
        ok = !newItem.isEmpty() && !common::isHiddenName(typed) && common::isStorableInReference(typed);
    }
    // 5. A name already taken in the games root, whatever the entry. What a
    // killed copy left there is undone first (off the main thread), so that
    // a card game it had moved aside is back under its name and counts: a
    // new, renamed or duplicated card game (or the text import's) never
    // takes the name of one the user cannot see.
    if (ok) {
        run([&rootPath, &press] {
            const QStringList before = listedGameNames(rootPath);
            common::cleanLeftovers(rootPath, common::CleanScope::GamesFolder);
            press.gamesListChanged = listedGameNames(rootPath) != before;
            return true;
        });
    }
    if (ok && common::entryExists(newItem)) {
        why = reason(Localisation::Txt_JeuExistDeja(), typed);
        ok = false;
    }

    // 6. The operation; 7. each removes only what it made itself.
    if (ok) {
        if (mode == u"+" && press.use == NamingUse::NameOnly) {
            // The name is free: the caller makes the card game.
        } else if (mode == u"+") {
            const bool made = makeFolder(newItem);
            const QString cards = QDir(newItem).filePath(QString(common::kCartesFolderName));
            ok = made && makeFolder(cards) && QFileInfo(cards).isDir();
            if (!ok && made)
                Fncts::RemoveFileOrFolder(QFileInfo(newItem), false);
        } else if (mode == u"d") {
            const QString source = common::canonicalFolder(currentPath);
            common::SwapResult result = common::SwapResult::CopyFailed;
            if (!source.isEmpty()) {
                run([&] {
                    result = common::copyThenSwap(source, rootPath, typed, press.copyFile, false);
                    return true;
                });
            }
            ok = result == common::SwapResult::Done;
        } else if (mode == u"r") {
            ok = common::renameEntry(currentPath, newItem) && common::entryExists(newItem);
        } else {
            platform::dialogs().plainMessage(
                QStringLiteral("Please contact the authors.\nWinNomDossJeu Butt Ok : App.ThrPt1 = '") + mode + u'\'',
                nullptr);
            ok = false;
        }
    }

    // 8. The end.
    if (!ok)
        failed(why);
    return ok;
}

void showNameTaken(const QString& name)
{
    failed(reason(Localisation::Txt_JeuExistDeja(), name));
}

} // namespace bdxcreator
