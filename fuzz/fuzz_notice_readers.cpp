// Feeds arbitrary notice files to the notice readers of both programs: the
// game's (its copyright notice and pair notes, then the links found in the
// text) and the editor's notice area. Neither may crash; every line end comes
// out as one CR, the editor's text ends with exactly one CR unless it is
// empty, and every link lies inside the text.

#include "windows/NoticeReader.h"
#include "window/PairShowing.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir scratch;
    if (!scratch.isValid())
        std::abort();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = scratch.filePath(QStringLiteral("Copyright.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }

    const std::optional<QString> game = brindlex::notices::readNoticeText(QFileInfo(path));
    if (!game || game->contains(u'\n'))
        std::abort();
    for (const brindlex::notices::NoticeLink& link : brindlex::notices::findLinks(*game)) {
        if (link.LienPosD < 0 || link.LienPosF <= link.LienPosD || link.LienPosF - 1 > game->size()
            || game->mid(link.LienPosD, link.LienPosF - 1 - link.LienPosD) != link.LienTexte)
            std::abort();
    }

    const QString editor = bdxcreator::readNoticeArea(path);
    if (editor != bdxcreator::noticeAreaText(bytes) || editor.contains(u'\n'))
        std::abort();
    if (!editor.isEmpty() && (!editor.endsWith(u'\r') || editor.endsWith(QLatin1String("\r\r"))))
        std::abort();
    return 0;
}
