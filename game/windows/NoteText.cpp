/*
 * Turns an HTML note into plain text in one forward scan, and finds the web links of a plain text.
 * The scan sends each "<" to the tag reader, each "&" to the entity reader and any other character
 * to the text, and all three write to one output string. White space is held back as a flag until
 * a visible character follows it, so line and cell breaks can drop it. Named entities stay spelled
 * out in the output with their places noted, and are decoded together once the scan is over. The
 * link search is separate and works on text that is already plain.
 */
#include "windows/NoteText.h"

#include <QHash>
#include <QStringList>
#include <QTextDocumentFragment>

#include <algorithm>
#include <iterator>

namespace brindlex::notices {

namespace {

// A no-break space is not among these, so one written in the note or as "&#160;" is kept as a
// character and not gathered with its neighbours.
bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Elements that begin and end a line of their own.
bool isBlock(QStringView tag)
{
    // Compared exactly, so the tag must already be in lower case.
    static const QStringList blocks {
        QStringLiteral("p"),     QStringLiteral("div"),   QStringLiteral("h1"),         QStringLiteral("h2"),
        QStringLiteral("h3"),    QStringLiteral("h4"),    QStringLiteral("h5"),         QStringLiteral("h6"),
        QStringLiteral("li"),    QStringLiteral("ul"),    QStringLiteral("ol"),         QStringLiteral("dl"),
        QStringLiteral("dt"),    QStringLiteral("dd"),    QStringLiteral("tr"),         QStringLiteral("table"),
        QStringLiteral("pre"),   QStringLiteral("hr"),    QStringLiteral("blockquote"), QStringLiteral("center"),
        QStringLiteral("address"), QStringLiteral("body"), QStringLiteral("html"),
    };
    return blocks.contains(tag);
}

// Elements whose content is not shown as text.
bool isHidden(QStringView tag)
{
    return tag == u"style" || tag == u"script" || tag == u"title";
}

// Reads an HTML note as Qt's HTML reader does, as far as where each tag
// begins and ends: a tag begins at each "<" outside a tag and a comment, its
// name and attributes are words (quoted or not), and it ends at the next
// ">" after them.
class TextScan
{
public:
    explicit TextScan(QStringView html)
        : m_html(html)
    {
    }

    QString run()
    {
        // Each branch steps past the character it looked at before doing anything else, which is
        // what makes the loop end.
        while (m_pos < m_html.size()) {
            const QChar c = m_html[m_pos];
            if (c == u'<') {
                ++m_pos;
                tag();
            } else if (c == u'&') {
                ++m_pos;
                entity();
            } else {
                ++m_pos;
                character(c);
            }
        }
        return finished();
    }

private:
    // False past the end of the note, so callers may look ahead without checking the length.
    bool at(QChar c, qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_html.size() && m_html[m_pos + ahead] == c;
    }

    void eatSpace()
    {
        while (m_pos < m_html.size() && m_html[m_pos].isSpace())
            ++m_pos;
    }

    // Without the end mark, the rest of the note is passed over: an unclosed comment or style
    // sheet leaves no text after it.
    void skipPast(QStringView end)
    {
        const qsizetype found = m_html.indexOf(end, m_pos, Qt::CaseInsensitive);
        m_pos = found >= 0 ? found + end.size() : m_html.size();
    }

    // A word of a tag: quoted, or up to a space, "<", "=", ">" or "/>".
    QStringView word()
    {
        const qsizetype size = m_html.size();
        if (at(u'"') || at(u'\'')) {
            const QChar quote = m_html[m_pos++];
            const qsizetype start = m_pos;
            while (m_pos < size) {
                const QChar c = m_html[m_pos++];
                // Qt lets a backslash keep a single quote in the word.
                if (c == quote && (quote == u'"' || m_html[m_pos - 2] != u'\\'))
                    return m_html.sliced(start, m_pos - 1 - start);
            }
            return m_html.sliced(start);
        }
        const qsizetype start = m_pos;
        while (m_pos < size) {
            const QChar c = m_html[m_pos];
            if (c == u'>' || (c == u'/' && at(u'>', 1)) || c == u'<' || c == u'=' || c.isSpace())
                break;
            ++m_pos;
        }
        return m_html.sliced(start, m_pos - start);
    }

    // Past the tag's attributes and its ">".
    void tagEnd()
    {
        for (;;) {
            eatSpace();
            // A note may stop in the middle of a tag.
            if (m_pos >= m_html.size())
                return;
            if (at(u'>')) {
                ++m_pos;
                return;
            }
            if (word().isEmpty())
                ++m_pos;
        }
    }

    void tag()
    {
        eatSpace();
        if (at(u'!')) {
            skipPast(at(u'-', 1) && at(u'-', 2) ? u"-->" : u">");
            return;
        }
        const bool closing = at(u'/');
        if (closing)
            ++m_pos;
        const QString name = word().toString().toLower();
        tagEnd();
        if (name == u"br") {
            m_out += u'\n';
            // Each break adds its own line end, so two in a row leave an empty line, unlike
            // newLine().
            m_space = false;
        } else if (name == u"td" || name == u"th") {
            if (!closing)
                separate(u'\t');
        } else if (isBlock(name)) {
            // Runs for the opening and the closing tag alike; as newLine() adds nothing at the
            // start of a line, "<p>a</p><p>b</p>" gives "a" and "b" on adjoining lines.
            newLine();
            if (name == u"pre")
                m_pre = !closing;
        } else if (isHidden(name) && !closing) {
            // The content is jumped over as a whole, so a "<" or "&" in a script or sheet is never
            // taken for markup. The search stops after the name in the closing tag, and tagEnd()
            // takes what is left of that tag.
            skipPast(QStringLiteral("</") + name);
            tagEnd();
        }
    }

    void entity()
    {
        qsizetype end = m_pos;
        // The bound lets a name have 33 characters at most.
        while (end < m_html.size() && end - m_pos <= 32 && (m_html[end].isLetterOrNumber() || m_html[end] == u'#'))
            ++end;
        // Not an entity, as in "a & b": the sign is text, and m_pos still stands just after it, so
        // what follows is read as usual.
        if (end == m_pos || end >= m_html.size() || m_html[end] != u';') {
            character(u'&');
            return;
        }
        const QStringView name = m_html.sliced(m_pos, end - m_pos);
        m_pos = end + 1;
        if (name.startsWith(u'#')) {
            bool ok = false;
            // "&#65;" and "&#x41;" both give "A".
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code)) {
                // A code above 0xFFFF becomes two QChars, hence the loop. Going through
                // character() makes "&#32;" gather with other spaces like a typed one.
                for (const QChar c : QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1))
                    character(c);
                return;
            }
        }
        // Named ones are decoded at the end, all at once.
        character(QChar(u'&'));
        // Taken after character() has written any held space and the "&", so the sign is at this
        // index less one.
        const qsizetype at = m_out.size();
        m_out += name;
        m_out += u';';
        m_entities.append({at - 1, name.toString()});
    }

    void character(QChar c)
    {
        // Only noted here: "a", a space, a line end and "b" come out as "a b", and spaces at the
        // end of a line are never written.
        if (!m_pre && isHtmlSpace(c)) {
            m_space = true;
            return;
        }
        if (m_space && !m_out.isEmpty() && m_out.back() != u'\n' && m_out.back() != u'\t')
            m_out += u' ';
        m_space = false;
        m_out += c;
    }

    // Nothing is added at the start of a line, so the first cell of a row has no tab before it:
    // cells "a" and "b" give "a", a tab, "b".
    void separate(QChar c)
    {
        if (!m_out.isEmpty() && m_out.back() != u'\n')
            m_out += c;
        m_space = false;
    }

    void newLine()
    {
        if (!m_out.isEmpty() && m_out.back() != u'\n')
            m_out += u'\n';
        m_space = false;
    }

    // The text, its named entities decoded by Qt's own table, in one reading
    // of them alone.
    QString finished()
    {
        QStringList names;
        QHash<QString, QString> decoded;
        // Each distinct name is decoded once, however often the note uses it. Its own spelling is
        // stored first and stays if no line comes back for it.
        for (const Entity& entity : std::as_const(m_entities)) {
            if (!decoded.contains(entity.name)) {
                decoded.insert(entity.name, u'&' + entity.name + u';');
                names.append(entity.name);
            }
        }
        if (!names.isEmpty()) {
            QString html;
            // One name to a line, so that line i of the result belongs to names.at(i).
            for (const QString& name : std::as_const(names))
                html += u'&' + name + QStringLiteral(";<br>");
            const QStringList lines = QTextDocumentFragment::fromHtml(html).toPlainText().split(u'\n');
            for (qsizetype i = 0; i < names.size() && i < lines.size(); ++i)
                decoded.insert(names.at(i), lines.at(i));
        }
        QString text;
        qsizetype from = 0;
        // Replaces by recorded place and never reads the result again, so "&amp;lt;" ends as the
        // text "&lt;" and not as "<". For "a&amp;b" the entity is at 1, and the copy goes on from
        // 1 + 3 + 2 = 6, the "b".
        for (const Entity& entity : std::as_const(m_entities)) {
            text += QStringView(m_out).sliced(from, entity.at - from);
            text += decoded.value(entity.name);
            from = entity.at + entity.name.size() + 2;
        }
        text += QStringView(m_out).sliced(from);
        // Closing block tags leave a line end after the last line.
        while (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }

    struct Entity
    {
        qsizetype at; // of its "&" in m_out
        QString name;
    };

    // A view only: the note's characters must outlive the scan.
    QStringView m_html;
    qsizetype m_pos = 0;
    QString m_out;
    QList<Entity> m_entities;
    // White space was met since the last character written, and is not yet in m_out.
    bool m_space = false;
    bool m_pre = false;
};

} // namespace

QString noteText(QStringView html)
{
    return TextScan(html).run();
}

bool isUrlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
        return true;
    // ASCII only: an accented letter or a space ends a link.
    static constexpr char16_t signs[] = u"-_.~!*'();@&=+$,[]?%#:/";
    // The array's last element is its terminating null, left out so that a null character does not
    // count as part of a link.
    return std::find(std::begin(signs), std::end(signs) - 1, u) != std::end(signs) - 1;
}

std::vector<NoticeLink> findLinks(const QString& text)
{
    static const QString https = QStringLiteral("https://");
    static const QString http = QStringLiteral("http://");
    std::vector<NoticeLink> links;
    const qsizetype n = text.size();
    qsizetype from = 0; // index where the next search starts
    for (;;) {
        const qsizetype secure = text.indexOf(https, from, Qt::CaseInsensitive);
        const qsizetype plain = text.indexOf(http, from, Qt::CaseInsensitive);
        if (secure < 0 && plain < 0)
            break;
        const bool isSecure = plain < 0 || (secure >= 0 && secure < plain);
        const qsizetype start = isSecure ? secure : plain;
        qsizetype end = start + (isSecure ? https.size() : http.size());
        while (end < n && isUrlCharacter(text.at(end)))
            ++end;
        links.push_back({int(start), int(end) + 1, text.mid(start, end - start)});
        // The next search starts at the link's second character.
        from = start + 1;
    }
    return links;
}

} // namespace brindlex::notices
