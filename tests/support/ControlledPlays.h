#pragma once

// Plays of the programs' sounds judged beside a control: for each play, the
// media library's own player (playbin, run by bdx_control_player, nothing of
// the programs in it) plays the same file at the same moment, at the same
// sound server, to a sink of its own recorded apart. A busy machine spoils a
// play now and then, the control's as well as the program's: a play counts
// only where its control was heard as it should be, and a control spoiled
// is told. A row fails where the program's plays are spoiled and their
// controls' are not; it fails too (under CI; elsewhere it is skipped) when
// too few of its plays had a control heard as it should be, since it then
// judged too little.
//
// A heavily loaded machine starves the program's player and the control's
// alike (at load 25, both underflowed at the sound server as often, and
// each lost 3 to 5 % of its plays where the other's was whole), and 2 such
// plays of 8 then come by chance in 3 to 6 % of rows. A row whose program
// lost 2 or 3 of its first eight judges eight more, and fails at 4 of 16:
// where chance spoils 3.5 % of the program's plays alone, a row fails
// 0.14 % of the time, at 5 %, 0.5 %; a fault of the program's that spoils
// a quarter of its plays fails it half of the time, half of them 96 % of
// the time, and one heard whole in 30 % of its plays passes 0.13 % of the
// time.
//
// A click in a sound's very first or very last 10 ms alone does not spoil
// a play: the test server's null sinks rewind what they rendered ahead when
// a stream comes or goes, and a recorder at 20 ms has already been handed
// part of it, so the recording splices silence to the tone mid-wave. It
// hits about 1 sound in 15 to 20 at random, the media library's own player
// as often as the programs (and none with the sinks' rewinds turned off).
// A pop of the program's own comes at every play: a row fails where more
// than half of its counted plays click so.
//
// The program plays in a process of its own (ProgramProcess.h), as a user
// runs it: the judge's work (the recordings read and weighed as they come)
// and the program's share no process, so that neither waits on the other.
//
// Use, in a row:
//   testsupport::ControlledPlays plays(server, Listening::AsADesktop);
//   QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
//   for (int n = 0; plays.more(); ++n)
//       QVERIFY2(plays.playOrdered(path, 1000, 900, program, "play"), qPrintable(plays.error()));
//   BDX_VERIFY_HEARD(plays);

#include "ProgramProcess.h"
#include "SoundServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <optional>

namespace testsupport {

// The plays a row judges, each with a control heard as it should be, and
// how many of them may be spoiled: a row makes plays until it has as many,
// at most half as many again (a control spoiled adds one play). The fewest
// plays it judges.
inline constexpr int kPlaysPerRow = 8;
inline constexpr int kSpoiledAllowed = 1;
inline constexpr int kMostPlays = kPlaysPerRow + kPlaysPerRow / 2;
inline constexpr int kControlledAtLeast = 6;
// A row in doubt (more plays spoiled than allowed, fewer than
// kSpoiledFailing) judges twice as many plays; it fails at kSpoiledFailing,
// or where at least a quarter of the plays it judged were spoiled.
inline constexpr int kDoubtPlaysPerRow = 2 * kPlaysPerRow;
inline constexpr int kDoubtMostPlays = 2 * kMostPlays;
inline constexpr int kSpoiledFailing = kDoubtPlaysPerRow / 4;

// The control's player, a process of its own playing to the control's sink
// of the server at address, until it goes. Its orders never wait.
class ControlPlayer
{
public:
    explicit ControlPlayer(const QString& address);
    ~ControlPlayer();
    ControlPlayer(const ControlPlayer&) = delete;
    ControlPlayer& operator=(const ControlPlayer&) = delete;

    // Empty once it is ready to play; else why it is not.
    QString error() const { return m_error; }
    // Plays the file at path from its start, once or again and again
    // without a gap until stop(); a play under way is dropped first.
    void play(const QString& path, bool looping = false);
    // Drops the play under way at once.
    void stop();
    // What it told of a play that failed since the last play, or empty.
    QString failure();

private:
    void order(const QByteArray& line);

    QProcess m_process;
    QByteArray m_told;
    QString m_error;
};

class ControlledPlays
{
public:
    // Both sinks recorded as listening says, from a silence; the control's
    // player ready.
    ControlledPlays(const SoundServer& server, Listening listening);

    // Empty while the row may go on; else why it cannot (a recorder or the
    // control's player that does not run): the row fails with it.
    QString error() const { return m_error; }
    // Whether the row makes another play: fewer than kPlaysPerRow had a
    // control heard as it should be, and fewer than kMostPlays were made;
    // in doubt, the same of kDoubtPlaysPerRow and kDoubtMostPlays. A row
    // that has already failed makes no more.
    bool more() const
    {
        if (!m_error.isEmpty() || m_spoiled.size() >= kSpoiledFailing)
            return false;
        if (m_spoiled.size() > kSpoiledAllowed)
            return m_controlled < kDoubtPlaysPerRow && m_plays < kDoubtMostPlays;
        return m_controlled < kPlaysPerRow && m_plays < kMostPlays;
    }

    // One play of a loud tone (SoundFixtures.h) of clipMs in the file at
    // path: play() makes the program's play as the control starts its own
    // of the same file. Heard whole: at least wholeMs in one piece, and
    // without a click where one can be told (clicksTold()) but at its very
    // start or end (above). Waits until both sounds have ended, or would
    // have. False when the row cannot go on.
    bool playWhole(const QString& path, qint64 clipMs, qint64 wholeMs, const std::function<void()>& play);
    // The same play made by the program's process on its order (verb and
    // argument, ProgramProcess::order()), its main thread kept busy from
    // then until both sounds have ended when busy; false too when the
    // program did not carry the order out.
    bool playOrdered(const QString& path, qint64 clipMs, qint64 wholeMs, ProgramProcess& program,
                     const QByteArray& verb, const QByteArray& argument = QByteArray(), bool busy = false);

    // The control's player started anew, beside a program started anew, so
    // that its first play stands beside the program's first (each loads
    // the media library's parts for a format as it first plays one). False
    // when the row cannot go on.
    bool freshControl();

    // A play that the row made and judged itself (a stop, a loop): why the
    // program's was not heard as it should be, and why the control's was
    // not, each empty when it was; the milliseconds of clicks at the very
    // start or end of the program's that did not spoil it.
    void judge(const QString& what, const QString& programWhy, const QString& controlWhy,
               qint64 programEdgeClickMs = 0);

    // The recordings of the programs' sink and of the control's, and the
    // control's player, for the plays a row makes itself.
    SinkRecording& program() { return m_program; }
    SinkRecording& control() { return m_control; }
    ControlPlayer& controlPlayer() { return *m_player; }

    // Why the row fails, or why it is skipped, or neither.
    struct Verdict
    {
        QString failure;
        QString skip;
    };
    Verdict verdict() const;

private:
    SinkRecording m_program;
    SinkRecording m_control;
    QString m_address; // the server's
    std::optional<ControlPlayer> m_player;
    QString m_error;
    int m_plays = 0;
    int m_controlled = 0;       // plays whose control was heard as it should be
    QStringList m_spoiled;      // of those, the program's plays not heard so
    QStringList m_uncontrolled; // the plays whose control was not
    QStringList m_edgeClicked;  // of the counted, the program's whole plays that clicked at an edge
};

// Why a sound so heard is not heard whole (at least wholeMs in one piece,
// and without a click but at its very start or end where clicks are told),
// or empty.
QString notWhole(const SinkRecording::Sound& sound, qint64 wholeMs, bool clicksTold);

} // namespace testsupport

// Fails the row on the plays' verdict, or skips it.
#define BDX_VERIFY_HEARD(plays)                                          \
    do {                                                                 \
        const testsupport::ControlledPlays::Verdict verdict_ = (plays).verdict(); \
        if (!verdict_.failure.isEmpty())                                 \
            QFAIL(qPrintable(verdict_.failure));                         \
        if (!verdict_.skip.isEmpty())                                    \
            QSKIP(qPrintable(verdict_.skip));                            \
    } while (false)
