#include "windows/WinCopyRgPaire.h"

#include "board/KeyLettersLogo.h"
#include "windows/DialogsHost.h"
#include "windows/NoteText.h"
#include "windows/WindowKit.h"

#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Localisation.h"
#include "platform/DialogService.h"
#include "platform/Launcher.h"
#include "platform/ScreenService.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brindlex {

namespace {

constexpr int kWidth = 318;
constexpr int kHeight = 203;
constexpr int kFocusDelayMs = 10;

const QString& missingNoteText()
{
    static const QString text = QStringLiteral("### Error while reading Text file !!! ###");
    return text;
}

// One guarded pointer shared by winCopyRgPaire, which has the window made through it, and
// closingWork, which lets it go.
QPointer<WinCopyRgPaire>& instance()
{
    static QPointer<WinCopyRgPaire> window;
    return window;
}

// Every background of note, its frames, tables, cells, paragraphs and text,
// whose picture replacement replaces.
void replaceBackgroundsIn(QTextDocument& note, const std::function<std::optional<QBrush>(const QBrush&)>& replacement)
{
    // Changes the format it is given and tells whether it did, so that callers write back only
    // what has changed. Plain colours are passed over, since only a texture brush holds a picture.
    const auto replaced = [&replacement](QTextFormat& format) {
        const QBrush old = format.background();
        if (old.style() != Qt::TexturePattern)
            return false;
        const std::optional<QBrush> brush = replacement(old);
        if (brush)
            format.setBackground(*brush);
        return brush.has_value();
    };
    // A way out before the walk: if no format in the document's table needs a change, nothing is
    // touched. The formats are tested as copies, so replacement is asked here and again below and
    // must give the same answer both times.
    const QList<QTextFormat> formats = note.allFormats();
    if (std::none_of(formats.begin(), formats.end(), [&](QTextFormat format) { return replaced(format); }))
        return;

    // The note's own frame (its body) and its tables.
    QList<QTextFrame*> frames {note.rootFrame()};
    // Walks the tree of frames without recursion. A table is a frame too, so it is met here and
    // not among the blocks.
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeLast();
        frames += frame->childFrames();
        QTextFrameFormat format = frame->frameFormat();
        if (replaced(format))
            frame->setFrameFormat(format);
    }

    // Paragraphs and divisions, table cells (their first paragraph's own
    // characters), and text. Gathered first: a change may merge fragments.
    enum class Kind { Block, BlockChars, Chars };
    // start and end are positions in the document. Changing formats neither adds nor removes
    // characters, so positions gathered earlier stay right while the changes are applied.
    struct Change
    {
        Kind kind;
        int start;
        int end;
        QTextFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock block = note.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (replaced(blockFormat))
            changes.push_back({Kind::Block, block.position(), block.position(), blockFormat});
        QTextCharFormat blockChars = block.charFormat();
        if (replaced(blockChars))
            changes.push_back({Kind::BlockChars, block.position(), block.position(), blockChars});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat chars = fragment.charFormat();
            if (replaced(chars))
                changes.push_back({Kind::Chars, fragment.position(), fragment.position() + fragment.length(), chars});
        }
    }
    QTextCursor cursor(&note);
    // One edit block around all the changes, so that the document is laid out after the last one
    // and not after each.
    cursor.beginEditBlock();
    for (const Change& change : changes) {
        cursor.setPosition(change.start);
        switch (change.kind) {
        case Kind::Block:
            cursor.setBlockFormat(change.format.toBlockFormat());
            break;
        case Kind::BlockChars:
            cursor.setBlockCharFormat(change.format.toCharFormat());
            break;
        case Kind::Chars:
            // Keeping the anchor selects the fragment from start to end, and the format then
            // applies to just those characters.
            cursor.setPosition(change.end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format.toCharFormat());
            break;
        }
    }
    cursor.endEditBlock();
}

// How many characters of the notice text (its line ends CR) its bold title
// line holds: those before its first line end, or the whole text without
// one; none (-1) when there is no title line. The play's 16-bit position
// serves every notice it can count; in a longer one only a line end found
// makes a title line.
int titleLength(const QString& text, bool boldTitleLine)
{
    if (!boldTitleLine)
        return -1;
    // For "Titre\rTexte" the result is 5, the letters before the line end. indexOf counts from 0
    // and gives that number directly, or -1 without a line end, which means no title. 32767 is the
    // largest length a qint16 can hold.
    return text.size() <= 32767 ? PositionCr(text, qint16(text.size())) - 1 : int(text.indexOf(u'\r'));
}

// The folder from which an HTML note may load pictures: its card game's
// folder when the note lies in it, else the note's own folder.
QString resourceRootFor(const QFileInfo& note, const QFileInfo& gameFolder)
{
    // Canonical paths have links and ".." resolved, so the comparison below is between real
    // places; the path is empty for a folder that does not exist.
    const QString noteFolder = QFileInfo(note.absolutePath()).canonicalFilePath();
    const QString game = gameFolder.filePath().isEmpty() ? QString() : gameFolder.canonicalFilePath();
    // The added slash keeps a neighbour out: with the game in /jeux/ab, a note in /jeux/abc is not
    // inside it. A note directly in the game's folder fails the test too, but its own folder is
    // then the same one.
    if (!game.isEmpty() && noteFolder.startsWith(game + u'/'))
        return game;
    return noteFolder;
}

} // namespace

NoteHtmlView::NoteHtmlView(QWidget* parent)
    : QTextBrowser(parent)
    , m_pictures(new notices::NotePictures(this))
{
    // With both off, a clicked link neither replaces the note in the view nor opens by itself; it
    // arrives at the handler below, which opens it only if isOpenableUrl accepts it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (platform::isOpenableUrl(url))
            platform::launcher().openUrl(url);
    });
    // The view lays its note out at widths of its own choice (noteViewSize),
    // not at each of its sizes.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The view changes its formats as pictures arrive: nothing to undo.
    document()->setUndoRedoEnabled(false);
    connect(m_pictures, &notices::NotePictures::pictureDone, this,
            [this](const QList<QUrl>& names, const QVariant& picture, qint64 blank, bool sameSize) {
                for (const QUrl& name : names) {
                    // Until now both the document and m_givenPictures may hold the blank for this
                    // address. Both are replaced, or a later layout would be given the blank
                    // again.
                    document()->addResource(QTextDocument::ImageResource, name, picture);
                    m_givenPictures.insert(name, picture);
                }
                // Filed under the blank's cache key, by which replaceBackgrounds recognises a
                // brush that still shows it.
                m_arrived.insert(blank, picture);
                // Several pictures may arrive before the event loop runs the queued call; the flag
                // lets one pass serve them all.
                if (!m_backgroundsDue) {
                    m_backgroundsDue = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_backgroundsDue = false;
                            replaceBackgrounds();
                        },
                        Qt::QueuedConnection);
                }
                // Laid out again for the pictures of a size of their own,
                // once the last has arrived: arrivals spread over time would
                // lay the whole note out again each time.
                if (!sameSize) {
                    for (const QUrl& name : names)
                        m_arrivedAtAnotherSize.insert(name);
                }
                // Tests the gathered set and not sameSize: when the last picture to arrive has the
                // size of its blank, its arrival must still start the layout that earlier ones are
                // waiting for.
                if (!m_arrivedAtAnotherSize.isEmpty() && !m_layoutDue) {
                    m_layoutDue = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_layoutDue = false;
                            layOutArrived();
                        },
                        Qt::QueuedConnection);
                }
                viewport()->update();
            });
    // actionTriggered comes with the reader's scrolling and not with setValue, so the return to
    // the top in placeBreaks does not count as a scroll.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_scrolled = true; });
}

void NoteHtmlView::setResourceRoot(const QString& root)
{
    m_root = root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
}

// The resource root and the document's base address must be set before this call, because the
// layout started here uses both.
void NoteHtmlView::setNote(const QString& html)
{
    m_scrolled = false;
    // Kept as a member because the read callback takes it later, and because the window asks for
    // it again to show the note as text.
    m_note = html;
    m_stages = new notices::NoteStages(
        *this, [this](int type, const QUrl& name) { return loadResource(type, name); },
        {[this](QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                std::function<void(notices::NoteReader::Read)> done) {
             notices::NoteReader::instance().read({m_note, document()->baseUrl(), font(), m_stages->process().sheets()},
                                                  receiver, std::move(abandoned), std::move(done));
         },
         [this](notices::NoteReader::Read read, int width) { showRead(std::move(read), width); },
         [this](int width) {
             setLineWrapColumnOrWidth(width);
             placeBreaksLater(false);
         }});
    // Connected before the start, so that a failure during it is not missed.
    connect(m_stages, &notices::NoteStages::failed, this, &NoteHtmlView::giveUp);
    m_stages->process().start(html, document()->baseUrl(), font(), notices::noteViewSize(*this));
}

// Takes over a document read elsewhere, in which blanks stand for pictures. Its resources and
// backgrounds are tied to this view before it is shown, and a first pass for the picture breaks is
// queued at the end.
void NoteHtmlView::showRead(notices::NoteReader::Read read, int width)
{
    std::unique_ptr<notices::NoteDocument> note = std::move(read.document);
    const QHash<qint64, QUrl> blanks = std::move(read.blanks);
    note->setResources([this](int type, const QUrl& name) { return loadResource(type, name); });
    // The backgrounds take the pictures that the view gives, for the blanks
    // that stood for them on the worker.
    replaceBackgroundsIn(*note, [this, &blanks](const QBrush& brush) -> std::optional<QBrush> {
        // blanks leads from a blank's cache key to the address of the picture it stands for; a
        // texture with another key is left as it is.
        const auto name = blanks.constFind(brush.textureImage().cacheKey());
        if (name == blanks.cend())
            return std::nullopt;
        return QBrush(qvariant_cast<QPixmap>(loadResource(QTextDocument::ImageResource, *name)));
    });
    // The view becomes the owner before the unique_ptr lets go, so the document has an owner
    // throughout. The width is set before setDocument, so that the new note is not first laid out
    // at an earlier width.
    note->setParent(this);
    setLineWrapColumnOrWidth(width);
    setDocument(note.release());
    // Must follow setDocument, since document() would still be the old one before it. The flag is
    // up while placeBreaks writes, so its own changes do not ask for another pass.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_placingBreaks)
            placeBreaksLater(true);
    });
    placeBreaksLater(true);
    emit noteShown();
}

// Ends the HTML attempt once; a second call finds m_stages null and does nothing. The stages are
// deleted through the event loop because their own signal leads here, and deleting them inside it
// would pull them away from under the running code.
void NoteHtmlView::giveUp()
{
    if (m_stages == nullptr)
        return;
    // Its process is killed, and its pictures' decodes end.
    std::exchange(m_stages, nullptr)->deleteLater();
    m_pictures->deleteLater();
    // loadResource and layOutArrived test this for null: a picture asked for from now on is
    // refused, and a layout call still queued does nothing.
    m_pictures = nullptr;
    // Comes last, because a directly connected receiver starts the replacement within this call,
    // when the view must already be at rest.
    emit pastBudget();
}

namespace {

// The background brush of format with the picture that arrived for the blank
// it shows, following a blank that replaced another; nothing when it shows
// none of them.
std::optional<QBrush> arrivedBackground(const QBrush& brush, const QHash<qint64, QVariant>& arrived)
{
    const QVariant* picture = nullptr;
    qint64 key = brush.texture().cacheKey();
    // A blank that stood for a picture not yet read, then the picture's own
    // blank, then the picture: two steps at most.
    for (int step = 0; step < 3; ++step) {
        // Say arrived holds 7 with a picture of key 9, and 9 with a picture of key 12. A brush of
        // key 7 then ends with the second picture: the third look finds no 12 and stops.
        const auto found = arrived.constFind(key);
        if (found == arrived.cend())
            break;
        picture = &*found;
        // A value of another type has no pixmap key to follow, so it ends the chain and is
        // converted below.
        if (picture->typeId() != QMetaType::QPixmap)
            break;
        key = picture->value<QPixmap>().cacheKey();
    }
    if (picture == nullptr)
        return std::nullopt;
    return QBrush(qvariant_cast<QPixmap>(*picture));
}

} // namespace

void NoteHtmlView::replaceBackgrounds()
{
    // Emptied as it is taken, so that the next pass looks only for pictures that have arrived
    // since.
    const QHash<qint64, QVariant> arrived = std::exchange(m_arrived, {});
    replaceBackgroundsIn(*document(),
                         [&arrived](const QBrush& brush) { return arrivedBackground(brush, arrived); });
}

void NoteHtmlView::layOutArrived()
{
    // While pictures are still being decoded the set is left as it is; a later arrival finds it
    // filled and queues this call again.
    if (m_pictures == nullptr || m_pictures->decoding())
        return;
    const QSet<QUrl> arrived = std::exchange(m_arrivedAtAnotherSize, {});
    // Before the note shows, its first layout takes them.
    if (!shown())
        return;
    // The part of the note from the first of them to the last: the whole
    // note at most, once.
    int from = -1;
    int to = -1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat picture = fragment.charFormat().toImageFormat();
            // The picture's name in the note may be relative, while the set holds full addresses,
            // so it is resolved in the same way as in loadResource.
            if (picture.isValid() && arrived.contains(resolved(QUrl(picture.name())))) {
                from = from < 0 ? fragment.position() : from;
                to = fragment.position() + fragment.length();
            }
        }
    }
    // None of them stands in the text, as when a picture serves only as a background.
    if (from < 0)
        return;
    // With pictures at positions 10 and 40, each one character long, from is 10 and to is 41, so
    // 31 characters are laid out again.
    document()->markContentsDirty(from, to - from);
    placeBreaksLater(true);
}

QUrl NoteHtmlView::resolved(const QUrl& name) const
{
    return name.isRelative() ? document()->baseUrl().resolved(name) : name;
}

void NoteHtmlView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // The content is the same, so the queued pass does its work only if the text width has changed
    // by then.
    placeBreaksLater(false);
    if (m_stages != nullptr)
        m_stages->follow();
}

void NoteHtmlView::placeBreaksLater(bool contentChanged)
{
    // Requests made before the pass runs are merged, and one that reports changed content is
    // remembered even if a later one does not.
    m_breaksContentChanged = m_breaksContentChanged || contentChanged;
    if (m_breaksDue)
        return;
    m_breaksDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_breaksDue = false;
            placeBreaks();
        },
        Qt::QueuedConnection);
}

void NoteHtmlView::placeBreaks()
{
    const qreal width = document()->textWidth();
    // The exchange stands first, so the flag is cleared whatever the width is. The pass is skipped
    // only when neither content nor width has changed since the last one.
    if (!std::exchange(m_breaksContentChanged, false) && width == m_breaksWidth)
        return;
    m_breaksWidth = width;
    // Goes back to its former value when the function is left, so the contentsChange handler from
    // showRead listens again.
    const QScopedValueRollback<bool> placing(m_placingBreaks, true);
    // The view followed its cursor into the lines as they were: unless the
    // reader has scrolled since, it shows the note's start again.
    if (notices::placePictureBreaks(*document()) && !m_scrolled)
        verticalScrollBar()->setValue(0);
}

QVariant NoteHtmlView::loadResource(int type, const QUrl& name)
{
    const bool picture = type == QTextDocument::ImageResource;
    // A picture that is not shown is given as one that cannot be read: given
    // a null picture, Qt too would read the name itself.
    const QVariant refused = picture ? QVariant(notices::NotePictures::unreadable()) : QVariant(QByteArray());
    // Only pictures and style sheets are served; any other type gets empty bytes.
    if (!picture && type != QTextDocument::StyleSheetResource)
        return refused;
    const QUrl url = resolved(name);
    // A picture must lie inside the folder given to setResourceRoot. After giveUp there is no
    // m_pictures left to ask, and the answer is the same refusal.
    if (picture && (m_pictures == nullptr || !notices::isInsideFolder(url, m_root)))
        return refused;
    if (picture) {
        // The note's layout process asks first, then the view's own layout:
        // the same answer, the file not opened again.
        if (const auto given = m_givenPictures.constFind(url); given != m_givenPictures.cend())
            return *given;
        const QVariant shown = m_pictures->picture(url.toLocalFile(), url, platform::screen().size());
        // This may still be a blank: when the real picture is done, the handler in the constructor
        // puts it under the same address.
        m_givenPictures.insert(url, shown);
        return shown;
    }
    return m_styleSheets.sheet(url, url.toLocalFile(), [&url, this] { return notices::isInsideFolder(url, m_root); });
}

// Has the area as its parent and is deleted with it, so the reference to the area stays good for
// as long as this object is in use.
NoteTextShowing::NoteTextShowing(QTextEdit& area)
    : QObject(&area)
    , m_area(area)
{
}

// The flag is shared with a text search that may still be under way, and tells it that its result
// is no longer wanted.
NoteTextShowing::~NoteTextShowing()
{
    *m_findingAbandoned = true;
}

QString NoteTextShowing::tooLongLine()
{
    return QStringLiteral("Ce texte est trop long pour être affiché en entier.");
}

void NoteTextShowing::showTextOf(const QString& html)
{
    m_finding = true;
    notices::NoteReader::instance().findText(html, this, m_findingAbandoned, [this](notices::NoteReader::Read read) {
        m_finding = false;
        // -1 means no title line, so text found in an HTML note has no bold part.
        show(read.text, -1);
    });
}

void NoteTextShowing::show(const QString& text, int boldLength)
{
    // Both are kept as members because they are needed after this call has returned: by the read
    // callback, and by giveUp if the stages fail.
    m_text = text;
    m_boldLength = boldLength;
    // A text asks for nothing.
    m_stages = new notices::NoteStages(
        m_area, [](int, const QUrl&) { return QVariant(); },
        {[this](QObject* receiver, std::shared_ptr<const std::atomic<bool>> abandoned,
                std::function<void(notices::NoteReader::Read)> done) {
             notices::NoteReader::instance().readPlain(m_text, m_area.font(), m_boldLength, receiver,
                                                       std::move(abandoned), std::move(done));
         },
         [this](notices::NoteReader::Read read, int width) {
             // At a fixed width the area does not lay the note out again by itself when resized;
             // fitToArea passes the new size to the stages instead. showAtOnce goes back to
             // wrapping at the area's width.
             m_area.setLineWrapMode(QTextEdit::FixedPixelWidth);
             m_area.setLineWrapColumnOrWidth(width);
             setDocument(std::move(read.document), std::move(read.links));
         },
         [this](int width) { m_area.setLineWrapColumnOrWidth(width); }});
    connect(m_stages, &notices::NoteStages::failed, this, &NoteTextShowing::giveUp);
    m_stages->process().startText(text, m_area.font(), boldLength, notices::noteViewSize(m_area));
}

void NoteTextShowing::fitToArea()
{
    // After giveUp or showAtOnce there are no stages, and the area wraps the text at its own width
    // without help.
    if (m_stages != nullptr)
        m_stages->follow();
}

void NoteTextShowing::giveUp()
{
    const bool cut = m_text.size() > kShownAnyway;
    QString shown = m_text.left(kShownAnyway);
    // Not a surrogate pair cut in two.
    if (cut && !shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    // A title longer than the shortened text is bold up to its end, and -1, for no title, stays
    // -1.
    const int boldLength = int(std::min<qsizetype>(m_boldLength, shown.size()));
    // The extra line comes after the shortened text and a line end, so it lies beyond the bold
    // length.
    showAtOnce(cut ? shown + u'\r' + tooLongLine() : shown, boldLength);
}

// Reads and lays out the text within the call, without stages. It therefore suits short texts: the
// window's own messages and the part that giveUp has cut to size.
void NoteTextShowing::showAtOnce(const QString& text, int boldLength)
{
    if (m_stages != nullptr) {
        // Its process is killed.
        std::exchange(m_stages, nullptr)->deleteLater();
    }
    auto document = std::make_unique<notices::NoteDocument>(notices::NoteDocument::Resources());
    std::vector<notices::NoticeLink> links = notices::readPlainNote(*document, text, m_area.font(), boldLength);
    m_area.setLineWrapMode(QTextEdit::WidgetWidth);
    setDocument(std::move(document), std::move(links));
}

void NoteTextShowing::setDocument(std::unique_ptr<notices::NoteDocument> document,
                                  std::vector<notices::NoticeLink> links)
{
    // The area deletes a document of its own as it takes another.
    QTextDocument* old = m_area.document();
    // Asked before the change. The area deletes only its built-in document, whose parent is an
    // object inside it; one set here earlier has the area itself as its parent, would stay until
    // the area ends, and is deleted below.
    const bool given = old->parent() == &m_area;
    document->setParent(&m_area);
    m_area.setDocument(document.release());
    if (given)
        old->deleteLater();
    // Replaced together with the document, because the links belong to that text.
    m_links = std::move(links);
}

WinCopyRgPaire::WinCopyRgPaire(DialogsHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    Layout();
    CreateControls();
    // Runs in the constructor, so file, title, size and place are settled before the window first
    // shows.
    Event_Open();
}

WinCopyRgPaire::~WinCopyRgPaire() = default;

void WinCopyRgPaire::Layout()
{
    setWindowTitle(Localisation::Apropos2_Title());
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);
    setSizeGripEnabled(false);
}

void WinCopyRgPaire::CreateControls()
{
    m_text = new QTextEdit(this);
    m_text->setGeometry(20, 14, 278, 137);
    m_text->setReadOnly(true);
    m_text->setAcceptRichText(false);
    m_text->setUndoRedoEnabled(false);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(sized(m_text->font(), 11));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_text->setPalette(palette);
    // In a scrolling text area the viewport receives the mouse events and not the QTextEdit, so
    // the filter has to be set there.
    m_text->viewport()->installEventFilter(this);
    m_textShowing = new NoteTextShowing(*m_text);

    m_boutonFermer = new QPushButton(Localisation::Btn_Fermer(), this);
    m_boutonFermer->setGeometry(203, 163, 95, 20);
    m_boutonFermer->setDefault(true);
    connect(m_boutonFermer, &QPushButton::clicked, this, &WinCopyRgPaire::BoutonFermer_Action);

    m_chBoxNePluAff = new QCheckBox(Localisation::WinCtrl_ChBoxNePluAff(), this);
    m_chBoxNePluAff->setGeometry(20, 163, 171, 20);
    m_chBoxNePluAff->hide();

    m_htmlView = new NoteHtmlView(this);
    m_htmlView->setGeometry(20, 186, 91, 17);
    m_htmlView->hide();

    // A transparent widget at the top right that takes the focus shortly after the window shows,
    // so that none of the visible controls keeps it.
    m_canvFocus = new QWidget(this);
    m_canvFocus->setGeometry(288, 0, 30, 20);
    m_canvFocus->setFocusPolicy(Qt::StrongFocus);
    m_canvFocus->setAttribute(Qt::WA_TranslucentBackground);

    m_timerFocus = new QTimer(this);
    m_timerFocus->setSingleShot(true);
    m_timerFocus->setInterval(kFocusDelayMs);
    connect(m_timerFocus, &QTimer::timeout, this, [this] { m_canvFocus->setFocus(Qt::OtherFocusReason); });

    setTabOrder(m_text, m_boutonFermer);
    setTabOrder(m_boutonFermer, m_chBoxNePluAff);
    setTabOrder(m_chBoxNePluAff, m_htmlView);
    setTabOrder(m_htmlView, m_canvFocus);
}

void WinCopyRgPaire::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonFermer->setFont(sized(m_boutonFermer->font(), 12));
    prepareModal();
    m_htmlView->setGeometry(m_text->geometry());

    QFileInfo file = m_host.FichWinCopRight();
    DrapAffNoteCarte = !Fncts::IsNone(file);
    if (DrapAffNoteCarte) {
        if (!m_host.VerrouPref())
            m_chBoxNePluAff->show();
    } else {
        const QFileInfo game = m_host.DossJeuCourant();
        if (Fncts::PasNil_Existe_Alias(game, true)) {
            file = notices::findCopyrightNotice(game);
            m_host.setFichWinCopRight(file);
        }
        setMaximumSize(minimumSize());
    }

    const QWidget* main = m_host.mainWindow();
    const QSize screen = platform::screen().size();
    const QRect mainRect = main != nullptr ? main->geometry() : QRect(QPoint(0, 0), screen);

    // Both cases of a missing file end here with a message of the window's own, at the designed
    // size and before any placing.
    if (!Fncts::PasNil_Existe_Alias(file, true)) {
        if (DrapAffNoteCarte) {
            setWindowTitle(QStringLiteral("### Error ###"));
            showOwnText(missingNoteText(), false);
        } else {
            showOwnText(Localisation::Txt_PasInfoCopyright(), true);
        }
        return;
    }

    bool html = false;
    if (!DrapAffNoteCarte) {
        // For a main window 1000 wide that starts at 100, the left edge is 100 + (1000 - 318) / 2
        // = 441. Without a main window the screen's rectangle takes its place.
        const double left = mainRect.left() + (mainRect.width() - width()) / 2.0;
        const double top = mainRect.top() + (mainRect.height() - height()) / 2.0;
        move(int(std::trunc(left)), int(std::trunc(top)));
    } else {
        const notices::NoteKind kind = notices::noteKindFor(file.fileName());
        setWindowTitle(kind.title);
        html = kind.view == notices::NoteView::Html;
        // The message does not end the opening: html is false here, so the file is then read as
        // plain text.
        if (kind.view == notices::NoteView::Unknown) {
            platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors.\n"
                                                            "WinCopyRgPaire.Open, which extension of '")
                                                 + file.fileName() + QStringLiteral("' ?"),
                                             this);
        }
        std::array<qint64, 4> place = m_host.WcopRgPair();
        // The place was saved when an earlier note closed and may not suit the present screen. A
        // replacement is stored at once, so the host does not keep the unusable one.
        if (!notices::pairNotePlaceUsable(place, screen)) {
            place = notices::defaultPairNotePlace(mainRect, screen);
            m_host.setWcopRgPair(place);
        }
        setGeometry(int(place[0]), int(place[1]), int(place[2]), int(place[3]));
    }
    // The views' sizes, which their notes are shown at, before the window
    // shows.
    placeControls();

    if (html) {
        QByteArray bytes;
        if (notices::readRegularFile(file.filePath(), notices::kMaxNoticeBytes, bytes) == notices::ReadStatus::Ok) {
            // The encoding is taken from a byte order mark or the charset named in the HTML; UTF-8
            // serves when that names one the converter does not support.
            QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
            m_htmlView->setResourceRoot(resourceRootFor(file, m_host.DossJeuCourant()));
            // The closing slash makes the folder itself the base; without it, relative names would
            // be resolved against the folder above.
            m_htmlView->document()->setBaseUrl(QUrl::fromLocalFile(file.absolutePath() + u'/'));
            m_text->hide();
            m_htmlView->show();
            connect(m_htmlView, &NoteHtmlView::pastBudget, this, &WinCopyRgPaire::showNoteAsText);
            m_htmlView->setNote(decoder.decode(bytes));
            return;
        }
    }
    // Reached with html set only when the file could not be read. It then gets the error text, and
    // its markup is not shown as if it were plain text.
    const std::optional<QString> read = html ? std::nullopt : notices::readNoticeText(file);
    // Only a positive value is a font size; BoutonFermer_Action stores -1 when the box is checked.
    if (DrapAffNoteCarte && m_host.TaillTextPaire() > 0)
        m_text->setFont(sized(m_text->font(), m_host.TaillTextPaire()));
    if (read)
        m_textShowing->show(*read, titleLength(*read, !DrapAffNoteCarte));
    else
        showOwnText(DrapAffNoteCarte ? missingNoteText() : Localisation::Txt_PasInfoCopyright(), !DrapAffNoteCarte);
}

void WinCopyRgPaire::showNoteAsText()
{
    m_htmlView->hide();
    m_text->show();
    if (m_host.TaillTextPaire() > 0)
        m_text->setFont(sized(m_text->font(), m_host.TaillTextPaire()));
    // The view still holds the HTML after giving up, so the file is not read a second time.
    m_textShowing->showTextOf(m_htmlView->note());
}

void WinCopyRgPaire::showOwnText(const QString& text, bool boldTitleLine)
{
    m_textShowing->showAtOnce(text, titleLength(text, boldTitleLine));
}

int WinCopyRgPaire::characterAt(const QPoint& point) const
{
    // Turns a cursor position, which counts from 0, into a character number from 1: a point before
    // the first letter gives 1.
    return m_text->cursorForPosition(point).position() + 1;
}

bool WinCopyRgPaire::CopyRgPaireTxt_MouseDown(const QPoint& point)
{
    PosCarM = characterAt(point);
    return true;
}

void WinCopyRgPaire::CopyRgPaireTxt_MouseUp(const QPoint& point)
{
    // The character noted at the press and the one under the release together decide whether a
    // link opens, a stretch is selected, or any selection is dropped.
    const notices::ReleaseAction action = notices::releaseAction(Liens(), PosCarM, characterAt(point));
    QTextCursor cursor = m_text->textCursor();
    if (action.link) {
        platform::launcher().openUrl(QUrl(*action.link));
        cursor.setPosition(cursor.selectionStart());
    } else if (action.selectionStart) {
        // characterCount includes the final paragraph mark: ten letters count as 11, and 10 is the
        // last position a cursor can take. setPosition ignores a position beyond that, which would
        // leave nothing selected.
        const int end = std::min(*action.selectionStart + action.selectionLength,
                                 m_text->document()->characterCount() - 1);
        cursor.setPosition(*action.selectionStart);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(cursor.selectionStart());
    }
    m_text->setTextCursor(cursor);
}

bool WinCopyRgPaire::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a double-click arrives as this type. Treated as a press, it renews
        // PosCarM for the release that follows and keeps the area from selecting a word by itself.
        case QEvent::MouseButtonDblClick:
            CopyRgPaireTxt_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            CopyRgPaireTxt_MouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseMove:
            // The press is taken over: a drag selects nothing by itself.
            return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::Resize:
            // Not consumed, unlike the mouse events: the area still has its own work to do for the
            // new size.
            m_textShowing->fitToArea();
            break;
        default:
            break;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void WinCopyRgPaire::BoutonFermer_Action()
{
    if (DrapAffNoteCarte) {
        const QRect place = geometry();
        m_host.setWcopRgPair({place.left(), place.top(), place.width(), place.height()});
        if (m_chBoxNePluAff->isChecked())
            m_host.setTaillTextPaire(-1);
    }
    closeAnswered();
}

void WinCopyRgPaire::closingWork()
{
    letGo(instance(), this);
}

void WinCopyRgPaire::resizeEvent(QResizeEvent* event)
{
    ModalWindow::resizeEvent(event);
    placeControls();
}

// Adds the growth over the designed size. In a window of 418 by 303 both differences are 100: the
// text becomes 378 by 237 and the button moves to 303, 263. The HTML view shares the text's
// rectangle, as one of the two is shown in place of the other.
void WinCopyRgPaire::placeControls()
{
    const int dx = width() - kWidth;
    const int dy = height() - kHeight;
    m_text->setGeometry(20, 14, 278 + dx, 137 + dy);
    m_htmlView->setGeometry(m_text->geometry());
    m_boutonFermer->move(203 + dx, 163 + dy);
    m_chBoxNePluAff->setGeometry(20, 163 + dy, 171 + dx, 20);
    m_canvFocus->move(288 + dx, 0);
}

void WinCopyRgPaire::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    // Only the first showing moves the focus; a window hidden and shown again keeps it where the
    // user left it.
    if (!m_focusStarted) {
        m_focusStarted = true;
        m_timerFocus->start();
    }
}

WinCopyRgPaire* winCopyRgPaire()
{
    return madeOnFirstUse(instance(), &dialogsHost);
}

} // namespace brindlex
