#include "windows/ScoresFile.h"

#include "Fncts/CoDec.h"
#include "SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace brindlex {

namespace {

QString key()
{
    return QString::fromLatin1(ScoresFile::CleScores);
}

// A scores file is a few kilobytes; more than this is not one.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// Lines of text ended by CR LF, CR or LF.
QStringList splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

} // namespace

ScoresTable::ScoresTable()
{
    clear();
}

void ScoresTable::clear()
{
    MNom.fill(QString());
    MChrono.fill(QString());
    MScore.fill(QString::fromLatin1(ScoresFile::EmptyScore));
}

namespace ScoresFile {

ReadResult Read(const QString& path, ScoresTable& table)
{
    table.clear();
    if (path.isEmpty())
        return ReadResult::NoFile;
    const QFileInfo info(path);
    if (!info.exists())
        return ReadResult::Missing;
    // A folder, a FIFO or a device would never give a scores file, and could block.
    if (!info.isFile() || info.size() > kMaxFileSize)
        return ReadResult::ReadError;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::ReadError;
    const QByteArray bytes = file.read(kMaxFileSize);
    if (file.error() != QFileDevice::NoError)
        return ReadResult::ReadError;
    return Parse(bytes, table);
}

ReadResult Parse(const QByteArray& bytes, ScoresTable& table)
{
    table.clear();
    const QStringList lines = splitLines(QString::fromUtf8(bytes));
    ScoresTable read;
    for (int j = 0; j < ScoresTable::NbSlots; ++j) {
        // A line past the end of the file is an empty line, which is not a slot.
        const QString line = j < lines.size() ? lines[j] : QString();
        const QStringList fields = Fncts::CoDec(line, key(), false, 1).split(QLatin1Char('\t'));
        if (fields.size() != 3)
            return ReadResult::BadLine;
        read.MNom[j] = fields[0];
        read.MChrono[j] = fields[1];
        read.MScore[j] = fields[2];
    }
    table = read;
    return ReadResult::Ok;
}

QByteArray Text(const ScoresTable& table)
{
    QByteArray content;
    for (int i = 0; i < ScoresTable::NbSlots; ++i) {
        const QString plain = table.MNom[i] + QLatin1Char('\t') + table.MChrono[i] + QLatin1Char('\t') + table.MScore[i];
        content += Fncts::CoDec(plain, key(), true, 1).toUtf8();
        content += "\r\n";
    }
    return content;
}

WriteResult Write(const QString& path, const ScoresTable& table)
{
    if (path.isEmpty())
        return WriteResult::NoFile;
    if (!common::saveFileAtomically(path, Text(table)))
        return WriteResult::WriteError;
    return WriteResult::Ok;
}

} // namespace ScoresFile

} // namespace brindlex
