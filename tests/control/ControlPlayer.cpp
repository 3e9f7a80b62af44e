// The control of the tests that hear sounds: the media library's own player
// (playbin, with its own choices: its audio sink gives the pipeline its
// clock), a pipeline per play as the programs make them, playing a file to
// the sink of the sound server that it is told. Nothing of the programs is
// in it, so that a play it loses is the machine's. It reads its orders on
// its standard input, a line each, and tells on its standard output:
//
//   play SINK LOOP PATH   plays PATH (from its start) to the sink SINK of
//                         the server that PULSE_SERVER names; LOOP 1 plays
//                         it again and again without a gap until a stop.
//                         A play under way is dropped first. Tells "ended"
//                         once its sink has played its last sample, or
//                         "failed" with why.
//   stop                  drops the play under way at once.
//
// It ends at the end of its input. The media library starts as it starts,
// and its first player is made then, as the programs make theirs before
// their first sound.

#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Control
{
    GMainLoop* loop = nullptr;
    GstElement* playbin = nullptr;
    std::string uri;
    bool looping = false;
    std::string pending; // what came on the input and is not yet a whole line
};

void tell(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void drop(Control& control)
{
    if (control.playbin == nullptr)
        return;
    // What its bus still holds is no longer told.
    GstBus* bus = gst_element_get_bus(control.playbin);
    gst_bus_remove_watch(bus);
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
    // As the programs drop a play: its threads stopped before its audio sink
    // closes (a loop's next pass readied meanwhile asked the closed sink, and
    // the library's sound client aborted).
    control.looping = false;
    gst_element_set_state(control.playbin, GST_STATE_READY);
    gst_element_set_state(control.playbin, GST_STATE_NULL);
    gst_object_unref(control.playbin);
    control.playbin = nullptr;
}

// The library's thread that reads the sound: a looping play goes on from the
// sound's start as a pass ends, without a gap.
void queueNextPass(GstElement* playbin, gpointer data)
{
    const auto* control = static_cast<const Control*>(data);
    if (control->looping)
        g_object_set(playbin, "uri", control->uri.c_str(), nullptr);
}

gboolean told(GstBus*, GstMessage* message, gpointer data)
{
    auto& control = *static_cast<Control*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        drop(control);
        tell("ended");
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const std::string why = std::string("failed ") + (error != nullptr ? error->message : "");
        g_clear_error(&error);
        drop(control);
        tell(why.c_str());
    }
    return G_SOURCE_CONTINUE;
}

void play(Control& control, const std::string& sink, bool looping, const std::string& path)
{
    drop(control);
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (uri == nullptr) {
        g_clear_error(&error);
        tell("failed: no URI for the file");
        return;
    }
    control.uri = uri;
    g_free(uri);
    control.looping = looping;
    control.playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* audioSink = gst_element_factory_make("pulsesink", nullptr);
    if (control.playbin == nullptr || audioSink == nullptr) {
        if (audioSink != nullptr)
            gst_object_unref(gst_object_ref_sink(audioSink));
        tell("failed: no playbin or pulsesink (scripts/install-deps installs them)");
        return;
    }
    gst_object_ref_sink(control.playbin);
    g_object_set(audioSink, "device", sink.c_str(), nullptr);
    gst_util_set_object_arg(G_OBJECT(control.playbin), "flags", "audio");
    g_object_set(control.playbin, "audio-sink", audioSink, "uri", control.uri.c_str(), nullptr);
    g_signal_connect(control.playbin, "about-to-finish", G_CALLBACK(queueNextPass), &control);
    GstBus* bus = gst_element_get_bus(control.playbin);
    gst_bus_add_watch(bus, told, &control);
    gst_object_unref(bus);
    if (gst_element_set_state(control.playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        drop(control);
        tell("failed: the player did not start");
    }
}

// One order: "play SINK LOOP PATH" or "stop".
void obey(Control& control, const std::string& line)
{
    if (line == "stop") {
        drop(control);
        return;
    }
    if (line.rfind("play ", 0) == 0) {
        const std::size_t sinkEnd = line.find(' ', 5);
        const std::size_t loopEnd = sinkEnd == std::string::npos ? sinkEnd : line.find(' ', sinkEnd + 1);
        if (loopEnd != std::string::npos) {
            play(control, line.substr(5, sinkEnd - 5), line.substr(sinkEnd + 1, loopEnd - sinkEnd - 1) == "1",
                 line.substr(loopEnd + 1));
            return;
        }
    }
    tell("failed: no such order");
}

gboolean readOrders(GIOChannel* input, GIOCondition, gpointer data)
{
    auto& control = *static_cast<Control*>(data);
    char bytes[4096];
    gsize read = 0;
    const GIOStatus status = g_io_channel_read_chars(input, bytes, sizeof bytes, &read, nullptr);
    control.pending.append(bytes, read);
    for (std::size_t end; (end = control.pending.find('\n')) != std::string::npos;) {
        const std::string line = control.pending.substr(0, end);
        control.pending.erase(0, end + 1);
        obey(control, line);
    }
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_main_loop_quit(control.loop);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    // The library's first player made, its plugins loaded, as the programs
    // make theirs as they start.
    if (GstElement* first = gst_element_factory_make("playbin", nullptr))
        gst_object_unref(gst_object_ref_sink(first));
    Control control;
    control.loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(input, nullptr, nullptr);
    g_io_channel_set_buffered(input, FALSE);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), readOrders, &control);
    tell("ready");
    g_main_loop_run(control.loop);
    drop(control);
    g_io_channel_unref(input);
    g_main_loop_unref(control.loop);
    return EXIT_SUCCESS;
}
