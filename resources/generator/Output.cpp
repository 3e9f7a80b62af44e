/*
 * Moves generated bytes, pictures and copied files to disk, all through writeFile, so its skip of
 * unchanged files also covers writeImage and copyFile. Failures come back as false with a line on
 * stderr, except in encodeImage, which leaves the message to its caller.
 */
#include "Output.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace resgen {

namespace {

void report(const QString& what, const QString& path)
{
    std::fprintf(stderr, "bdx_resgen: %s: %s\n", qPrintable(what), qPrintable(path));
}

} // namespace

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile existing(path);
    // Sizes are compared first, so a file of another length is never read. A missing file has size
    // 0 and matches empty data, but then fails to open and is still written.
    if (existing.size() == data.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;
    // The file may still be open after a mismatch, and Windows can refuse to replace an open file.
    existing.close();

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        report(QStringLiteral("cannot create the folder of"), path);
        return false;
    }
    QSaveFile file(path);
    // The data goes to a temporary file that replaces the target only in commit, so a short write
    // leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        report(QStringLiteral("cannot write"), path);
        return false;
    }
    return true;
}

QByteArray encodeImage(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return bytes;
}

bool writeImage(const QString& path, const QImage& image, const char* format, int quality)
{
    const QByteArray bytes = encodeImage(image, format, quality);
    if (bytes.isEmpty()) {
        report(QStringLiteral("cannot encode"), path);
        return false;
    }
    return writeFile(path, bytes);
}

bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("cannot read"), from);
        return false;
    }
    return writeFile(to, source.readAll());
}

bool removeOtherFiles(const QString& folder, const QStringList& keep)
{
    bool ok = true;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Names are compared without their folder and case-sensitively. Subfolders are not listed
        // and so stay.
        if (keep.contains(entry.fileName()))
            continue;
        // A link is removed itself, never its target.
        if (!QFile::remove(entry.absoluteFilePath())) {
            report(QStringLiteral("cannot remove"), entry.absoluteFilePath());
            ok = false;
        }
    }
    return ok;
}

} // namespace resgen
