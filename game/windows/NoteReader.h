#pragma once

#include "windows/NoteLayout.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace brindlex::notices {

// The worker that reads pair notes into documents for the note window, one
// at a time in the whole program: Qt's reading of a note, which matches its
// style sheets to its elements, runs there rather than on the main thread,
// which then only shows the note. It is given only notes that their layout
// process (NoteLayoutProcess) has read and shown within its budget, with the
// sheets that reading was given, so that its reading of each is the work the
// process did within that budget (a reading cannot be stopped midway); a
// note given up before its reading begins is not read; the pictures that the
// reading takes (the backgrounds) are blanks, QImage as Qt takes them off the
// main thread, to be replaced on the main thread. It reads a text to show
// (readPlainNote) the same way, and finds the text of an HTML note
// (noteText), whose work grows with the note's length alone. The worker
// belongs to the application and ends with it, waiting kEndWaitMs at most
// for the reading under way.
class NoteReader : public QObject
{
    Q_OBJECT
public:
    struct Note
    {
        QString html;
        QUrl base;
        QFont font;
        QHash<QUrl, QByteArray> sheets; // by name; any other sheet is empty
    };
    struct Read
    {
        std::unique_ptr<NoteDocument> document; // of the main thread, answering nothing
        QHash<qint64, QUrl> blanks; // the name each blank picture stands for, by its cache key
        std::vector<NoticeLink> links; // those of a text
        QString text; // the text of an HTML note
    };

    // The application's worker, made on first use.
    static NoteReader& instance();

    // Reads note on the worker, after the notes asked before it, unless
    // abandoned is set by then; done is then called on the main thread with
    // what was read, unless receiver has gone or abandoned is set meanwhile.
    void read(Note note, QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
              std::function<void(Read)> done);
    // Reads text as readPlainNote does, the same way.
    void readPlain(QString text, QFont font, int boldLength, QObject* receiver,
                   std::shared_ptr<const std::atomic<bool>> abandoned, std::function<void(Read)> done);
    // Finds the text of html (noteText), its line ends CR, the same way.
    void findText(QString html, QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                  std::function<void(Read)> done);

    static constexpr int kEndWaitMs = 250;

    ~NoteReader() override;

private:
    struct State;
    explicit NoteReader(QObject* parent);
    void stop();
    void run(std::function<Read()> work, QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
             std::function<void(Read)> done);
    static void work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};

} // namespace brindlex::notices
