#pragma once

// Every fixed duration of the programs in one place: the frame floor of the
// animations, the waits counted in sixtieths of a second, the polling steps
// of the request server, and the time bounds that keep the program from
// waiting forever on a sound, a thread or the network.
//
// Waits are taken through platform/Ticks.h, so that tests (speed 0) never
// sleep on real time.

#include <QtGlobal>

namespace platform::timings {

// A tick is a sixtieth of a second; a configured wait of n ticks is slept as
// n * kMsPerTick milliseconds.
inline constexpr qint64 kMsPerTick = 16;

// No animation frame is shorter than this.
inline constexpr qint64 kFrameFloorMs = 16;

// The worker-request server is woken as soon as the poster suspends or ends;
// while the way is not clear it looks again with its timer: after
// kServerFirstMs for the first few times while a worker still runs (the
// poster may be about to suspend), else every kServerPollMs (a dialog is
// open, a worker still runs).
inline constexpr int kServerFirstMs = 1;
inline constexpr int kServerPollMs = 50;

// Polling step of the waits that watch a state (a sound still playing, a
// thread still running).
inline constexpr int kPollStepMs = 10;

// Sound: the guard against starting sounds in quick succession, the gap
// between repeated beeps, and the bounds on loading and probing a sound file.
inline constexpr qint64 kPlayGuardTicks = 5;
inline constexpr quint16 kBeepGapTicks = 10;
inline constexpr int kSoundLoadTimeoutMs = 3000;
inline constexpr int kSoundProbeTimeoutMs = 3000;
// Extra time granted beyond a clip's length before it counts as ended.
inline constexpr int kSoundEndMarginMs = 250;
// A play that waits on a sound server that hangs, to begin or to go on,
// counts as ended once the server has shown the hang this long
// (SoundServerWatch.h): the turn it holds goes on. The play itself goes on,
// and is heard should the server answer, unless a newer sound has been
// asked meanwhile. A server that answers shows no hang, however busy the
// machine.
inline constexpr int kSoundHangBoundMs = 500;
// A hang lasts over an unbroken run of looks at the sound server, each within
// this long of the one before: a look later than that (nobody waited on the
// server meanwhile, which may have answered) starts a new run, unless the
// server has not run at all since (SoundServerWatch.h). Looks come every
// kPollStepMs while a play is waited on; a busy machine delays some.
inline constexpr int kSoundHangLookGapMs = 250;
// Looks at the sound server ask for a new search of the process's
// connections to it once the last search ended this long ago.
inline constexpr int kSoundServerSearchGapMs = 100;
// A play that has not begun, where no hang shows, counts as ended once the
// whole process has waited on something outside it (ThreadStates.h) this
// long where the sound server is watched (one that took the play and never
// answers, its bytes read), kSoundHangBoundMs where it cannot be (a server
// over the network). Whatever the process does meanwhile, a play that is not
// a loop and has not begun counts as ended this long plus its sound's length
// (a load's bound while unknown) after it was asked.
inline constexpr int kSoundBeginWaitBoundMs = kSoundLoadTimeoutMs;
// How often a playing sound's flow to its sink is looked at: each move
// tells that its play goes on.
inline constexpr int kPlayerFlowMs = 200;

// At start the media module waits for the main window's first frame, at
// most this long.
inline constexpr int kMediaHoldMaxMs = 3000;

// As the application object goes, the media framework's thread is waited
// for at most this long; one held by a sound server that hangs is left.
inline constexpr int kMediaEndWaitMs = 500;
// Before that, the media library's own start under way (its plugins loaded:
// seconds when they are scanned anew after an update) is waited for at most
// this long.
inline constexpr int kMediaLoadEndWaitMs = 20000;

// Pause between the end of an automatically dealt game and the next deal.
inline constexpr quint16 kAutoDealPauseTicks = 30;

// Joining a worker at quit, after its stop request: the bound of the wait.
inline constexpr int kThreadJoinTimeoutMs = 5000;

// A worker that asks the main thread for something (a sound clip) waits at
// most this long for the answer.
inline constexpr int kMainThreadCallTimeoutMs = 5000;

// HTTPS GET of the version file: the transfer bound and the largest body read.
inline constexpr int kHttpTimeoutMs = 15000;
inline constexpr qint64 kHttpMaxBodyBytes = 64 * 1024;

// The update check's answer (a page or a failure) is handed to its message
// box by the main window's timer after kUpdateAnswerMs; while the menus are
// off, the timer tries again every kUpdateRetryMs.
inline constexpr int kUpdateAnswerMs = 1;
inline constexpr int kUpdateRetryMs = 1000;

// A later start of a program waits at most this long for the running one
// to answer, looking again every kForwardStepMs.
inline constexpr int kForwardAnswerMs = 5000;
inline constexpr int kForwardStepMs = 20;

// A start that the running program tells it is closing asks it again every
// kClosingAskMs, and waits as long as it still answers that it is closing.
// It gives up once it has had no answer for kClosingWaitMs: as long as a
// close can take, the game's three worker joins and as much again as a
// start waits for an answer, for the writes after them.
inline constexpr int kClosingWaitMs = 3 * kThreadJoinTimeoutMs + kForwardAnswerMs;
inline constexpr int kClosingAskMs = 1000;

// The running program drops a connection to its channel that has not sent
// its request within kChannelIdleMs, keeps at most kChannelMaxConnections
// open (the oldest goes first), and looks every kChannelRelistenMs whether
// it still listens.
inline constexpr int kChannelIdleMs = 5000;
inline constexpr int kChannelMaxConnections = 32;
inline constexpr int kChannelRelistenMs = 1000;

// A write's shared lock on its folder is tried every kFolderLockStepMs for at
// most kFolderLockWaitMs: a cleaning holds its exclusive lock for
// milliseconds, and a lock that another user's process holds must not stall
// the program.
inline constexpr int kFolderLockWaitMs = 500;
inline constexpr int kFolderLockStepMs = 5;

} // namespace platform::timings
