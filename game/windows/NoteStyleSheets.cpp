#include "windows/NoteStyleSheets.h"

#include "windows/NoteStyleWork.h"

#include "ReadFile.h"

#include <algorithm>

namespace brindlex::notices {

QString NoteStyleSheets::withinStyleWork(const QString& html)
{
    const StyleWork work = styleWorkOf(html);
    const qint64 selectors = kMaxStyleWork / std::max<qint64>(work.visits, 1);
    if (work.ownSelectors <= selectors) {
        m_selectorsLeft = selectors - work.ownSelectors;
        return html;
    }
    m_selectorsLeft = 0;
    QString shown = html;
    for (auto sheet = work.ownSheets.rbegin(); sheet != work.ownSheets.rend(); ++sheet)
        shown.remove(sheet->first, sheet->second);
    return shown;
}

QByteArray NoteStyleSheets::sheet(const QUrl& url, const QString& path, const std::function<bool()>& allowed)
{
    if (const auto given = m_given.constFind(url); given != m_given.cend())
        return *given;
    QByteArray bytes;
    common::FileIdentity identity;
    const auto known = [this](const common::FileIdentity& file) { return m_read.contains(file); };
    // Read through the open that never waits, as a regular file of at most
    // what the note has left, in bytes; then within the selectors it has left.
    const bool read = allowed()
        && common::readRegularFileOnce(path, common::kMaxNoticeBytes - m_bytes, known, bytes, identity)
            == common::ReadStatus::Ok
        && !known(identity);
    const qint64 selectors = read ? selectorsIn(bytes) : 0;
    if (read && selectors <= m_selectorsLeft) {
        m_read.insert(identity);
        m_bytes += bytes.size();
        m_selectorsLeft -= selectors;
    } else {
        bytes.clear();
    }
    m_given.insert(url, bytes);
    return bytes;
}

} // namespace brindlex::notices
