#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

namespace brindlex::notices {

// The workers that decode the pictures of pair notes: one picture at a time
// in the whole program for the notes still open, whichever note asked for
// it, in the order asked. A note's decodes end with the note (close): those
// not begun are dropped, and the one under way is abandoned at its decoder's
// next read of the picture's bytes, which fails from then on; its picture
// goes nowhere. Some decoders read their bytes once and then decode for
// seconds without reading (Qt's GIF decoder, libtiff's of a single strip):
// the next picture does not wait for such an abandoned decode, but at most
// one runs beside the live one, so that at most two decodes, each bounded,
// hold memory at once. The workers belong to the application and end with
// it the same way, waiting a fraction of a second at most, so that a quit
// never waits for a decode.
class NoteDecoder : public QObject
{
    Q_OBJECT
public:
    // The decodes of one note.
    class Client
    {
    public:
        bool closed() const { return m_closed.load(); }

    private:
        friend class NoteDecoder;
        std::atomic<bool> m_closed = false;
    };

    // The application's worker, made on first use.
    static NoteDecoder& instance();

    std::shared_ptr<Client> newClient() const { return std::make_shared<Client>(); }

    // Decodes bytes as common::decodePictureWithin does, abandoned once
    // client closes, after the decodes asked before it; done is then called
    // on the main thread with the picture, unless client has closed
    // meanwhile.
    void decode(const std::shared_ptr<Client>& client, QByteArray bytes, QSize bound,
                std::function<void(const QImage&)> done);

    // Ends client's decodes, as above.
    void close(Client& client);

    // What the workers have done so far: the decodes begun, those under way
    // now (0 to kMostAtOnce), the most that ran at once, how many were cut
    // short as abandoned, and how many had read their picture's bytes to
    // the end (a decoder may look at them a few times more, and a close
    // then still cuts it short; past its last look it runs on).
    struct Counts
    {
        int started = 0;
        int running = 0;
        int mostAtOnce = 0;
        int abandoned = 0;
        int readWhole = 0;
    };
    Counts counts() const;

    // The most decodes under way at once: the live one and an abandoned one.
    static constexpr int kMostAtOnce = 2;

    // The longest the end of the workers waits for the abandoned decodes.
    static constexpr int kEndWaitMs = 250;

    ~NoteDecoder() override;

private:
    struct State;
    explicit NoteDecoder(QObject* parent);
    // Ends the workers, as at the application's end.
    void stop();
    static void work(const std::shared_ptr<State>& state, int worker);

    std::shared_ptr<State> m_state;
};

} // namespace brindlex::notices
