#pragma once

#include "windows/ModalWindow.h"
#include "windows/NoteLayoutProcess.h"
#include "windows/NotePictures.h"
#include "windows/NoteReader.h"
#include "windows/NoteStages.h"
#include "windows/NoteStyleSheets.h"
#include "windows/NoticeReader.h"

#include <QHash>
#include <QSet>
#include <QTextBrowser>

#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class QTextEdit;
class QTimer;

namespace brindlex {

class DialogsHost;

// The HTML view of a pair note: it loads nothing from the network and only
// pictures and style sheets of the card-game folder, its pictures as
// NotePictures gives them, no larger than the screen (any other shows as a
// picture that cannot be read), its style sheets as NoteStyleSheets gives
// them; a click on a link opens an http, https or mailto address in the
// desktop's programs and nothing else. A picture that arrives replaces its
// blank wherever the note shows it, as a background too; the part of the
// note that shows those that arrive at another size than their blank's is
// laid out again once, when the note's last picture has arrived. A picture
// that does not fit beside what comes before it begins a line of its own
// (placePictureBreaks).
//
// The note is read and shown away from the main thread first: by its
// layout process, under a budget of processor time, then read on
// NoteReader's worker, and only then shown, at a width where its layout
// process showed it within kNoteLayoutBoundMs. So the view keeps the width
// it lays its note out at (a fixed width) until the process has shown the
// note at the view's new width. Past the budget or the bound, the view gives
// its note up (pastBudget), to be shown as text.
class NoteHtmlView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit NoteHtmlView(QWidget* parent);

    // Shows the note html from its start, once read and laid out away.
    void setNote(const QString& html);
    const QString& note() const { return m_note; }

    // The folder from which the note may load its resources, its links
    // resolved once, here.
    void setResourceRoot(const QString& root);
    QString resourceRoot() const { return m_root; }

    // Every resource asked for is answered, a picture or bytes, empty when
    // refused: given no answer, Qt would open the name itself and read it
    // whole, a FIFO or a device too, from anywhere.
    QVariant loadResource(int type, const QUrl& name) override;

    // Whether a picture of the note is still being read or decoded.
    bool picturesDecoding() const { return m_pictures != nullptr && m_pictures->decoding(); }

    // Whether the note is still being read or shown away from the view:
    // before it shows, or before it is shown at the view's new width.
    bool busy() const { return m_stages != nullptr && m_stages->busy(); }
    // Whether the note shows, laid out by the view.
    bool shown() const { return m_stages != nullptr && m_stages->shown(); }

signals:
    // The note shows, laid out by the view.
    void noteShown();
    // The note cannot be read and laid out within its budget: it is given up.
    void pastBudget();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the note read on the worker, laid out at width.
    void showRead(notices::NoteReader::Read read, int width);
    void giveUp();
    // Gives the pictures that arrived to the backgrounds that show their
    // blanks: Qt takes a background's picture once, as it parses the note.
    void replaceBackgrounds();
    // Lays the part of the note that shows pictures that arrived at another
    // size than their blanks out again, once no picture is still to come.
    void layOutArrived();
    // name, as the note's document resolves it.
    QUrl resolved(const QUrl& name) const;
    // Places the note's picture breaks (placePictureBreaks) once its width
    // or its content has changed.
    void placeBreaks();
    void placeBreaksLater(bool contentChanged);

    // Canonical: empty when the folder is not there.
    QString m_root;
    QString m_note;
    notices::NotePictures* m_pictures = nullptr;
    notices::NoteStyleSheets m_styleSheets;
    // The note's way to the view; none before it and once it is given up.
    notices::NoteStages* m_stages = nullptr;
    // What shows of each picture asked for, by its name, resolved.
    QHash<QUrl, QVariant> m_givenPictures;
    // The pictures that arrived, by the cache key of the blank each replaces.
    QHash<qint64, QVariant> m_arrived;
    // The names of the pictures that arrived at another size than their
    // blanks', to be laid out.
    QSet<QUrl> m_arrivedAtAnotherSize;
    bool m_layoutDue = false;
    bool m_backgroundsDue = false;
    bool m_breaksDue = false;
    bool m_placingBreaks = false;
    bool m_breaksContentChanged = true;
    qreal m_breaksWidth = -1;
    // Whether the reader has scrolled the note since it was set.
    bool m_scrolled = false;
};

// The text of a notice in the window's text area, shown within the main
// thread's bound as the HTML view shows its note: read and shown first by
// its layout process (as plain text, readPlainNote), then read on
// NoteReader's worker, and shown at a width where the process showed it
// within kNoteLayoutBoundMs; the area keeps its width until the process has
// shown the text at the new one. A text that cannot be shown so (past the
// process's budget or bound, or the process cannot be run) shows its first
// kShownAnyway characters, whose layout takes a few tens of milliseconds
// at most whatever they are, and a line that says the rest is too long to
// show.
class NoteTextShowing : public QObject
{
    Q_OBJECT
public:
    explicit NoteTextShowing(QTextEdit& area);
    ~NoteTextShowing() override;

    // Shows text (its line ends CR), its first boldLength characters bold
    // (none when negative), its links marked.
    void show(const QString& text, int boldLength);
    // Shows the text of html so, none of it bold.
    void showTextOf(const QString& html);
    // Shows text at once, whole: a text of the program's own.
    void showAtOnce(const QString& text, int boldLength);

    // Whether the text is still being read or shown away from the area.
    bool busy() const { return m_finding || (m_stages != nullptr && m_stages->busy()); }
    // The links of the text shown, as findLinks finds them.
    const std::vector<notices::NoticeLink>& links() const { return m_links; }

    // The most characters shown without the layout process.
    static constexpr qsizetype kShownAnyway = 2000;
    // What follows the characters shown of a text that cannot be shown whole.
    static QString tooLongLine();

    // Lays the text out at the area's width once its process has shown it
    // there within the bound, or asks it to; the area calls it as its
    // viewport changes size.
    void fitToArea();

private:
    void giveUp();
    void setDocument(std::unique_ptr<notices::NoteDocument> document, std::vector<notices::NoticeLink> links);

    QTextEdit& m_area;
    QString m_text;
    int m_boldLength = -1;
    // The text's way to the area; none before it and once it is given up.
    notices::NoteStages* m_stages = nullptr;
    // Whether the text of an HTML note is being found, on the worker, and
    // is no longer wanted.
    bool m_finding = false;
    std::shared_ptr<std::atomic<bool>> m_findingAbandoned = std::make_shared<std::atomic<bool>>(false);
    std::vector<notices::NoticeLink> m_links;
};

// The notice window: the current card game's copyright notice, or the note
// of the pair just found, as plain text with clickable web addresses or as
// HTML. The opening runs in the constructor and reads the host's
// FichWinCopRight: none for the copyright notice, else the note's file. The
// window deletes itself once closed, after its close button.
class WinCopyRgPaire : public ModalWindow
{
    Q_OBJECT
public:
    explicit WinCopyRgPaire(DialogsHost& host, QWidget* parent = nullptr);
    ~WinCopyRgPaire() override;

    QTextEdit* CopyRgPaireTxt() const { return m_text; }
    QPushButton* BoutonFermer() const { return m_boutonFermer; }
    QCheckBox* ChBoxNePluAff() const { return m_chBoxNePluAff; }
    NoteHtmlView* CopyRgPaireHTMLView() const { return m_htmlView; }
    QWidget* CanvFocus() const { return m_canvFocus; }
    QTimer* TimerFocus() const { return m_timerFocus; }

    // True for a pair note, False for the copyright notice.
    bool DrapAffNoteCarte = false;
    // The position (from 1) of the character under the last press.
    int PosCarM = 0;
    // The links of the plain text, in the order found.
    const std::vector<notices::NoticeLink>& Liens() const { return m_textShowing->links(); }

    // Whether the notice is still being read or shown away from the window.
    bool busy() const { return m_htmlView->busy() || m_textShowing->busy(); }

    void BoutonFermer_Action();
    // The text area's press and release, at a point of its viewport.
    bool CopyRgPaireTxt_MouseDown(const QPoint& point);
    void CopyRgPaireTxt_MouseUp(const QPoint& point);

protected:
    void closingWork() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    // Places the controls as the window's size says.
    void placeControls();
    // Shows a text of the program's own, its title line bold when
    // boldTitleLine says so.
    void showOwnText(const QString& text, bool boldTitleLine);
    // The HTML note as text, without its markup, as a text note shows.
    void showNoteAsText();
    int characterAt(const QPoint& point) const;

    DialogsHost& m_host;
    QTextEdit* m_text = nullptr;
    QPushButton* m_boutonFermer = nullptr;
    QCheckBox* m_chBoxNePluAff = nullptr;
    NoteHtmlView* m_htmlView = nullptr;
    QWidget* m_canvFocus = nullptr;
    QTimer* m_timerFocus = nullptr;
    NoteTextShowing* m_textShowing = nullptr;
    bool m_focusStarted = false;
};

// The notice window, created (and opened) on first use over the installed
// host; a closed window is gone, and the next use makes a new one.
WinCopyRgPaire* winCopyRgPaire();

} // namespace brindlex
