/*
 * Turns a picture, a text or a sound into one card file, put in place by a FileSwap. A stage
 * function checks its input, asks through askReplace and stages the content; commitOne then
 * commits the swap and hands the card's own status to finishStaged, which returns the extension or
 * reports the failure. An empty extension means "not saved" through all these steps, and the entry
 * number ties a card to its status. For a sound, PrepSauvSon has to run first, because its copy is
 * the source that stageSon moves.
 */
#include "window/CardFileWriter.h"

#include "app/EditorTexts.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Paths.h"
#include "ReadFile.h"
#include "platform/DialogService.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>

namespace bdxcreator {

namespace {

void plainError(const QString& text, const SaveDialogContext& context)
{
    platform::dialogs().plainMessage(text, context.parent);
}

// Built through EntryFolder just as sameCardEntries builds its paths, so that askReplace can
// compare the two as text. The extension brings its own dot.
QString targetPath(const CardTarget& target, const QString& extension)
{
    return common::EntryFolder(target.folder).filePath(target.name + target.suffix + extension);
}

// Consents to replacing what bears the card's base name: the new file's own
// name is replaced by the rename, the others are deleted after it.
bool askReplace(common::FileSwap& swap, int entry, const CardTarget& target, const QString& path,
                const SaveDialogContext& context, const QStringList& consented = {})
{
    const ReplaceConsent consent = VrifExistEffElt(target.folder, target.name, target.suffix, context, consented);
    if (!consent.granted)
        return false;
    for (const QString& existing : consent.existing) {
        // Queuing path itself would delete the card just renamed into place. With path "Roi.png"
        // and both "Roi.png" and "Roi.jpg" agreed to, only "Roi.jpg" is queued.
        if (existing != path)
            swap.removeAfter(entry, existing);
    }
    return true;
}

// The picture could not be encoded in its format (or there was none).
void reportImgFailure(const QString& typeName, const SaveDialogContext& context)
{
    Fncts::BeepNbT(1);
    plainError(QStringLiteral("Error ! Please contact the authors.\nSauvImg, UnSupported Format : ") + typeName,
               context);
}

// The encoded picture could not be written (a full or read-only disk).
void reportImgWriteFailure(const SaveDialogContext& context)
{
    Fncts::BeepNbT(1);
    plainError(QStringLiteral("Error ! Please contact the authors, SauvImg\nProblem while writing file!"), context);
}

void reportTxtFailure(const SaveDialogContext& context)
{
    Fncts::BeepNbT(3);
    plainError(QStringLiteral("Error ! Please contact the authors, SauvTxt\nProblem while writing file!"), context);
}

void reportSonFailure(const SaveDialogContext& context)
{
    Fncts::BeepNbT(1);
    plainError(QStringLiteral("Error ! Please contact the authors, SauvSon\nUnnable to save (copy) sound!"), context);
}

QString commitOne(common::FileSwap& swap, const StagedCard& card, const SaveDialogContext& context)
{
    // A card that was not staged may still have entry -1, which status.at() below would reject
    // with an exception; the swap is left uncommitted.
    if (card.extension.isEmpty())
        return {};
    const std::vector<common::FileSwap::Status> status = swap.commit();
    return finishStaged(card, status.at(size_t(card.entry)), context);
}

} // namespace

// Names are matched with their letter case, so "png" is as unknown as "Tiff": both give ".png"
// with known false, on which stageImg warns and goes on.
PictureType pictureType(const QString& typeName)
{
    if (typeName == QLatin1String("Png"))
        return {QStringLiteral(".png"), "png", true};
    if (typeName == QLatin1String("Jpeg"))
        return {QStringLiteral(".jpg"), "jpeg", true};
    if (typeName == QLatin1String("Bmp"))
        return {QStringLiteral(".bmp"), "bmp", true};
    // Counts as known, so stageImg gives no warning about the type; the failure shows up when the
    // encoder is tried.
    if (typeName == QLatin1String("Pict"))
        return {QStringLiteral(".pct"), "pict", true};
    return {QStringLiteral(".png"), "png", false};
}

QString textTypeExtension(const QString& typeName)
{
    return typeName == QLatin1String("Text") ? QStringLiteral(".txt") : QString();
}

QString soundTypeExtension(const QString& typeName)
{
    // The two lists are paired by position: "WAVE" at index 2 gives extensions.at(2), ".wav". A
    // new type needs an entry at the same place in both.
    static const QStringList types{QStringLiteral("Aiff"), QString(), QStringLiteral("WAVE"), QStringLiteral("MPG3"),
                                   QStringLiteral("Sfil"), QStringLiteral("aac")};
    static const QStringList extensions{QStringLiteral(".aiff"), QStringLiteral(".aif"), QStringLiteral(".wav"),
                                        QStringLiteral(".mp3"), QStringLiteral(".sfil"), QStringLiteral(".aac")};
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (types.at(i) == typeName)
            return extensions.at(i);
    }
    return {};
}

QByteArray textCardFileBytes(const QString& text)
{
    // Line ends are converted before the final one is tested, so a text ending in a line feed does
    // not get a second CR: "a\nb" and "a\nb\n" both become "a\rb\r".
    QString content = common::toCrLineEnds(text);
    if (!content.endsWith(u'\r'))
        content += u'\r';
    return content.toUtf8();
}

StagedCard stageImg(common::FileSwap& swap, const QImage& picture, const CardTarget& target,
                    const QString& typeName, const SaveDialogContext& context)
{
    const PictureType type = pictureType(typeName);
    // Only a warning: type already holds the PNG values, and the picture is staged with them.
    if (!type.known) {
        Fncts::BeepNbT(1);
        plainError(QStringLiteral("Error ! Please contact the authors.\n"
                                  "SauvImg, Which file type for save image (will be Png) ?"),
                   context);
    }
    // Encoded before any question, so that a format without an encoder (or
    // no picture) fails before the folder is touched.
    QByteArray bytes;
    {
        // The inner scope ends the writer, then the buffer, before bytes is used for staging.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, type.format);
        if (picture.isNull() || !writer.write(picture)) {
            reportImgFailure(typeName, context);
            return {};
        }
    }
    StagedCard card;
    // Opened before the questions because askReplace attaches the deletions to this entry. After a
    // refusal the entry stays in the swap with no content, and the empty extension tells the
    // caller so.
    card.entry = swap.add();
    card.kind = common::CardKind::Picture;
    const QString path = targetPath(target, type.extension);
    if (!askReplace(swap, card.entry, target, path, context))
        return {};
    if (!swap.stageContent(card.entry, path, bytes)) {
        reportImgWriteFailure(context);
        return {};
    }
    // Filled in only once the content is staged, since a non-empty extension is what lets
    // commitOne go on to the commit.
    card.extension = type.extension;
    return card;
}

StagedCard stageTxt(common::FileSwap& swap, const QString& text, const CardTarget& target, const QString& typeName,
                    const SaveDialogContext& context, const QStringList& consented)
{
    const QString extension = textTypeExtension(typeName);
    // textTypeExtension knows a single type, so this turns away every type name but "Text", before
    // an entry is added to the swap.
    if (extension != QLatin1String(".txt")) {
        plainError(QStringLiteral("Error ! Please contact the authors, SauvTxt\n'") + target.name + extension
                       + QStringLiteral("' should have the extension '.txt' !"),
                   context);
        // A card file without an extension would make the game refuse the
        // whole card game: nothing is written.
        return {};
    }
    StagedCard card;
    card.entry = swap.add();
    card.kind = common::CardKind::Text;
    const QString path = targetPath(target, extension);
    // Files in consented raise no question, yet askReplace still queues them for removal when
    // their path differs from the target's.
    if (!askReplace(swap, card.entry, target, path, context, consented))
        return {};
    if (!swap.stageContent(card.entry, path, textCardFileBytes(text))) {
        reportTxtFailure(context);
        return {};
    }
    card.extension = extension;
    return card;
}

StagedCard stageSon(common::FileSwap& swap, const QString& source, const CardTarget& target,
                    const QString& typeName, const SaveDialogContext& context)
{
    // This check and the next one return before swap.add(), so a missing source leaves the swap
    // untouched.
    if (source.isEmpty()) {
        plainError(QStringLiteral("Error ! Please contact the authors, SauvSon\n"
                                  "The sound file to save shouldn't be Nil!"),
                   context);
        return {};
    }
    const QFileInfo sourceItem(source);
    if (!Fncts::PasNil_Existe_Alias(sourceItem, true)) {
        plainError(QStringLiteral("Error ! Please contact the authors, SauvSon\nThe sound file '")
                       + Fncts::NativePath_f(sourceItem, false) + QStringLiteral("' to save should exists!"),
                   context);
        return {};
    }
    const QString typeExtension = soundTypeExtension(typeName);
    const QString fileExtension = Fncts::Extension_f(sourceItem);
    // A mismatch is reported but does not stop the save, and the file's own extension wins: type
    // "WAVE" with a source "a.mp3" shows the message, then stages the card as ".mp3". Letter case
    // does not count as a difference.
    if (!common::sameName(typeExtension, fileExtension)) {
        plainError(QStringLiteral("Error ! Please contact the authors, SauvSon\nThose extensions should be equal :\n'")
                       + typeExtension + QStringLiteral("' ≠ '") + fileExtension + u'\'',
                   context);
    }
    StagedCard card;
    card.entry = swap.add();
    card.kind = common::CardKind::Sound;
    const QString path = targetPath(target, fileExtension);
    if (!askReplace(swap, card.entry, target, path, context))
        return {};
    // The SoundCopy that owns source must still be alive here, since destroying it removes the
    // folder that holds the file.
    if (!swap.stageFile(card.entry, path, source)) {
        reportSonFailure(context);
        return {};
    }
    card.extension = fileExtension;
    return card;
}

QString finishStaged(const StagedCard& card, common::FileSwap::Status status, const SaveDialogContext& context)
{
    // The status is not looked at for such a card: the user declined, or the stage function has
    // already reported the failure.
    if (card.extension.isEmpty())
        return {};
    switch (status) {
    case common::FileSwap::Status::Done:
        return card.extension;
    case common::FileSwap::Status::RenameFailed:
        // The kind only picks the wording; whatever is neither a picture nor a text gets the sound
        // report.
        if (card.kind == common::CardKind::Picture)
            reportImgWriteFailure(context);
        else if (card.kind == common::CardKind::Text)
            reportTxtFailure(context);
        else
            reportSonFailure(context);
        return {};
    // What failed is the deletion of an old file queued by askReplace, so the message is about
    // replacing, not about writing. The caller still gets the empty text.
    case common::FileSwap::Status::RemovalFailed:
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_Rempl_Imposs(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                           context.parent);
        return {};
    case common::FileSwap::Status::Undone:
        // Another card's step failed, and that card reports it.
        return {};
    }
    return {};
}

QString SauvImg(const QImage& picture, const CardTarget& target, const QString& typeName,
                const SaveDialogContext& context, const common::SwapOps& ops)
{
    common::FileSwap swap(common::CleanScope::CardFiles, ops);
    // The stage call is an argument, so it has finished filling the swap before commitOne starts.
    // SauvTxt and SauvSon rely on the same order.
    return commitOne(swap, stageImg(swap, picture, target, typeName, context), context);
}

QString SauvTxt(const QString& text, const CardTarget& target, const QString& typeName,
                const SaveDialogContext& context, const QStringList& consented, const common::SwapOps& ops)
{
    common::FileSwap swap(common::CleanScope::CardFiles, ops);
    return commitOne(swap, stageTxt(swap, text, target, typeName, context, consented), context);
}

QString SauvSon(const QString& source, const CardTarget& target, const QString& typeName,
                const SaveDialogContext& context, const common::SwapOps& ops)
{
    common::FileSwap swap(common::CleanScope::CardFiles, ops);
    return commitOne(swap, stageSon(swap, source, target, typeName, context), context);
}

QString ReSauvTxt(const QString& text, const CardTarget& target, const QString& typeName,
                  const SaveDialogContext& context, const QString& rewritten, const common::SwapOps& ops)
{
    common::FileSwap swap(common::CleanScope::CardFiles, ops);
    // If "Roi.TXT" is rewritten as "Roi.txt", the old file is agreed to without a question and,
    // its path being different, removed after the rename.
    const StagedCard card = stageTxt(swap, text, target, typeName, context, {rewritten});
    if (card.extension.isEmpty())
        return {};
    const common::FileSwap::Status status = swap.commit().at(size_t(card.entry));
    // Caught here because finishStaged would show the writer's failure message. A failed removal
    // does go on to finishStaged and is shown.
    if (status == common::FileSwap::Status::RenameFailed)
        return {};
    return finishStaged(card, status, context);
}

// Defined here, where QTemporaryDir is a complete type: the header only declares it, and
// unique_ptr needs the full type to destroy the folder.
SoundCopy::SoundCopy() = default;
SoundCopy::~SoundCopy() = default;
SoundCopy::SoundCopy(SoundCopy&&) noexcept = default;

// Written out because a defaulted assignment would follow the order of declaration and replace
// lock first, freeing the old lock while the old folder still exists.
SoundCopy& SoundCopy::operator=(SoundCopy&& other) noexcept
{
    folder = std::move(other.folder);
    lock = std::move(other.lock);
    path = std::move(other.path);
    return *this;
}

SoundCopy PrepSauvSon(const QFileInfo& cardFile, const QString& parentFolder, const QString& prefix,
                      const QString& kind, bool modified, const common::SwapOps& ops)
{
    SoundCopy copy;
    // An empty path is the result both when no copy is called for and when making one fails.
    if (!Fncts::PasNil_Existe_Alias(cardFile, true) || kind != QLatin1String("CarteTypeSon") || !modified)
        return copy;
    // Prefix "Roi" gives ".Roi-", and QTemporaryDir replaces the six X's with characters that make
    // the name unique.
    const QString hiddenPrefix = QStringLiteral(".") + prefix + u'-';
    const QDir parent(parentFolder);
    // Held before the folder exists: a cleaning of parentFolder meanwhile
    // leaves it alone.
    auto lock = std::make_unique<common::FolderLock>(parentFolder, common::FolderLock::Kind::Shared);
    // Made with mode 0700 by the mkdir itself, whatever the umask, so that it
    // holds on a disk that refuses a change of mode.
    auto folder = std::make_unique<QTemporaryDir>(parent.filePath(hiddenPrefix + QStringLiteral("XXXXXX")));
    if (!folder->isValid()) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors.\n"
                                                        "PrepSauvSon, unable to create folder'")
                                             + Fncts::NativePath_f(QFileInfo(parent.filePath(hiddenPrefix)), true)
                                             + QStringLiteral("'!"),
                                         nullptr);
        return copy;
    }
    // The whole sound is held in memory, up to the cap. From here on a failure is silent: lock was
    // declared before folder, so an early return removes the folder first, while it is still
    // locked.
    const std::optional<QByteArray> bytes = common::readRegularFile(cardFile.filePath(), common::kMaxSoundFileBytes);
    if (!bytes)
        return copy;
    // The copy keeps the card file's name because stageSon takes the saved card's extension from
    // it.
    const QString path = common::EntryFolder(folder->path()).filePath(cardFile.fileName());
    // An ops without a writeNew of its own falls back on the default one.
    const auto& writeNew = ops.writeNew ? ops.writeNew : common::defaultSwapOps().writeNew;
    if (!writeNew(path, *bytes))
        return copy;
    // The three are handed over together at the end, so a non-empty path means that the lock and
    // the folder are held too.
    copy.lock = std::move(lock);
    copy.folder = std::move(folder);
    copy.path = path;
    return copy;
}

} // namespace bdxcreator
