/*
 * Fills a text document from HTML or plain text and adapts it to the view's layout. NoteDocument
 * answers the resources Qt requests through a callback and keeps the valid answers. The two
 * readers set font and wrap before the content; placePictureBreaks comes later, once the width is
 * set, and again after each change of width. Changes found while walking the fragments are
 * gathered first and applied afterwards, because editing alters the fragments and lines being
 * walked.
 */
#include "windows/NoteLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>

#include <utility>
#include <vector>

namespace brindlex::notices {

namespace {

// Marks the line breaks that placePictureBreaks places before pictures.
constexpr int kPlacedBreak = QTextFormat::UserProperty + 1;

// The wrap that the note window's view gives its text.
void wrapAsTheView(QTextDocument& note)
{
    QTextOption option = note.defaultTextOption();
    // Set only when it differs, since setting the option can make Qt lay the whole note out again.
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        note.setDefaultTextOption(option);
    }
}

} // namespace

NoteDocument::NoteDocument(Resources resources, QObject* parent)
    : QTextDocument(parent)
    , m_resources(std::move(resources))
{
}

void NoteDocument::setResources(Resources resources)
{
    m_resources = std::move(resources);
    m_answers.clear();
}

QVariant NoteDocument::loadResource(int type, const QUrl& name)
{
    // The type is part of the key, as one name may be asked for both as a sheet and as a picture.
    const auto key = std::make_pair(type, name);
    if (const auto kept = m_answers.constFind(key); kept != m_answers.cend())
        return *kept;
    const QVariant answer = m_resources ? m_resources(type, name) : QVariant();
    // An invalid answer is not kept, so its name is asked again next time; an empty byte array is
    // valid and is kept.
    if (answer.isValid())
        m_answers.insert(key, answer);
    return answer;
}

void readNote(QTextDocument& note, const QString& html, const QFont& font)
{
    note.setUndoRedoEnabled(false);
    note.setDefaultFont(font);
    wrapAsTheView(note);
    note.setHtml(html);

    struct Unread
    {
        int at;
        int length;
        QTextImageFormat picture;
    };
    std::vector<Unread> unread;
    for (QTextBlock block = note.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            if (!picture.isValid())
                continue;
            bool changed = false;
            for (const int side : {int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight)}) {
                // Only negative sides go: a picture with width -1 and height 40 loses its width
                // and keeps its height.
                if (picture.hasProperty(side) && picture.doubleProperty(side) < 0) {
                    picture.clearProperty(side);
                    changed = true;
                }
            }
            if (changed)
                unread.push_back({fragment.position(), fragment.length(), picture});
        }
    }
    QTextCursor cursor(&note);
    for (const Unread& one : unread) {
        cursor.setPosition(one.at);
        cursor.setPosition(one.at + one.length, QTextCursor::KeepAnchor);
        // Replaces the whole format, because merging could not remove a property. The text keeps
        // its length, so the positions gathered above stay right.
        cursor.setCharFormat(one.picture);
    }
}

std::vector<NoticeLink> readPlainNote(QTextDocument& note, const QString& text, const QFont& font, int boldLength)
{
    note.setUndoRedoEnabled(false);
    note.setDefaultFont(font);
    wrapAsTheView(note);
    note.setPlainText(text);
    QTextCursor cursor(&note);
    // A boldLength of 5 selects positions 0 to 5, the characters 0 to 4; zero or less leaves the
    // text plain.
    if (boldLength > 0) {
        cursor.setPosition(0);
        cursor.setPosition(boldLength, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
    }
    std::vector<NoticeLink> links = findLinks(text);
    QTextCharFormat linkFormat;
    linkFormat.setFontUnderline(true);
    linkFormat.setForeground(QColor(0, 0, 255));
    for (const NoticeLink& link : links) {
        // The selection's end is exclusive: LienPosD 10 and LienPosF 21 select 10 to 20, the
        // characters 10 to 19. Merging keeps the bold where a link overlaps it.
        cursor.setPosition(link.LienPosD);
        cursor.setPosition(link.LienPosF - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(linkFormat);
    }
    return links;
}

bool placePictureBreaks(QTextDocument& note)
{
    // Breaks from an earlier call come out before anything is measured; left in, they would hide
    // where the pictures wrap at the present width.
    std::vector<std::pair<int, int>> placed;
    for (QTextBlock block = note.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().hasProperty(kPlacedBreak))
                placed.emplace_back(it.fragment().position(), it.fragment().length());
        }
    }
    QTextCursor cursor(&note);
    if (!placed.empty()) {
        cursor.beginEditBlock();
        // Goes from last to first, so that the earlier positions stay valid: with breaks at 10 and
        // 50, removing the one at 50 leaves 10 unmoved.
        for (auto at = placed.rbegin(); at != placed.rend(); ++at) {
            cursor.setPosition(at->first);
            cursor.setPosition(at->first + at->second, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
    }

    // A picture that begins a line other than its paragraph's first, after
    // no line break, did not fit beside what comes before it.
    std::vector<std::pair<int, QTextCharFormat>> wrapped;
    for (QTextBlock block = note.begin(); block.isValid(); block = block.next()) {
        bool laidOut = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // Each picture is one character, and neighbours of the same format share a fragment,
            // so every position is tested.
            for (int at = fragment.position(); at < fragment.position() + fragment.length(); ++at) {
                const int offset = at - block.position();
                if (offset == 0 || note.characterAt(at - 1) == QChar::LineSeparator)
                    continue;
                // Asking for the block's rectangle makes Qt lay it out, without which its lines
                // could not be read; once per block is enough.
                if (!std::exchange(laidOut, true))
                    note.documentLayout()->blockBoundingRect(block);
                const QTextLine line = block.layout()->lineForTextPosition(offset);
                // For a picture at offset 30, a second line that starts at 30 gets a break; one
                // that starts at 24 has text before the picture and gets none.
                if (!line.isValid() || line.lineNumber() == 0 || line.textStart() != offset)
                    continue;
                // The break takes the picture's text format, without the picture.
                QTextCharFormat format = fragment.charFormat();
                // Otherwise the break would itself count as a picture in later walks.
                format.setObjectType(QTextFormat::NoObject);
                for (const int property : {int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                                           int(QTextFormat::ImageHeight)})
                    format.clearProperty(property);
                // The mark by which the next call finds this break and takes it out.
                format.setProperty(kPlacedBreak, true);
                wrapped.emplace_back(at, format);
            }
        }
    }
    if (!wrapped.empty()) {
        cursor.beginEditBlock();
        for (auto at = wrapped.rbegin(); at != wrapped.rend(); ++at) {
            cursor.setPosition(at->first);
            cursor.insertText(QString(QChar::LineSeparator), at->second);
        }
        cursor.endEditBlock();
    }
    // Also true when the same breaks went out and came back, since the document was edited all the
    // same.
    return !placed.empty() || !wrapped.empty();
}

std::optional<qsizetype> noteMessageLength(const QByteArray& buffer)
{
    if (buffer.size() < kNoteMessageHead)
        return std::nullopt;
    // The length leaves out the head, and the rest of the message need not have arrived: bytes 5,
    // 1, 0, 0 give 5 + 256 = 261.
    return qsizetype(qFromLittleEndian<quint32>(buffer.constData()));
}

} // namespace brindlex::notices
