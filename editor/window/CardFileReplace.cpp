/*
 * Asks the user about files already standing where a card is to be saved, and about the card's
 * former file afterwards. VrifExistEffElt comes before the write: it takes the clashing entries
 * from sameCardEntries and turns the answers into a ReplaceConsent without changing the disk.
 * VrifEffAncElt comes after the save, since it may delete the former file through deleteCardFile.
 * Apart from the constant extension list nothing is kept between calls, so the folder is read
 * afresh each time.
 */
#include "window/CardFileReplace.h"

#include "app/EditorTexts.h"

#include "CardGameFormat.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "MessageTexts.h"
#include "SaveFile.h"

#include <QDir>

#include <algorithm>

namespace bdxcreator {

const QStringList& replaceCheckExtensions()
{
    static const QStringList list{
        QStringLiteral(".bmp"), QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral(".pct"), QStringLiteral(".pict"), QStringLiteral(".tif"), QStringLiteral(".tiff"),
        QStringLiteral(".gif"), QStringLiteral(".txt"), QStringLiteral(".aiff"), QStringLiteral(".aif"),
        QStringLiteral(".wav"), QStringLiteral(".mp3"), QStringLiteral(".sfil"), QStringLiteral(".aac")};
    return list;
}

// Lists the folder once and filters that listing per extension. With base "Roi", the entries
// "Roi.txt", "roi.png" and "Roi.png" come back as the paths of Roi.png, roi.png, Roi.txt.
QStringList sameCardEntries(const QString& folder, const QString& base)
{
    // Broken links are listed too (System), and dot-names (Hidden).
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot,
                                               QDir::Name);
    QStringList found;
    for (const QString& extension : replaceCheckExtensions()) {
        const QString wanted = base + extension;
        QStringList matches;
        for (const QString& name : std::as_const(names)) {
            if (common::sameName(name, wanted))
                matches << name;
        }
        // Stable, so the other spellings keep the listing's name order behind the exact one.
        std::stable_partition(matches.begin(), matches.end(), [&](const QString& n) { return n == wanted; });
        for (const QString& name : std::as_const(matches))
            found << common::EntryFolder(folder).filePath(name);
    }
    return found;
}

ReplaceConsent VrifExistEffElt(const QString& folder, const QString& name, const QString& suffix,
                               const SaveDialogContext& context, const QStringList& consented)
{
    ReplaceConsent consent;
    for (const QString& path : sameCardEntries(folder, name + suffix)) {
        // Compared as plain text: a caller must spell the path as sameCardEntries builds it, or
        // the question is asked after all.
        if (consented.contains(path)) {
            consent.existing << path;
            continue;
        }
        Fncts::BeepNbT(1);
        const qint16 answer = Fncts::MyDialogBox(
            common::fillMarks(Localisation::Txt_FichExistRempl(), {QFileInfo(path).fileName(), context.nomJeuCour}),
            QString(), Localisation::Btn_Remplacer(), Localisation::Btn_NePasRempl(), QString(), 0, context.parent);
        // The empty result also drops the paths agreed to earlier in the loop, so the caller
        // cannot act on half an agreement.
        if (answer != 1)
            return {};
        if (common::isFolderEntry(path)) {
            Fncts::BeepNbT(1);
            Fncts::MyDialogBox(Localisation::Txt_Rempl_Imposs(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                               context.parent);
            return {};
        }
        consent.existing << path;
    }
    // Also reached when no entry clashes: granted with an empty list means the name is free.
    consent.granted = true;
    return consent;
}

bool liesIn(const QFileInfo& item, const QString& folder)
{
    // Compares path text without resolving links: "/g/Cartes/a.png" lies in "/g/Cartes/",
    // "/g/Cartes/Sub/a.png" does not.
    return QDir::cleanPath(item.absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath());
}

bool deleteCardFile(const QString& path)
{
    if (!common::isFolderEntry(path))
        common::defaultSwapOps().removeFile(path);
    // Judged by what is left on disk: a path already absent counts as deleted, a folder does not.
    return !common::entryExists(path);
}

void VrifEffAncElt(const QFileInfo& former, const QString& folder, const QString& name, const QString& suffix,
                   const QString& otherSuffix, const QString& extension, const QString& otherExtension,
                   const SaveDialogContext& context)
{
    if (!Fncts::PasNil_Existe_Alias(former, true) || !liesIn(former, folder))
        return;
    const QString formerName = former.fileName();
    // Names on this file system are told apart by letter case: a file of the
    // same name in another case was already dealt with by the replace question.
    if (extension != QLatin1String(".") && formerName == name + suffix + extension)
        return;
    // Without this test, a former file that now serves as the pair's other card would be offered
    // for deletion.
    if (otherExtension != QLatin1String(".") && formerName == name + otherSuffix + otherExtension)
        return;
    Fncts::BeepNbT(1);
    const qint16 answer = Fncts::MyDialogBox(
        common::fillMarks(Localisation::Txt_FichAncNomEff(), {formerName, context.nomJeuCour}), QString(),
        Localisation::Btn_NePasSupp(), Localisation::Btn_Supp(), QString(), 0, context.parent);
    // The first button keeps the file, so any answer but 2 leaves it alone.
    if (answer != 2)
        return;
    if (!deleteCardFile(former.filePath())) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_Supress_Imposs(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                           context.parent);
    }
}

} // namespace bdxcreator
