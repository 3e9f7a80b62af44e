#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace brindlex {

// The best-scores table of one configuration of play, slot 0 the best. An
// empty slot holds no name, no time and the score "9999999.99".
struct ScoresTable
{
    static constexpr int NbSlots = 20;

    ScoresTable();
    // Makes every slot empty.
    void clear();
    bool operator==(const ScoresTable&) const = default;

    std::array<QString, NbSlots> MNom;    // player names
    std::array<QString, NbSlots> MChrono; // times as shown, "01:02:05'67"
    std::array<QString, NbSlots> MScore;  // seconds as "0000000.00"
};

// Reading and writing one scores file: 20 scrambled lines, each the name, a
// Tab, the time and a Tab and the score, ending with CR LF.
namespace ScoresFile {

// The key that scrambles every scores file; the same in every build, so that
// every build reads every scores file.
inline constexpr char CleScores[] = "bertinvalorq";

inline constexpr char EmptyScore[] = "9999999.99";

enum class ReadResult {
    Ok,        // the table holds the file's 20 slots
    NoFile,    // no path was given
    Missing,   // no file yet: the normal case of a configuration never played
    BadLine,   // a line missing or not made of three fields
    ReadError, // the file could not be read (not a regular file, too large, read failure)
};

enum class WriteResult {
    Ok,
    NoFile,    // no path was given; nothing written
    WriteError // nothing replaced: the old file, if any, is whole
};

// Fills table from the file at path. Anything but Ok leaves every slot empty:
// a table is never a mix of a file and what was there before.
ReadResult Read(const QString& path, ScoresTable& table);

// Reads a scores file's content, as Read does once the file is read.
ReadResult Parse(const QByteArray& bytes, ScoresTable& table);

// The file text of the 20 slots: scrambled lines ending with CR LF.
QByteArray Text(const ScoresTable& table);

// Writes the 20 slots as they are into the file at path, replacing it whole.
WriteResult Write(const QString& path, const ScoresTable& table);

} // namespace ScoresFile

} // namespace brindlex
