#include "windows/NoteStyleSheets.h"

#include "ReadFile.h"

namespace brindlex::notices {

QByteArray NoteStyleSheets::sheet(const QUrl& url, const QString& path, const std::function<bool()>& allowed)
{
    if (const auto given = m_given.constFind(url); given != m_given.cend())
        return *given;
    QByteArray bytes;
    common::FileIdentity identity;
    const auto known = [this](const common::FileIdentity& file) { return m_read.contains(file); };
    const qsizetype paths = m_paths.size();
    m_paths.insert(path);
    // Read through the open that never waits, as a regular file of at most
    // what the note has left, in bytes.
    const bool read = m_paths.size() > paths && allowed()
        && common::readRegularFileOnce(path, common::kMaxNoticeBytes - m_bytes, known, bytes, identity)
            == common::ReadStatus::Ok
        && !known(identity);
    if (read) {
        m_read.insert(identity);
        m_bytes += bytes.size();
    } else {
        bytes.clear();
    }
    m_given.insert(url, bytes);
    return bytes;
}

} // namespace brindlex::notices
