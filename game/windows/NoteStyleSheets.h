#pragma once

#include "FolderEntries.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <set>

namespace brindlex::notices {

// The style sheets of one HTML note. Each file is read once, told by its
// device and inode whatever name leads to it (a query, a fragment, a link):
// a second name of a file already read is an empty sheet, so that a sheet
// that imports itself under names of its own, or a note that links one
// sheet under many names, reads and parses it once. All the sheets of the
// note together stay within kMaxNoticeBytes: past it, a sheet is empty. A
// name gets the same answer each time it is asked, however the note is
// parsed again. A path is looked at once: another name of it (a query, a
// fragment) is an empty sheet at once, a file already read or one refused,
// so that a note that names one sheet thousands of times costs a look at it
// once.
class NoteStyleSheets
{
public:
    // The sheet named url (resolved), a file at path that the note may read
    // when allowed says so; asked once per name.
    QByteArray sheet(const QUrl& url, const QString& path, const std::function<bool()>& allowed);

private:
    QHash<QUrl, QByteArray> m_given;
    QSet<QString> m_paths;
    std::set<common::FileIdentity> m_read;
    qint64 m_bytes = 0;
};

} // namespace brindlex::notices
