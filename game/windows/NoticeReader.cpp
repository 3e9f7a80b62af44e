#include "windows/NoticeReader.h"

#include "CardGameFormat.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace brindlex::notices {

QString withCrLineEnds(const QString& text)
{
    QString result = text;
    // CR LF must go first: were LF replaced before it, each CR LF would become two CRs and show as
    // an extra empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    result.replace(u'\n', u'\r');
    return result;
}

std::optional<QString> readNoticeText(const QFileInfo& file)
{
    QByteArray bytes;
    if (readRegularFile(file.filePath(), kMaxNoticeBytes, bytes) != ReadStatus::Ok)
        return std::nullopt;
    QStringDecoder decoder(Fncts::DefAppEncod.orUtf8());
    const QString text = decoder.decode(bytes);
    return withCrLineEnds(text);
}

QFileInfo findCopyrightNotice(const QFileInfo& gameFolder)
{
    if (!Fncts::PasNil_Existe_Alias(gameFolder, true))
        return {};
    const QDir folder(gameFolder.filePath());
    QFileInfo notice(folder.filePath(common::kCopyrightFileName));
    if (!Fncts::PasNil_Existe_Alias(notice, true))
        notice = QFileInfo(folder.filePath(QStringLiteral("Copyright")));
    // The fallback name is not checked for existence, so a result may still name a missing file.
    if (notice.isSymLink())
        notice = Fncts::GetTargetItem_f(notice);
    return notice;
}

PairNote findPairNote(const QFileInfo& gameFolder, qint16 taillTextPaire, const QString& pairName)
{
    PairNote note;
    // A refused argument returns the default PairNote: an empty file and exists false.
    if (Fncts::IsNone(gameFolder) || taillTextPaire < 0 || !Fncts::IsPlainComponent(pairName))
        return note;
    // Size 0 has no suffix; size 3, for example, gives "NotesCartes#3".
    const QString notes = taillTextPaire == 0 ? QStringLiteral("NotesCartes")
                                              : QStringLiteral("NotesCartes#%1").arg(taillTextPaire);
    const QString folder = QDir(gameFolder.filePath()).filePath(notes);
    for (const char* ending : {".txt", ".htm", ".html"}) {
        note.file = QFileInfo(common::checkedChildPath(folder, pairName + QLatin1String(ending)));
        note.exists = Fncts::PasNil_Existe_Alias(note.file, true);
        if (note.exists)
            break;
    }
    return note;
}

NoteKind noteKindFor(const QString& fileName)
{
    // The endings cannot be confused, as "x.html" does not end with ".htm". The number cut off
    // below must match the ending's length: "Lion.HTML" loses 5 characters and gives the title
    // "Lion".
    const auto ends = [&fileName](const char* ending) {
        return fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
    };
    if (ends(".txt"))
        return {NoteView::Text, fileName.left(fileName.size() - 4)};
    if (ends(".htm"))
        return {NoteView::Html, fileName.left(fileName.size() - 4)};
    if (ends(".html"))
        return {NoteView::Html, fileName.left(fileName.size() - 5)};
    return {NoteView::Unknown, QStringLiteral("Error")};
}

bool pairNotePlaceUsable(const std::array<qint64, 4>& place, QSize screen)
{
    // The sums are made in qint64. A place of 100, 50, 700, 900 fits a screen of 1920 by 1080 (800
    // and 950), but not one only 800 high.
    return place[0] >= 0 && place[1] >= 38 && place[0] + place[2] <= screen.width()
        && place[1] + place[3] <= screen.height();
}

std::array<qint64, 4> defaultPairNotePlace(const QRect& mainWindow, QSize screen)
{
    std::array<qint64, 4> place {};
    // The width is set before the left, and the top before the height, because each is computed
    // from the other. A main window at left 100, 1001 wide, gives 100 + 150.5, cut to 250; a
    // screen 768 high gives a height of 768 - 70 = 698.
    place[2] = 700;
    place[0] = qint64(std::trunc(mainWindow.left() + (mainWindow.width() - double(place[2])) / 2.0));
    place[1] = 50;
    place[3] = std::min<qint64>(900, screen.height() - (place[1] + 20));
    return place;
}

ReleaseAction releaseAction(const std::vector<NoticeLink>& links, int posCarM, int release)
{
    ReleaseAction action;
    // A release at most one position from the press counts as a click. The link is sought at the
    // press position, strictly between its two bounds, and the first match wins; without a match
    // the selection rules below apply.
    if (std::abs(release - posCarM) <= 1) {
        for (const NoticeLink& link : links) {
            if (link.LienPosD < posCarM && posCarM < link.LienPosF) {
                action.link = link.LienTexte;
                return action;
            }
        }
    }
    if (posCarM < release) {
        // Position p is offset p - 1, and both end characters are selected: a press at 5 and a
        // release at 9, or the reverse, give start 4 and length 5. The limit at 0 covers a
        // position of 0. Equal positions leave the start unset and the length 0.
        const int start = std::max(0, posCarM - 1);
        action.selectionStart = start;
        action.selectionLength = release - start;
    } else if (release < posCarM) {
        const int start = std::max(0, release - 1);
        action.selectionStart = start;
        action.selectionLength = posCarM - start;
    }
    return action;
}

bool isInsideFolder(const QUrl& url, const QString& root)
{
    if (root.isEmpty() || !(url.isLocalFile() || (url.scheme().isEmpty() && !url.path().isEmpty())))
        return false;
    // A regular file at the end of its links, told by one look before they
    // are resolved one by one: most names a note asks for in their thousands
    // name nothing.
    const QFileInfo named(url.isLocalFile() ? url.toLocalFile() : url.path());
    if (!named.isFile())
        return false;
    const QString found = named.canonicalFilePath();
    // The size test comes first because it keeps at() within the text. The slash test refuses a
    // sibling folder that merely begins alike: with root "/games/Lion", "/games/Lion2/a.png"
    // fails.
    return found.size() > root.size() && found.startsWith(root) && found.at(root.size()) == u'/';
}

} // namespace brindlex::notices
