#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace resgen {

// Writes data to path through a save file, creating its folder. A file that
// already holds exactly these bytes is left alone, so that repeated builds do
// not touch it. Returns false (and reports on stderr) when the write fails.
bool writeFile(const QString& path, const QByteArray& data);

// The picture encoded as PNG or JPEG ("png", "jpg"); empty when encoding fails.
QByteArray encodeImage(const QImage& image, const char* format, int quality = -1);

// Encodes the picture as PNG or JPEG ("png", "jpg") and writes it.
bool writeImage(const QString& path, const QImage& image, const char* format, int quality = -1);

// Copies a file of the source tree.
bool copyFile(const QString& from, const QString& to);

// Removes the files of folder that are not named in keep (regular files only),
// so that a card folder holds what this generator makes and nothing stale.
bool removeOtherFiles(const QString& folder, const QStringList& keep);

} // namespace resgen
