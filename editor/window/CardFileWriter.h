#pragma once

// The card-file writers: a picture, a text or a sound written as one card
// file of a card-game folder, after the replace questions.
//
// A writer works in two halves so that a save can hold several cards in one
// transaction: stage*() asks the questions and writes the new file whole
// beside its target (nothing of the folder changes yet), the FileSwap's
// commit() puts every staged file in place, and finishStaged() reports a
// card whose swap failed. SauvImg, SauvTxt and SauvSon do the three for one
// card of a card game's "Cartes" (the kind of folder their swap cleans).
// Each gives the extension written, or the empty text when the user
// declined or the writing failed (reported in the writer's own words).

#include "window/CardFileReplace.h"

#include "CardGameFormat.h"
#include "SaveFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace bdxcreator {

// Where a card file goes: folder + "/" + name + suffix + extension.
struct CardTarget
{
    QString folder;
    QString name;
    QString suffix;
};

// The picture format of a file-type name: "Png" (".png"), "Jpeg" (".jpg"),
// "Bmp" (".bmp"), "Pict" (".pct", which no encoder here writes); known is
// false for any other name, written as PNG.
struct PictureType
{
    QString extension;
    QByteArray format;
    bool known = false;
};
PictureType pictureType(const QString& typeName);
// ".txt" for "Text", else the empty text.
QString textTypeExtension(const QString& typeName);
// The sound extension of a type name: "Aiff" ".aiff", "" ".aif", "WAVE" ".wav",
// "MPG3" ".mp3", "Sfil" ".sfil", "aac" ".aac" (a sound card of a game kept
// under its own extension); the empty text for any other.
QString soundTypeExtension(const QString& typeName);

// The bytes of a text card file: every line end a CR, one CR at the end (an
// empty text gives one CR), UTF-8 without a byte-order mark.
QByteArray textCardFileBytes(const QString& text);

// A card file staged in a FileSwap.
struct StagedCard
{
    QString extension; // empty: nothing staged (declined, or a failure already reported)
    int entry = -1;
    common::CardKind kind = common::CardKind::None;
};

StagedCard stageImg(common::FileSwap& swap, const QImage& picture, const CardTarget& target,
                    const QString& typeName, const SaveDialogContext& context);
// consented: files that the caller may replace without a question.
StagedCard stageTxt(common::FileSwap& swap, const QString& text, const CardTarget& target, const QString& typeName,
                    const SaveDialogContext& context, const QStringList& consented = {});
// source: the copy made by PrepSauvSon (empty for none); it is moved.
StagedCard stageSon(common::FileSwap& swap, const QString& source, const CardTarget& target,
                    const QString& typeName, const SaveDialogContext& context);

// The card's extension once its swap is over, or the empty text after the
// writer's failure report (a failed rename) or Txt_Rempl_Imposs (a file it
// replaces could not be deleted).
QString finishStaged(const StagedCard& card, common::FileSwap::Status status, const SaveDialogContext& context);

QString SauvImg(const QImage& picture, const CardTarget& target, const QString& typeName,
                const SaveDialogContext& context, const common::SwapOps& ops = common::defaultSwapOps());
QString SauvTxt(const QString& text, const CardTarget& target, const QString& typeName,
                const SaveDialogContext& context, const QStringList& consented = {},
                const common::SwapOps& ops = common::defaultSwapOps());
QString SauvSon(const QString& source, const CardTarget& target, const QString& typeName,
                const SaveDialogContext& context, const common::SwapOps& ops = common::defaultSwapOps());

// SauvTxt over a card file that is being rewritten (rewritten, a path): that
// file is replaced without a question, removed after the swap when its name
// is not the target's; any other file of the card's name is still asked
// about, and a refusal leaves the old card. A swap that fails leaves the old
// file as it was, without a message.
QString ReSauvTxt(const QString& text, const CardTarget& target, const QString& typeName,
                  const SaveDialogContext& context, const QString& rewritten,
                  const common::SwapOps& ops = common::defaultSwapOps());

// The private copy of a sound card's file made before a save writes anything,
// in a fresh hidden folder "." + prefix + "-XXXXXX" of parentFolder, made for
// its user alone (0700, whatever the umask: the cleaning takes only such a
// folder for a leftover of ours), removed with the object. parentFolder is
// locked (shared) from before the folder is made until it is removed, so that
// no cleaning takes the copy for a leftover.
struct SoundCopy
{
    SoundCopy();
    ~SoundCopy();
    SoundCopy(SoundCopy&&) noexcept;
    // The folder held is removed before its lock is let go.
    SoundCopy& operator=(SoundCopy&&) noexcept;

    std::unique_ptr<common::FolderLock> lock; // declared first: outlives the folder
    std::unique_ptr<QTemporaryDir> folder;
    QString path; // empty: no copy
};

// Copies the card's sound file when the card is a modified sound card
// (kind "CarteTypeSon") whose file is usable: a regular file (a link is
// followed) within the game's sound cap. parentFolder is the card game's
// folder. It removes nothing: what a killed save left goes at the cleaning
// of that folder.
SoundCopy PrepSauvSon(const QFileInfo& cardFile, const QString& parentFolder, const QString& prefix,
                      const QString& kind, bool modified, const common::SwapOps& ops = common::defaultSwapOps());

} // namespace bdxcreator
