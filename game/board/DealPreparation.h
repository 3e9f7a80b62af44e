#pragma once

#include "board/CardGameFolder.h"

#include "platform/SoundFile.h"

#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Preparing one deal from a validated pair list: which cards, where they lie,
// their faces and thumbnails, and what the deal holds. Pure functions over
// QImage, callable from the loading worker.
namespace brindlex {

// The numbers of cards a deal can have, in the order of the card-count menu
// items and pop-up rows.
inline constexpr std::array<qint16, 4> kCardCounts{12, 16, 24, 32};

inline constexpr int kColumns = 8;
inline constexpr int kRows = 4;
inline constexpr QSize kThumbnailSize{20, 28};

// The 32 cells in the order in which the cards of a deal of nbCartes are placed.
const std::array<int, 32>& placementTable(int nbCartes);

// One card of the deal.
struct DealtCard
{
    int dealIndex = 0;
    int cell = 0;
    int column = 0;
    int row = 0;
    CardFile card;
};

// The cards of the deal in preparation order: the first nbCartes entries of the
// pair list (whole pairs), each drawn at random among those not yet placed and
// put on the next cell of the placement table.
std::vector<DealtCard> chooseDeal(const std::vector<CardFile>& pairList, int nbCartes, const RandomDraw& random);

// Kinds of the dealt cards.
using common::DealKinds;
DealKinds dealKinds(const std::vector<DealtCard>& deal);

// The shipped pictures a face is made of.
struct CardPictures
{
    QImage cadre;   // frame drawn over every face and the back
    QImage masque;  // card shape: black opaque, white transparent
    QImage son;     // face of a sound card
    QImage blanche; // blank face under a text card
};

// A face with the card mask applied to its alpha channel (the mask's grey level
// g gives an opacity of (255 - g) / 255).
QImage applyMask(const QImage& face, const QImage& mask);

// The card back: the folder's "Dos" picture (or the built-in back) drawn at its own
// scale and clipped, the frame over it and the mask applied.
QImage composeCardBack(const QImage& picture, const CardPictures& pictures);
// The board background: the folder's "Fond" picture (or the built-in one) clipped to 832 x 600.
QImage composeBackground(const QImage& picture);
// The same, drawn into background, whose buffer is reused when it is already
// an unshared board-sized picture.
void composeBackground(QImage& background, const QImage& picture);

struct PreparedCard
{
    QImage face;       // 100 x 142 with the mask in its alpha channel
    QImage thumbnail;  // 20 x 28
    QString listText;  // title text followed by body text for a text card
    std::optional<platform::SoundData> sound; // a sound card's file as read (a clip made of it by the caller)
    bool sizeWarning = false;
    bool noKind = false; // not a card kind: an internal error to report, dealt all the same
    bool failed = false; // a picture or text that cannot be read: the load fails
};

// Prepares the face and thumbnail of one dealt card from its file.
PreparedCard prepareCard(const DealtCard& dealt, const CardPictures& pictures, int defaultTextSize);

// The text of the internal error for a card of no card kind.
QString noKindErrorText(const QString& fileName);

// Name of the scores file of a play configuration (shared with the editor).
using common::scoresFileName;

} // namespace brindlex
