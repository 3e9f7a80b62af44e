// Times the start of a program until its main window is mapped, for the
// launch benchmark (bench/bench_launch.sh).
//
// It watches the root window of $DISPLAY for windows being mapped, starts the
// program, and prints the milliseconds from the start to the mapping of the
// first top-level window at least 832 x 600 large (smaller windows, such as
// side windows shown first, do not count). The program is then ended.
//
// Run: bench_launch_watch <program> [arguments...]
// Exit status: 0 with the time printed; 1 when no such window came within
// 60 s or the program could not be started or ended first.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kMinWidth = 832;
constexpr int kMinHeight = 600;
constexpr auto kTimeout = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

bool largeEnough(xcb_connection_t* conn, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr), &std::free);
    return geometry && geometry->width >= kMinWidth && geometry->height >= kMinHeight;
}

// Ends the program: a polite request first, then a kill.
void end(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 1;
    }
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // Watch before starting: the round trip makes sure the server has it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }

    int status = 1;
    pollfd watched{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (status != 0 && Clock::now() - start < kTimeout) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before showing its window\n", argv[1]);
            xcb_disconnect(conn);
            return 1;
        }
        poll(&watched, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            const Clock::time_point now = Clock::now();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && status != 0) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (!map->override_redirect && largeEnough(conn, map->window)) {
                    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(now - start).count());
                    status = 0;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(conn))
            break;
    }
    if (status != 0)
        std::fprintf(stderr, "no window of %dx%d or more was mapped\n", kMinWidth, kMinHeight);
    end(pid);
    xcb_disconnect(conn);
    return status;
}
