#include "windows/NoteStyleWork.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace brindlex::notices {

namespace {

// Counts in a sheet's text what may start a selector. An entity of the
// note's HTML may stand for either sign, so it counts too.
qint64 selectorSigns(QStringView text)
{
    return std::count_if(text.begin(), text.end(),
                         [](QChar c) { return c == u'{' || c == u',' || c == u'&'; });
}

// Tags that Qt's reader closes as soon as they open.
bool closesAtOnce(QStringView tag)
{
    return tag == u"img" || tag == u"br" || tag == u"hr" || tag == u"meta";
}

// Reads an HTML note as Qt's HTML reader does, as far as where each tag
// begins and ends and what text follows it: a tag begins at each "<"
// outside a tag and a comment, its name and attributes are words (quoted or
// not), and it ends at the next ">" after them.
class HtmlScan
{
public:
    explicit HtmlScan(QStringView html)
        : m_text(html)
    {
    }

    StyleWork run()
    {
        StyleWork work;
        // The elements open, and how many of each name, so that a closing
        // tag of no open element costs nothing.
        std::vector<QString> open;
        QHash<QString, qint64> opened;
        const auto push = [&open, &opened](const QString& tag) {
            open.push_back(tag);
            ++opened[tag];
        };
        const auto popTo = [&open, &opened](qsizetype size) {
            while (qsizetype(open.size()) > size) {
                --opened[open.back()];
                open.pop_back();
            }
        };
        qsizetype sheetStart = -1;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos++] != u'<')
                continue;
            const qsizetype tagStart = m_pos - 1;
            eatSpace();
            if (at(u'!')) {
                // A comment or a declaration: a sheet's text goes on after it.
                ++m_pos;
                if (at(u'-') && at(u'-', 1)) {
                    const qsizetype end = m_text.indexOf(u"-->", m_pos + 2);
                    m_pos = end >= 0 ? end + 3 : m_text.size();
                } else {
                    skipPast(u'>');
                }
                continue;
            }
            if (sheetStart >= 0) {
                work.ownSheets.emplace_back(sheetStart, tagStart - sheetStart);
                work.ownSelectors += selectorSigns(m_text.sliced(sheetStart, tagStart - sheetStart));
                sheetStart = -1;
            }
            if (at(u'/')) {
                ++m_pos;
                const QString tag = word().trimmed().toString().toLower();
                skipPast(u'>');
                if (opened.value(tag) > 0)
                    popTo(std::prev(std::find(open.rbegin(), open.rend(), tag).base()) - open.begin());
                continue;
            }
            // A name with an entity may read as any tag: taken as a sheet.
            QString tag = word().toString().toLower();
            if (tag.contains(u'&'))
                tag = QStringLiteral("&");
            if (m_pos < m_text.size() && m_text[m_pos].isSpace())
                attributes();
            bool closed = false;
            while (m_pos < m_text.size() && m_text[m_pos] != u'>') {
                closed = closed || m_text[m_pos] == u'/';
                ++m_pos;
            }
            ++m_pos;

            // Where it goes among the open elements: a paragraph or an item
            // ends one just before it; a cell or a row outside a table gets
            // one.
            if ((tag == u"p" || tag == u"li") && !open.empty() && open.back() == tag)
                popTo(qsizetype(open.size()) - 1);
            const auto inside = [&opened](const QString& name) { return opened.value(name) > 0; };
            const QString table = QStringLiteral("table");
            const QString row = QStringLiteral("tr");
            if ((tag == u"td" || tag == u"th") && !inside(row)) {
                if (!inside(table))
                    push(table);
                push(row);
            } else if (tag == row && !inside(table)) {
                push(table);
            }
            work.visits += qint64(open.size()) + 1;
            if (closed || closesAtOnce(tag))
                continue;
            push(tag);
            if (tag == u"style" || tag == u"&")
                sheetStart = std::min(m_pos, m_text.size());
        }
        if (sheetStart >= 0) {
            work.ownSheets.emplace_back(sheetStart, m_text.size() - sheetStart);
            work.ownSelectors += selectorSigns(m_text.sliced(sheetStart));
        }
        return work;
    }

private:
    bool at(QChar c, qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() && m_text[m_pos + ahead] == c;
    }

    void eatSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace() && m_text[m_pos] != QChar::ParagraphSeparator)
            ++m_pos;
    }

    void skipPast(QChar end)
    {
        while (m_pos < m_text.size()) {
            if (m_text[m_pos++] == end)
                break;
        }
    }

    // A word of a tag: quoted, or up to a space, "<", "=", ">" or "/>".
    QStringView word()
    {
        const qsizetype size = m_text.size();
        if (at(u'"') || at(u'\'')) {
            const QChar quote = m_text[m_pos++];
            const qsizetype start = m_pos;
            while (m_pos < size) {
                const QChar c = m_text[m_pos++];
                // Qt lets a backslash keep a single quote in the word.
                if (c == quote && (quote == u'"' || m_text[m_pos - 2] != u'\\'))
                    return m_text.sliced(start, m_pos - 1 - start);
            }
            return m_text.sliced(start);
        }
        const qsizetype start = m_pos;
        while (m_pos < size) {
            const QChar c = m_text[m_pos++];
            if (c == u'>' || (c == u'/' && at(u'>')) || c == u'<' || c == u'=' || c.isSpace()) {
                --m_pos;
                break;
            }
        }
        return m_text.sliced(start, m_pos - start);
    }

    void attributes()
    {
        while (m_pos < m_text.size()) {
            eatSpace();
            if (at(u'>') || at(u'/'))
                break;
            if (word().isEmpty())
                break;
            eatSpace();
            if (at(u'=')) {
                ++m_pos;
                eatSpace();
                word();
            }
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

StyleWork styleWorkOf(QStringView html)
{
    return HtmlScan(html).run();
}

qint64 selectorsIn(QByteArrayView css)
{
    return std::count_if(css.begin(), css.end(), [](char c) { return c == '{' || c == ','; });
}

} // namespace brindlex::notices
