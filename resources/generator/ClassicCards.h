#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace resgen {

struct GeneratedFile
{
    QString name;
    QByteArray bytes;
};

// The 32 card files of the default card game: 16 plain pairs named
// "<pair>-1" and "<pair>-2" that mix picture, text and sound cards.
std::vector<GeneratedFile> classicCards();

// The picture of one pair of the default game by its pair name (100 x 142),
// or a null image for a name it does not draw.
QImage classicPicture(const QString& pairName);

} // namespace resgen
