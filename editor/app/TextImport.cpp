/*
 * Turns a text file's bytes into material for cards: lines, then two cells from each line.
 * Separate helpers put one word on each line, number game names, and translate held keys into
 * fitting choices.
 */
#include "app/TextImport.h"

#include "CardGameFormat.h"
#include "Fncts/Small.h"
#include "platform/KeyService.h"

namespace bdxcreator {

QStringList importedLines(const QByteArray& content)
{
    QByteArray bytes = content;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = common::toCrLineEnds(QString::fromUtf8(bytes));
    // The line end that closes the file ends its last line.
    if (text.endsWith(u'\r'))
        text.chop(1);
    // Only one closing line end was dropped, so "a\rb\r\r" still gives "a", "b" and an empty line.
    // Empty content gives one empty line.
    return text.split(u'\r');
}

std::pair<QString, QString> importedCells(const QString& line)
{
    const qsizetype tab1 = line.indexOf(u'\t');
    if (tab1 < 0)
        return {line, QString()};
    const qsizetype tab2 = line.indexOf(u'\t', tab1 + 1);
    // Anything from the second tab on is dropped: "a\tb\tc" gives "a" and "b".
    return {line.left(tab1), tab2 < 0 ? line.mid(tab1 + 1) : line.mid(tab1 + 1, tab2 - tab1 - 1)};
}

QString ReplEspEoF(const QString& text)
{
    QString result = text;
    result.replace(u'\r', u' ');
    qsizetype first = 0;
    while (first < result.size() && result.at(first) == u' ')
        ++first;
    qsizetype last = result.size();
    while (last > first && result.at(last - 1) == u' ')
        --last;
    result = result.mid(first, last - first);
    // One pass only shortens a run (four spaces become two), so it repeats until no pair is left.
    // " le  chat " ends as "le\rchat".
    while (result.contains(QStringLiteral("  ")))
        result.replace(QStringLiteral("  "), QStringLiteral(" "));
    result.replace(u' ', u'\r');
    return result;
}

QString importedGameName(const QString& fileBaseName, qint16 counter)
{
    if (counter <= 0)
        return fileBaseName;
    // Two digits are a minimum: 3 gives "-03", 120 gives "-120".
    return fileBaseName + u'-' + QString::number(counter).rightJustified(2, u'0');
}

FittingKeys fittingKeys(Qt::KeyboardModifiers held, bool shortcutKeyHeld, bool textCardShown, bool title)
{
    FittingKeys keys;
    // Shift overrides the other keys, whose choices then keep their initial values. Without it,
    // autoSize follows from fillHeight or widestWord, which both need a text card shown.
    if (held.testFlag(Qt::ShiftModifier)) {
        keys.autoSize = textCardShown;
    } else {
        keys.oneWordPerLine = held.testFlag(Qt::MetaModifier);
        keys.fillHeight = textCardShown && shortcutKeyHeld;
        keys.widestWord = textCardShown && held.testFlag(Qt::AltModifier);
        keys.autoSize = keys.fillHeight || keys.widestWord;
    }
    keys.title = title;
    return keys;
}

FittingKeys heldFittingKeys(bool textCardShown, bool title)
{
    return fittingKeys(platform::keys().modifiers(), Fncts::KbAsyncShCutKey(), textCardShown, title);
}

QString osKeyName()
{
    return QStringLiteral("Super");
}

} // namespace bdxcreator
