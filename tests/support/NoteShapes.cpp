/*
 * Builds test notes as bytes in memory, from an ordinary page to ones with deep nesting, long
 * class lists, chained imports or many pictures. Most builders return a NoteShape, which
 * writeNoteShape turns into files, so the names inside the HTML must agree with the names it
 * writes: note.css for the linked sheet, the map's keys for imported ones. The ordinary body and
 * sheet serve both the plain note and the import chain. writeArrivingPictures works apart from
 * this: it writes its files itself and returns names that picturesNote can show.
 */
#include "NoteShapes.h"

#include "BigPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace testsupport {

namespace {

const QByteArray kLink = "<link rel=\"stylesheet\" type=\"text/css\" href=\"note.css\">";

QByteArray number(int n)
{
    return QByteArray::number(n);
}

// name() gives "#rrggbb", so kOrdinaryHighlight (0, 176, 0) becomes "#00b000".
QByteArray hex(const QColor& colour)
{
    return colour.name().toLatin1();
}

// 296 rules of the kinds a site's sheet holds, matching nothing of the note.
QByteArray ordinaryRules()
{
    QByteArray rules;
    // The four kinds take turns, 74 rules of each: i = 5 gives the second kind, for div.box-5 and
    // ul.menu-5. The four rules that ordinarySheet appends bring the sheet to 300.
    for (int i = 0; i < 296; ++i) {
        const QByteArray n = number(i);
        switch (i % 4) {
        case 0:
            rules += ".part-" + n + " p.lead, #intro-" + n
                + " em { font-family: \"DejaVu Sans\", Arial, Helvetica, sans-serif; color: rgba(10, 20, 30, 0.5); }\n";
            break;
        case 1:
            rules += "div.box-" + n + " span, ul.menu-" + n
                + " li a { font-family: Georgia, \"Times New Roman\", serif; background-color: rgba(200, 210, 220, 0.3); }\n";
            break;
        case 2:
            rules += "#nav-" + n + " a, .foot-" + n
                + " strong { text-decoration: underline; font-weight: bold; margin: 1px 2px 3px 4px; }\n";
            break;
        default:
            rules += "table.grid-" + n + " td, .aside-" + n
                + " h3 { font-size: 10pt; color: rgba(50, 60, 70, 0.9); padding-left: 12px; }\n";
            break;
        }
    }
    return rules;
}

QByteArray ordinarySheet()
{
    return ordinaryRules() + "h1 { color: " + hex(kOrdinaryTitle) + "; }\np { color: "
        + hex(kOrdinaryText) + "; font-size: 14pt; }\nspan.hl { color: " + hex(kOrdinaryHighlight)
        + "; }\nbody { background-color: " + hex(kOrdinaryBody) + "; }\n";
}

// 25 paragraphs give sections of 10, 10 and 5. The outer loop stops once section * 10 reaches
// paragraphs, so no section is left empty, and 0 gives the title alone. Classes count from 0,
// headings from 1.
QByteArray ordinaryBody(int paragraphs)
{
    QByteArray body = "<h1>Les animaux de la ferme</h1>\n";
    for (int section = 0; section * 10 < paragraphs; ++section) {
        body += "<div class=\"section-" + number(section) + "\"><h2>Partie " + number(section + 1) + "</h2>\n";
        for (int p = 0; p < 10 && section * 10 + p < paragraphs; ++p) {
            body += "<p>Le chat dort au soleil, <span class=\"hl\">le chien veille sur la cour</span>, "
                    "<a href=\"https://exemple.fr/animaux/"
                + number(p) + "\">la poule</a> picore et <em>le coq</em> chante avant le jour.</p>\n";
        }
        body += "</div>\n";
    }
    return body;
}

} // namespace

NoteShape ordinaryNote(int paragraphs, bool inlineSheet)
{
    const QByteArray sheet = ordinarySheet();
    const QByteArray body = ordinaryBody(paragraphs);
    const QByteArray head = inlineSheet ? "<style>" + sheet + "</style>" : kLink;
    // An inline sheet leaves the second field empty, which makes writeNoteShape write no note.css.
    return {"<html><head>" + head + "</head><body>" + body + "</body></html>", inlineSheet ? QByteArray() : sheet};
}

// The note has no x or y element, so neither rule can match, and ruling out such an ancestor means
// looking through all the enclosing divisions, more of them as depth grows.
NoteShape nestedDivisionsNote(int depth)
{
    return {"<html><head><style>x div { color: red; } y div span { color: blue; }</style></head><body>"
                + QByteArray("<div>").repeated(depth) + "<span>Un chat</span>" + QByteArray("</div>").repeated(depth)
                + "</body></html>",
            {}};
}

// The rules name "k" classes and the paragraphs carry "c" classes, so no comparison ends early
// with a match: 200 paragraphs of 2,000 classes against 3,000 rules are 1.2 billion pairs when
// compared one by one.
NoteShape classListsNote()
{
    QByteArray sheet;
    for (int i = 0; i < 3000; ++i)
        sheet += ".k" + number(i) + " { color: #0000ff; }\n";
    QByteArray classes;
    for (int i = 0; i < 2000; ++i)
        classes += (i == 0 ? "c" : " c") + number(i);
    QByteArray body;
    for (int p = 0; p < 200; ++p)
        body += "<p class=\"" + classes + "\">Un chat</p>\n";
    return {"<html><head>" + kLink + "</head><body>" + body + "</body></html>", sheet};
}

// The ~= selector matches one whole word of a space-separated list. The words begin with "w" and
// the rules ask for "z" words, so a rule is refused only once the whole list is ruled out.
NoteShape titleWordsNote()
{
    QByteArray sheet;
    for (int i = 0; i < 3000; ++i)
        sheet += "p[title~=\"z" + number(i) + "\"] { color: #0000ff; }\n";
    QByteArray words;
    for (int i = 0; i < 2000; ++i)
        words += (i == 0 ? "w" : " w") + number(i);
    QByteArray body;
    for (int p = 0; p < 200; ++p)
        body += "<p title=\"" + words + "\">Un chat</p>\n";
    return {"<html><head>" + kLink + "</head><body>" + body + "</body></html>", sheet};
}

// Depth 2 and copies 3 give six tables in three stacks, with the text once in the innermost cell
// of each stack.
NoteShape nestedTablesNote(int depth, int copies)
{
    const QByteArray nested = QByteArray("<table border=\"1\" cellpadding=\"2\"><tr><td>").repeated(depth) + "Un chat"
        + QByteArray("</td></tr></table>").repeated(depth);
    return {"<html><body>" + nested.repeated(copies) + "</body></html>", {}};
}

NoteShape longWordNote(int letters)
{
    return {"<html><body><p>Note</p><p>" + QByteArray(letters, 'x') + "</p></body></html>", {}};
}

QByteArray longWordText(int letters)
{
    return "Note\n" + QByteArray(letters, 'x');
}

NoteShape tableNote(int rows)
{
    QByteArray body;
    for (int row = 0; row < rows; ++row)
        body += "<tr><td>Ligne " + number(row) + "</td><td>un chat</td><td>un chien</td></tr>\n";
    return {"<html><body><p>Note</p><table border=\"1\">" + body + "</table></body></html>", {}};
}

// The names go into src without escaping, so they must hold no quote or other character that HTML
// treats specially.
NoteShape picturesNote(int paragraphs, const QStringList& pictures)
{
    QByteArray body = "<p>Note</p>\n";
    for (int p = 0; p < paragraphs; ++p)
        body += "<p>Le chat dort au soleil, le chien veille sur la cour " + number(p) + ".</p>\n";
    for (const QString& picture : pictures)
        body += "<p><img src=\"" + picture.toUtf8() + "\"></p>\n";
    return {"<html><body>" + body + "</body></html>", {}};
}

NoteShape importChainNote(int sheets)
{
    NoteShape note;
    note.html = "<html><head><style>@import url(\"chain1.css\");</style></head><body>" + ordinaryBody(200)
        + "</body></html>";
    // With sheets = 3, chain1 imports chain2 and chain2 imports chain3, which gets the ordinary
    // sheet after the loop. With 1 the loop adds nothing and chain1 holds that sheet. The note
    // itself asks for chain1, so sheets must be at least 1.
    for (int k = 1; k < sheets; ++k) {
        note.imported.insert(QStringLiteral("chain%1.css").arg(k),
                             "@import url(\"chain" + number(k + 1) + ".css\");\n");
    }
    note.imported.insert(QStringLiteral("chain%1.css").arg(sheets), ordinarySheet());
    return note;
}

NoteShape manyImportsNote(int names, bool oneSheet)
{
    // With oneSheet the names "s.css?0", "s.css?1" differ only after the question mark, so one
    // file, s.css, can answer them all. Otherwise the names are "i0.css", "i1.css" and so on.
    const QByteArray name = oneSheet ? "s.css?" : "i";
    const QByteArray ending = oneSheet ? "" : ".css";
    QByteArray imports;
    // An import takes at most 23 bytes besides its number, so 30 is enough up to seven digits. The
    // cast keeps the product from overflowing int.
    imports.reserve(qsizetype(names) * 30);
    for (int k = 0; k < names; ++k)
        imports += "@import url(\"" + name + number(k) + ending + "\");\n";
    NoteShape note {"<html><head><style>" + imports
                        + "</style></head><body><p>Note</p><p>One sentence.</p></body></html>",
                    {}};
    if (oneSheet)
        note.imported.insert(QStringLiteral("s.css"), "p { color: " + hex(kOrdinaryText) + "; }\n");
    return note;
}

NoteShape manyBackgroundsNote(int names)
{
    QByteArray divisions;
    divisions.reserve(qsizetype(names) * 60);
    for (int k = 0; k < names; ++k)
        divisions += "<div style=\"background-image:url(b" + number(k) + ".png)\"></div>\n";
    return {"<html><body><p>Note</p><p>One sentence.</p>" + divisions + "</body></html>", {}};
}

QStringList writeArrivingPictures(const QString& folder, int pairs)
{
    // Of shades that compress little, cut at half its bytes.
    QImage shades(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < shades.height(); ++y) {
        for (int x = 0; x < shades.width(); ++x)
            shades.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !shades.save(&buffer, "PNG"))
        return {};
    // A PNG begins with its header, so the first half still declares 400 x 300 while the pixel
    // data breaks off.
    const QByteArray cut = png.left(png.size() / 2);
    QStringList names;
    for (int i = 0; i < pairs; ++i) {
        const QString black = QStringLiteral("g%1.png").arg(i);
        const QString broken = QStringLiteral("c%1.png").arg(i);
        QFile file(folder + u'/' + broken);
        // A failure returns an empty list at once, but the files already written stay in folder.
        if (!writeBlackPng(folder + u'/' + black, QSize(12000, 1000), true) || !file.open(QIODevice::WriteOnly)
            || file.write(cut) != cut.size())
            return {};
        names << black << broken;
    }
    return names;
}

bool writeNoteShape(const QString& folder, const QString& name, const NoteShape& note)
{
    // Truncate replaces an earlier file of the same name, and comparing sizes turns a short write
    // into a failure.
    const auto write = [&folder](const QString& file, const QByteArray& bytes) {
        QFile out(folder + u'/' + file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    // mkpath also succeeds on a folder that exists. For an empty sheet nothing is written, so a
    // note.css already in the folder stays there.
    if (!QDir().mkpath(folder) || !write(name, note.html)
        || !(note.sheet.isEmpty() || write(QStringLiteral("note.css"), note.sheet)))
        return false;
    for (auto it = note.imported.cbegin(); it != note.imported.cend(); ++it) {
        if (!write(it.key(), it.value()))
            return false;
    }
    return true;
}

} // namespace testsupport
