/*
 * Plays each sound twice at the same moment, once by the program and once by a control process,
 * and weighs the recordings of their two sinks against each other. playOrdered() goes through
 * playWhole(), which notes where each recording stands, starts both plays, waits until both settle
 * and passes the reasons found by notWhole() to judge(). judge() sorts the play into counts and
 * lists, which verdict() turns into a failure, a skip or neither. Once m_error is set the row is
 * over: freshControl() and playWhole() return false at once, and verdict() gives it back.
 */
#include "ControlledPlays.h"

#include "SharedTools.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <limits>
#include <optional>

namespace testsupport {

namespace {

// A play that nothing of has been heard once the recording holds this much
// past its sound's length from its asking (at its default latency, the
// recorder delivers up to 2 s late: what it held at the asking lags that
// much behind) is taken as silent.
constexpr qint64 kSilentAfterMs = 3000;

} // namespace

ControlPlayer::ControlPlayer(const QString& address)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), address);
    m_process.setProcessEnvironment(environment);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    endWithTest(m_process);
    m_process.start(binDir() + QStringLiteral("/bdx_control_player"), QStringList());
    if (!m_process.waitForStarted(kWaitBoundMs)) {
        m_error = QStringLiteral("the control's player cannot be started: ") + m_process.errorString();
        return;
    }
    // Ready once the media library has started (a scan of its plugins in a
    // fresh cache takes seconds on a busy machine).
    const bool ready = waitUntil(
        [this] {
            m_told += m_process.readAllStandardOutput();
            // Output may come in pieces, so it is gathered and searched for the whole line. A
            // player that has ended stops the wait early, and the test below then tells it from
            // one that is ready.
            return m_told.contains("ready\n") || m_process.state() == QProcess::NotRunning;
        },
        3 * kWaitBoundMs);
    if (!ready || !m_told.contains("ready\n"))
        m_error = QStringLiteral("the control's player did not start: ") + QString::fromLocal8Bit(m_told);
    // What was told while starting is dropped, so that failure() reads lines about plays alone.
    m_told.clear();
}

ControlPlayer::~ControlPlayer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // It ends at the end of its orders.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kWaitBoundMs)) {
        m_process.kill();
        // The second wait lets the killed process be reaped before its QProcess is destroyed.
        m_process.waitForFinished(kWaitBoundMs);
    }
}

void ControlPlayer::order(const QByteArray& line)
{
    // An order to a player that has ended is dropped here; failure() is where that end is told.
    if (m_process.state() == QProcess::Running)
        m_process.write(line + '\n');
}

void ControlPlayer::play(const QString& path, bool looping)
{
    m_told.clear();
    // What the former play left, both in m_told and still in the pipe, goes before the new order
    // is written, so that it is not taken for a failure of the new play.
    m_process.readAllStandardOutput();
    order("play " + SoundServer::sinkName(Sink::Control).toLatin1() + (looping ? " 1 " : " 0 ")
          + QFile::encodeName(path));
}

void ControlPlayer::stop()
{
    order("stop");
}

QString ControlPlayer::failure()
{
    // Added to what was read before and kept until the next play(), so a second call gives the
    // same failures again.
    m_told += m_process.readAllStandardOutput();
    if (m_process.state() == QProcess::NotRunning)
        return QStringLiteral("the control's player ended");
    QStringList failures;
    for (const QByteArray& line : m_told.split('\n')) {
        if (line.startsWith("failed"))
            failures << QString::fromLocal8Bit(line);
    }
    return failures.join(QStringLiteral("; "));
}

// The recorders are waited for only once the control's player is ready, and the first error met is
// the one kept. The address is stored because freshControl() needs it for each new player.
ControlledPlays::ControlledPlays(const SoundServer& server, Listening listening)
    : m_program(server, listening, Sink::Program)
    , m_control(server, listening, Sink::Control)
    , m_address(server.address())
{
    if (!freshControl())
        return;
    if (!m_program.waitStarted())
        m_error = m_program.error();
    else if (!m_control.waitStarted())
        m_error = QStringLiteral("the control's sink: ") + m_control.error();
}

bool ControlledPlays::freshControl()
{
    if (!m_error.isEmpty())
        return false;
    // The former player is ended, and waited for by its destructor, before the new one starts, so
    // that the two do not share the control's sink.
    m_player.reset();
    m_player.emplace(m_address);
    m_error = m_player->error();
    return m_error.isEmpty();
}

bool ControlledPlays::playWhole(const QString& path, qint64 clipMs, qint64 wholeMs, const std::function<void()>& play)
{
    if (!m_error.isEmpty())
        return false;
    // Taken before either play is asked for, so that no beginning is missed. Each recording has a
    // position of its own, so the two are not interchangeable.
    const qint64 programFrom = m_program.recordedMs();
    const qint64 controlFrom = m_control.recordedMs();
    m_player->play(path);
    play();
    QElapsedTimer asked;
    asked.start();
    // The sound after the asking has ended, or none came once the recording
    // holds well past where it would have ended.
    const auto settled = [&](SinkRecording& recording, qint64 from) {
        // A recorder that ended will hold nothing more: it counts as settled, and the row is
        // stopped after the wait.
        if (!recording.recording())
            return true;
        const SinkRecording::Sound sound = recording.soundFrom(from, std::numeric_limits<int>::max());
        if (sound.beganMs >= 0)
            return sound.ended;
        // For a clip of 1000 ms, the clock and the recording must both have gone 4000 ms on. A
        // recording 2000 ms behind at the asking then still reaches 2000 ms past it.
        return asked.elapsed() >= clipMs + kSilentAfterMs && recording.recordedMs() >= from + clipMs + kSilentAfterMs;
    };
    // The result is not looked at: a sound still unsettled at the bound is judged by what the
    // recording holds.
    waitUntil([&] { return settled(m_program, programFrom) && settled(m_control, controlFrom); },
              int(clipMs + kSilentAfterMs) + kWaitBoundMs);
    if (!m_program.recording() || !m_control.recording()) {
        m_error = QStringLiteral("a recorder ended");
        return false;
    }
    const bool clicks = clicksTold(path);
    const SinkRecording::Sound heard = m_program.soundFrom(programFrom, kLoudToneHeardPeak);
    const SinkRecording::Sound controlHeard = m_control.soundFrom(controlFrom, kLoudToneHeardPeak);
    QString controlWhy = notWhole(controlHeard, wholeMs, clicks);
    // What the player itself tells of a failure takes the place of what was concluded from the
    // recording.
    if (const QString failed = m_player->failure(); !failed.isEmpty())
        controlWhy = failed;
    // Where each began and ended, from the asking: a sound cut at its start
    // or at its end shows there.
    qInfo("play %d (%s): %lld ms heard in one piece, %lld to %lld ms after the asking; the control's %lld ms, %lld to "
          "%lld ms",
          m_plays + 1, qPrintable(QFileInfo(path).fileName()), heard.firstPieceMs, heard.beganMs - programFrom,
          heard.endMs - programFrom, controlHeard.firstPieceMs, controlHeard.beganMs - controlFrom,
          controlHeard.endMs - controlFrom);
    judge(QFileInfo(path).fileName(), notWhole(heard, wholeMs, clicks), controlWhy,
          clicks ? heard.edgeClickMs : 0);
    // A spoiled play returns true as well: false means that the row cannot go on.
    return true;
}

bool ControlledPlays::playOrdered(const QString& path, qint64 clipMs, qint64 wholeMs, ProgramProcess& program,
                                  const QByteArray& verb, const QByteArray& argument, bool busy)
{
    int number = 0;
    const bool played = playWhole(path, clipMs, wholeMs, [&] {
        number = program.order(verb, argument);
        // Sent after the play's order, so that the program is given the play before it is kept
        // busy.
        if (busy)
            program.order("busy");
    });
    // Sent even where playWhole() failed, so that the program is not left busy.
    if (busy)
        program.order("rest");
    // Looked at only after a play was made: number is still 0 where playWhole() returned before
    // calling play().
    if (played && !program.done(number)) {
        m_error = QStringLiteral("the program did not carry out its order \"%1\": %2")
                      .arg(QString::fromLatin1(verb), QString::fromLocal8Bit(program.told()));
        return false;
    }
    return played;
}

void ControlledPlays::judge(const QString& what, const QString& programWhy, const QString& controlWhy,
                            qint64 programEdgeClickMs)
{
    // Counts spoiled controls too, which is what lets more() end a row on a machine that spoils
    // them all.
    ++m_plays;
    const QString play = QStringLiteral("play %1 (%2)").arg(m_plays).arg(what);
    if (!controlWhy.isEmpty()) {
        // The machine's: told, not counted.
        qInfo("%s: the control's play was spoiled (%s), not counted%s", qPrintable(play), qPrintable(controlWhy),
              programWhy.isEmpty() ? "" : qPrintable(QStringLiteral("; the program's: ") + programWhy));
        m_uncontrolled << play + QStringLiteral(": ") + controlWhy;
        return;
    }
    ++m_controlled;
    if (!programWhy.isEmpty()) {
        qInfo("%s: %s, where the control's was heard whole", qPrintable(play), qPrintable(programWhy));
        m_spoiled << play + QStringLiteral(": ") + programWhy;
    } else if (programEdgeClickMs > 0) {
        qInfo("%s: whole, %lld ms of clicks at its very start or end", qPrintable(play), programEdgeClickMs);
        m_edgeClicked << play;
    }
}

ControlledPlays::Verdict ControlledPlays::verdict() const
{
    if (!m_error.isEmpty())
        return {m_error, QString()};
    const qsizetype spoiled = m_spoiled.size();
    // At least a quarter of the plays judged, in doubt or not.
    const bool pastChance = spoiled * kDoubtPlaysPerRow >= kSpoiledFailing * m_controlled;
    if (spoiled >= kSpoiledFailing || (spoiled > kSpoiledAllowed && pastChance))
        return {QStringLiteral("%1 of %2 plays not heard as they should be where the control's were: %3")
                    .arg(spoiled)
                    .arg(m_controlled)
                    .arg(m_spoiled.join(QStringLiteral("; "))),
                QString()};
    // Strictly more than half: 4 of 8 passes, 5 of 8 fails.
    if (2 * m_edgeClicked.size() > m_controlled)
        return {QStringLiteral("%1 of %2 plays clicked at their very start or end, more than the test server's splice: %3")
                    .arg(m_edgeClicked.size())
                    .arg(m_controlled)
                    .arg(m_edgeClicked.join(QStringLiteral("; "))),
                QString()};
    if (m_controlled >= kControlledAtLeast)
        return {};
    const QString few = QStringLiteral("only %1 of %2 plays had their control heard as it should be, too few to judge: "
                                       "this machine spoiled the media library's own plays (%3)")
                            .arg(m_controlled)
                            .arg(m_plays)
                            .arg(m_uncontrolled.join(QStringLiteral("; ")));
    if (underCi())
        return {few, QString()};
    return {QString(), few};
}

QString notWhole(const SinkRecording::Sound& sound, qint64 wholeMs, bool clicksTold)
{
    if (sound.beganMs < 0)
        return QStringLiteral("not heard");
    // Equal sums mean that all the clicks lie at the edges: 3 ms of 3 passes, 3 ms of 5 does not.
    if (sound.firstPieceMs >= wholeMs && (!clicksTold || sound.clickMs == sound.edgeClickMs))
        return QString();
    QString why = QStringLiteral("%1 ms heard in one piece (%2 pieces, %3 ms in all), %4 ms of clicks")
                      .arg(sound.firstPieceMs)
                      .arg(sound.pieces)
                      .arg(sound.heardMs)
                      .arg(clicksTold ? sound.clickMs : 0);
    if (clicksTold && sound.clickMs > 0)
        why += QStringLiteral(" (the first %1 ms from its start)").arg(sound.firstClickMs);
    return why;
}

} // namespace testsupport
