#include "app/GamesLibrary.h"

#include "app/FileTypes.h"
#include "app/PrefsStartup.h"
#include "board/DealPreparation.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Fncts/Remove.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/KeyService.h"
#include "platform/Launcher.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>

#include <array>
#include <filesystem>
#include <memory>
#include <system_error>

namespace brindlex {

namespace {


QString jeuxWord()
{
    return QLatin1String(kNomDossierJeux);
}

// An entry of that path, a link counting as itself.
bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void markCardCount(LibraryHost& host)
{
    for (int k = 0; k < int(kCardCounts.size()); ++k) {
        if (QAction* item = host.OptSmNbC(k))
            item->setChecked(kCardCounts[std::size_t(k)] == host.NbCartes());
    }
}

// The check mark on the item of the current game, none when it lies outside
// the games folder.
void markCurrentGame(LibraryHost& host)
{
    const QString current = common::RetNomJeuSon(host.PathJeuCourant(), false);
    for (QAction* item : gamesMenuItems(host)) {
        if (!item->isSeparator())
            item->setChecked(!current.isEmpty() && Fncts::MenuLabEt(item->text(), false) == current);
    }
}

void showFolderNotFound(const QString& name)
{
    platform::beeper().beep();
    Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_DossNotFound(), {name}), QString(),
                       Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
}

// "DurazEdezi" is gone: the program cannot go on.
void quitGamesFolderMissing(LibraryHost& host)
{
    platform::beeper().beep();
    Fncts::MyDialogBox(common::msgGamesFolderMissing(), QString(), Localisation::Btn_Quit(), QString(), QString(), 1,
                       nullptr);
    host.closeMainWindow();
}

bool gamesFolderExists(LibraryHost& host)
{
    return Fncts::PasNil_Existe_Alias(host.DossierJeux(), true);
}

// An executable regular file, one link followed.
bool isProgram(const QString& path)
{
    if (path.isEmpty() || !Fncts::PasNil_Existe_Alias(QFileInfo(path), true))
        return false;
    const QFileInfo target = Fncts::GetTargetItem_f(QFileInfo(path));
    return target.isFile() && target.isExecutable();
}

// The canonical path of a folder, links resolved; empty when it is gone.
QString canonical(const QFileInfo& folder)
{
    return QFileInfo(folder.absoluteFilePath()).canonicalFilePath();
}

bool sameOrNested(const QString& a, const QString& b)
{
    const auto inside = [](const QString& inner, const QString& outer) {
        return inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
    };
    return a == b || inside(a, b) || inside(b, a);
}

// A hidden name that holds nothing yet in folder.
QString freeHiddenPath(const QString& folder, const QString& tag)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(QStringLiteral(".%1-%2").arg(tag).arg(n));
        if (!entryExists(path))
            return path;
    }
}

bool renameEntry(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), error);
    return !error;
}

bool plainCopy(const QString& from, const QString& to)
{
    return QFile::copy(from, to);
}

// Runs work on a worker thread while the main thread keeps handling events,
// the menus held back; its result.
bool runOffMainThread(const std::function<bool()>& work)
{
    const bool savedDrapMenu = Fncts::DrapMenu;
    Fncts::DrapMenu = false;
    bool result = false;
    std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    Fncts::DrapMenu = savedDrapMenu;
    return result;
}

// The import's failure box; detail: nothing or the replacement's.
void importFailed(bool replacement)
{
    platform::beeper().beep();
    const QString message = replacement ? common::msgReplacementFailed() : Localisation::Txt_ErrImportJeu();
    Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr);
}

} // namespace

void ChargerJeuDuMenu(LibraryHost& host, qint64 index)
{
    QAction* chosen = gamesMenuItem(host.gamesMenu(), index);
    if (!chosen || !chosen->isEnabled() || chosen->isSeparator())
        return;
    const qint16 countBefore = host.NbCartes();
    const QString name = Fncts::MenuLabEt(chosen->text(), false);
    host.showWinChargJeuCarte(common::fillMarks(Localisation::Txt_VoulezVousNouvPartie(), {name}),
                              Localisation::Txt_VousPouvezEgal());
    if (!host.ReponseAlerte())
        return;
    for (QAction* item : gamesMenuItems(host)) {
        if (!item->isSeparator())
            item->setChecked(item == chosen);
    }
    if (!gamesFolderExists(host)) {
        quitGamesFolderMissing(host);
        return;
    }
    const QString child = common::checkedChildPath(host.DossierJeux().absoluteFilePath(), name);
    if (!child.isEmpty() && Fncts::PasNil_Existe_Alias(QFileInfo(child), true)) {
        host.DossJeuCourant() = QFileInfo(child);
        host.PathJeuCourant() = common::insideReference(jeuxWord(), name);
        host.DebChgtPlateau();
        return;
    }
    host.setNbCartes(countBefore);
    showFolderNotFound(name);
    markCardCount(host);
    markCurrentGame(host);
}

void ChargerAutreJeu(LibraryHost& host)
{
    const QFileInfo current = host.DossJeuCourant();
    QFileInfo start;
    if (!Fncts::IsNone(current)) {
        const QString parent = current.absolutePath();
        start = parent == current.absoluteFilePath() ? current : QFileInfo(parent);
    }
    const QFileInfo folder = Fncts::MyDialogFolder(start, Localisation::Txt_ChoisirUnDoss(), nullptr);
    if (Fncts::IsNone(folder))
        return;
    const QString name = folder.fileName();
    // Such a name could not be written as the current game's reference.
    const QString outside = common::outsideReference(folder.absoluteFilePath());
    if (outside.isEmpty()) {
        showFolderNotFound(name);
        return;
    }
    host.showWinChargJeuCarte(common::fillMarks(Localisation::Txt_VoulezVousNouvPartie(), {name}),
                              Localisation::Txt_VousPouvezDepl());
    if (!host.ReponseAlerte())
        return;
    if (!gamesFolderExists(host)) {
        quitGamesFolderMissing(host);
        return;
    }
    const QString chosenPath = QDir::cleanPath(folder.absoluteFilePath());
    const QDir games(host.DossierJeux().absoluteFilePath());
    host.PathJeuCourant().clear();
    for (QAction* item : gamesMenuItems(host)) {
        if (item->isSeparator())
            continue;
        const QString itemName = Fncts::MenuLabEt(item->text(), false);
        const bool same = QDir::cleanPath(games.filePath(itemName)) == chosenPath;
        item->setChecked(same);
        if (same)
            host.PathJeuCourant() = common::insideReference(jeuxWord(), itemName);
    }
    host.DossJeuCourant() = Fncts::MemeItem(folder);
    if (host.PathJeuCourant().isEmpty())
        host.PathJeuCourant() = outside;
    host.DebChgtPlateau();
}

void FichChoixGrp(LibraryHost& host)
{
    if (!ChoixGroupes(host)) {
        host.closeMainWindow();
        return;
    }
    host.setRang(-30);
    host.showLoadDialog();
    host.setRang(-1);
    if (host.ReponseAlerte())
        host.DebChgtPlateau();
}

bool isAcceptedSupportFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    if (QFileInfo::exists(dir.filePath(jeuxWord())) && QFileInfo::exists(dir.filePath(QLatin1String(kNomDossierSons))))
        return true;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::none_of(names.begin(), names.end(), [](const QString& n) { return !common::isSkippedItemName(n); });
}

bool isUsableSupportFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return QFileInfo(QDir(folder).filePath(jeuxWord())).isDir();
}

void ChoisirCollectionsOuSupport(LibraryHost& host)
{
    const Qt::KeyboardModifiers modifiers = platform::keys().modifiers();
    if (!modifiers.testFlag(Qt::AltModifier)) {
        FichChoixGrp(host);
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        host.DossierBdxSupp() = QFileInfo(QDir(host.programFolder()).filePath(QLatin1String(kNomDossierSupport)));
    } else {
        const QFileInfo chosen = Fncts::MyDialogFolder(host.DossierBdxSupp(), Localisation::Txt_SelectDossBdxSupp(),
                                                       nullptr);
        if (Fncts::IsNone(chosen))
            return;
        if (!isAcceptedSupportFolder(chosen.absoluteFilePath())) {
            platform::beeper().beep();
            return;
        }
        host.DossierBdxSupp() = Fncts::MemeItem(chosen);
    }
    Fncts::MyDialogBox(Localisation::Txt_ApplicVaQuitter(), QString(), Localisation::Btn_Quit(), QString(), QString(),
                       1, nullptr);
    host.closeMainWindow();
}

QString LirePathBdxCreator(LibraryHost& host, bool resolve)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const common::HandOver handOver = common::parseHandOver(clipboard ? clipboard->text() : QString());
    if (handOver.status == common::HandOverStatus::Accepted) {
        host.PathJeuCourant() = handOver.reference;
        resolve = true;
    }
    // Taken or refused, a hand-over is read once.
    if (handOver.status != common::HandOverStatus::NotHandOver)
        Fncts::PressPapTxt(QString());

    QString& reference = host.PathJeuCourant();
    if (reference.startsWith(u'\\')) {
        reference = common::normaliseInsideReference(reference);
        const QString name = common::RetNomJeuSon(reference, false);
        if (resolve && !name.isEmpty()) {
            const QString child = common::checkedChildPath(host.DossierJeux().absoluteFilePath(), name);
            if (!child.isEmpty())
                host.DossJeuCourant() = QFileInfo(child);
        }
        return name;
    }
    if (reference.startsWith(QLatin1String("file:///"))) {
        const QString name = common::RetNomJeuSon(reference, true);
        if (resolve)
            host.DossJeuCourant() = QFileInfo(common::outsideReferenceFolder(reference.section(u'\t', 0, 0)));
        return name;
    }
    return {};
}

QString findEditorProgram(const QString& recorded, const QString& programFolder)
{
    if (isProgram(recorded))
        return recorded;
    const QString beside = QDir(programFolder).filePath(QLatin1String(kNomProgrammeEditeur));
    if (isProgram(beside))
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QLatin1String(kNomProgrammeEditeur));
    return isProgram(onPath) ? onPath : QString();
}

void LancerBdxCreator(LibraryHost& host)
{
    QString program = findEditorProgram(host.BdxCreat().filePath(), host.programFolder());
    if (program.isEmpty()) {
        const QFileInfo picked = Fncts::MyDialogLoad(QFileInfo(host.programFolder()),
                                                     Localisation::Txt_SelectApplicBdxCrt(),
                                                     FileTypes::QueApp().dialogFilter(), nullptr);
        host.BdxCreat() = picked;
        if (isProgram(picked.filePath()))
            program = picked.absoluteFilePath();
    } else {
        host.BdxCreat() = QFileInfo(program);
    }
    if (!program.isEmpty()) {
        if (platform::launcher().startProgram(program, {}))
            return;
        // Could not be started: told by a beep, then the editor's page is offered.
        platform::beeper().beep();
    }
    const qint16 answer = Fncts::MyDialogBox(Localisation::Txt_PageWebBdxCrt(), QString(), Localisation::Btn_Fermer(),
                                             Localisation::Btn_SiteWeb(), QString(), 0, nullptr);
    if (answer == 2)
        platform::launcher().openUrl(editorPageUrl());
}

bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile)
{
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    const QDir target(to);
    for (const QFileInfo& entry : entries) {
        const QString destination = target.filePath(entry.fileName());
        if (entry.isSymLink()) {
            std::error_code error;
            const auto link = std::filesystem::read_symlink(entry.absoluteFilePath().toStdString(), error);
            if (error)
                return false;
            std::filesystem::create_symlink(link, destination.toStdString(), error);
            if (error)
                return false;
        } else if (entry.isDir()) {
            if (!target.mkdir(entry.fileName()) || !copyFolderContent(entry.absoluteFilePath(), destination, copyFile))
                return false;
        } else if (entry.isFile()) {
            if (!copyFile(entry.absoluteFilePath(), destination))
                return false;
        } else {
            // A FIFO, device or socket: reading it could block for ever.
            return false;
        }
    }
    return true;
}

void ImporterJeuCourant(LibraryHost& host)
{
    ImporterJeuCourant(host, plainCopy);
}

void ImporterJeuCourant(LibraryHost& host, const CopyFile& copyFile)
{
    const QFileInfo games = host.DossierJeux();
    const QFileInfo source = host.DossJeuCourant();
    const QString& reference = host.PathJeuCourant();
    bool importable = Fncts::PasNil_Existe_Alias(games, true) && Fncts::PasNil_Existe_Alias(source, true)
        && source.absolutePath() != source.absoluteFilePath() && !reference.startsWith(u'\\');
    if (importable && !reference.startsWith(QLatin1String("file:///"))) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, FichierImportJeuCour\n"
                                                        "What's this path '")
                                             + reference + QStringLiteral("' ?"),
                                         nullptr);
        importable = false;
    }
    const QString name = source.fileName();
    const QString gamesPath = canonical(games);
    const QString sourcePath = canonical(source);
    // The copy may neither hold the games folder nor lie inside it.
    if (importable
        && (!common::isStorableInReference(name) || gamesPath.isEmpty() || sourcePath.isEmpty()
            || sameOrNested(gamesPath, sourcePath) || !QFileInfo(sourcePath).isDir())) {
        importable = false;
    }
    if (!importable) {
        importFailed(false);
        return;
    }

    const QString destination = QDir(gamesPath).filePath(name);
    const bool replacing = entryExists(destination);
    if (replacing) {
        platform::beeper().beep();
        const qint16 answer = Fncts::MyDialogBox(common::fillMarks(Localisation::Txt_JeuExistRempl(), {name}), QString(),
                                                 Localisation::Btn_Remplacer(), Localisation::Btn_NePasRempl(),
                                                 QString(), 0, nullptr);
        if (answer != 1)
            return;
    }

    // The copy is built under a hidden name, then swapped in.
    const QString copy = freeHiddenPath(gamesPath, QStringLiteral("import"));
    if (!QDir().mkdir(copy)) {
        importFailed(false);
        return;
    }
    const bool copied = runOffMainThread([&] { return copyFolderContent(sourcePath, copy, copyFile); });
    if (!copied) {
        Fncts::RemoveFileOrFolder(QFileInfo(copy), false);
        importFailed(false);
        return;
    }
    QString replaced;
    if (replacing) {
        replaced = freeHiddenPath(gamesPath, QStringLiteral("replaced"));
        if (!renameEntry(destination, replaced)) {
            Fncts::RemoveFileOrFolder(QFileInfo(copy), false);
            importFailed(true);
            return;
        }
    }
    if (!renameEntry(copy, destination)) {
        if (replacing)
            renameEntry(replaced, destination);
        Fncts::RemoveFileOrFolder(QFileInfo(copy), false);
        importFailed(replacing);
        return;
    }
    if (replacing)
        Fncts::RemoveFileOrFolder(QFileInfo(replaced), false);

    host.DossJeuCourant() = QFileInfo(QDir(games.absoluteFilePath()).filePath(name));
    host.PathJeuCourant() = common::insideReference(jeuxWord(), name);
    FichChoixGrp(host);
}

void TelechargerJeux(LibraryHost& host)
{
    if (!gamesFolderExists(host)) {
        quitGamesFolderMissing(host);
        return;
    }
    const qint16 answer = Fncts::MyDialogBox(Localisation::Txt_JeuxTelecharges(), QString(), Localisation::Btn_SiteWeb(),
                                             Localisation::Btn_Fermer(), QString(), 0, nullptr);
    if (answer != 1)
        return;
    platform::launcher().openUrl(downloadPageUrl());
    platform::launcher().openFolder(host.DossierJeux().absoluteFilePath());
}

QUrl downloadPageUrl()
{
    return QUrl(QStringLiteral(BDX_UPDATE_URL)).resolved(QUrl(QStringLiteral("/jeux/")));
}

QUrl editorPageUrl()
{
    return QUrl(QStringLiteral(BDX_UPDATE_URL)).resolved(QUrl(QStringLiteral("/bdxcreator/")));
}

} // namespace brindlex
