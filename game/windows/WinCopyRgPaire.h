#pragma once

#include "windows/ModalWindow.h"
#include "windows/NotePictures.h"
#include "windows/NoteStyleSheets.h"
#include "windows/NoticeReader.h"

#include <QHash>
#include <QTextBrowser>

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
// blank wherever the note shows it, as a background too. A picture that does
// not fit beside what comes before it begins a line of its own (see
// placeBreaks).
class NoteHtmlView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit NoteHtmlView(QWidget* parent);

    // Shows the note html from its start, within the bound on the work of
    // matching its style sheets (NoteStyleSheets).
    void setNote(const QString& html);

    // The folder from which the note may load its resources.
    void setResourceRoot(const QString& root) { m_root = root; }
    QString resourceRoot() const { return m_root; }

    // Every resource asked for is answered, a picture or bytes, empty when
    // refused: given no answer, Qt would open the name itself and read it
    // whole, a FIFO or a device too, from anywhere.
    QVariant loadResource(int type, const QUrl& name) override;

    // Whether a picture of the note is still being decoded.
    bool picturesDecoding() const { return m_pictures->decoding(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gives the pictures that arrived to the backgrounds that show their
    // blanks: Qt takes a background's picture once, as it parses the note.
    void replaceBackgrounds();

    // Qt lays out the line that an inline picture leaves, when the picture
    // does not fit beside what comes before it, as tall as that picture: the
    // picture then begins a picture's height below the text, out of sight
    // when it is taller than the view. A line break of the view's own before
    // each such picture lays that line out at its own height. The breaks are
    // placed again when the note's width or content changes.
    void placeBreaks();
    void placeBreaksLater(bool contentChanged);

    QString m_root;
    notices::NotePictures* m_pictures = nullptr;
    notices::NoteStyleSheets m_styleSheets;
    // The pictures that arrived, by the cache key of the blank each replaces.
    QHash<qint64, QVariant> m_arrived;
    bool m_layoutDue = false;
    bool m_backgroundsDue = false;
    bool m_breaksDue = false;
    bool m_placingBreaks = false;
    bool m_breaksContentChanged = true;
    qreal m_breaksWidth = -1;
    // Whether the reader has scrolled the note since it was set.
    bool m_scrolled = false;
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
    const std::vector<notices::NoticeLink>& Liens() const { return m_links; }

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
    void showPlainText(const QString& text, bool boldTitleLine);
    int characterAt(const QPoint& point) const;

    DialogsHost& m_host;
    QTextEdit* m_text = nullptr;
    QPushButton* m_boutonFermer = nullptr;
    QCheckBox* m_chBoxNePluAff = nullptr;
    NoteHtmlView* m_htmlView = nullptr;
    QWidget* m_canvFocus = nullptr;
    QTimer* m_timerFocus = nullptr;
    std::vector<notices::NoticeLink> m_links;
    bool m_focusStarted = false;
};

// The notice window, created (and opened) on first use over the installed
// host; a closed window is gone, and the next use makes a new one.
WinCopyRgPaire* winCopyRgPaire();

} // namespace brindlex
