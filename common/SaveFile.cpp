#include "SaveFile.h"

#include <QSaveFile>

namespace common {

bool saveFileAtomically(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (disk full, size limit) shows in
    // write()'s count: a buffered one is lost at commit, which then succeeds.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
           && file.write(content) == content.size() && file.commit();
}

} // namespace common
