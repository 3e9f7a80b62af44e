#include "FolderFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <filesystem>

namespace testsupport {

bool makeTree(const QString& root, const QStringList& entries)
{
    const QDir dir(root);
    for (const QString& entry : entries) {
        if (entry.endsWith(u'/')) {
            if (!dir.mkpath(entry))
                return false;
            continue;
        }
        dir.mkpath(QFileInfo(dir.filePath(entry)).path());
        QFile file(dir.filePath(entry));
        if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0)
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    return QTest::qVerify(written, "writeFile", qPrintable(QStringLiteral("cannot write ") + path), __FILE__,
                          __LINE__);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList treeOf(const QString& folder)
{
    namespace fs = std::filesystem;
    QStringList entries;
    std::error_code error;
    const fs::path base(QFile::encodeName(folder).toStdString());
    for (fs::recursive_directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        QString name = QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(base).native()));
        if (it->is_directory() && !it->is_symlink())
            name += u'/';
        entries << name;
    }
    entries.sort();
    return entries;
}

} // namespace testsupport
