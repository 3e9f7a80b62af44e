#include "windows/WinCopyRgPaire.h"

#include "board/KeyLettersLogo.h"
#include "windows/DialogsHost.h"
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

QPointer<WinCopyRgPaire>& instance()
{
    static QPointer<WinCopyRgPaire> window;
    return window;
}

// The folder from which an HTML note may load pictures: its card game's
// folder when the note lies in it, else the note's own folder.
QString resourceRootFor(const QFileInfo& note, const QFileInfo& gameFolder)
{
    const QString noteFolder = QFileInfo(note.absolutePath()).canonicalFilePath();
    const QString game = gameFolder.filePath().isEmpty() ? QString() : gameFolder.canonicalFilePath();
    if (!game.isEmpty() && noteFolder.startsWith(game + u'/'))
        return game;
    return noteFolder;
}

} // namespace

NoteHtmlView::NoteHtmlView(QWidget* parent)
    : QTextBrowser(parent)
    , m_pictures(new notices::NotePictures(this))
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (platform::isOpenableUrl(url))
            platform::launcher().openUrl(url);
    });
    // The view changes its formats as pictures arrive: nothing to undo.
    document()->setUndoRedoEnabled(false);
    connect(m_pictures, &notices::NotePictures::pictureDone, this,
            [this](const QList<QUrl>& names, const QVariant& picture, qint64 blank, bool sameSize) {
                for (const QUrl& name : names)
                    document()->addResource(QTextDocument::ImageResource, name, picture);
                m_arrived.insert(blank, picture);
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
                // Laid out again once for the pictures of a size of their own.
                if (!sameSize && !m_layoutDue) {
                    m_layoutDue = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_layoutDue = false;
                            document()->markContentsDirty(0, document()->characterCount());
                            placeBreaksLater(true);
                        },
                        Qt::QueuedConnection);
                }
                viewport()->update();
            });
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_placingBreaks)
            placeBreaksLater(true);
    });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_scrolled = true; });
}

void NoteHtmlView::setNote(const QString& html)
{
    m_scrolled = false;
    setHtml(m_styleSheets.withinStyleWork(html));
}

namespace {

// Marks the line breaks that the view places before pictures (placeBreaks).
constexpr int kPlacedBreak = QTextFormat::UserProperty + 1;

// The background brush of format with the picture that arrived for the blank
// it shows, following a blank that replaced another; nothing when it shows
// none of them.
std::optional<QBrush> arrivedBackground(const QTextFormat& format, const QHash<qint64, QVariant>& arrived)
{
    const QBrush brush = format.background();
    if (brush.style() != Qt::TexturePattern)
        return std::nullopt;
    const QVariant* picture = nullptr;
    qint64 key = brush.texture().cacheKey();
    // A blank that stood for a picture not yet read, then the picture's own
    // blank, then the picture: two steps at most.
    for (int step = 0; step < 3; ++step) {
        const auto found = arrived.constFind(key);
        if (found == arrived.cend())
            break;
        picture = &*found;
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
    const QHash<qint64, QVariant> arrived = std::exchange(m_arrived, {});
    const auto replaced = [&arrived](QTextFormat& format) {
        const std::optional<QBrush> brush = arrivedBackground(format, arrived);
        if (brush)
            format.setBackground(*brush);
        return brush.has_value();
    };
    QTextDocument* note = document();
    const QList<QTextFormat> formats = note->allFormats();
    if (std::none_of(formats.begin(), formats.end(), [&](QTextFormat format) { return replaced(format); }))
        return;

    // The note's own frame (its body) and its tables.
    QList<QTextFrame*> frames {note->rootFrame()};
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
    struct Change
    {
        Kind kind;
        int start;
        int end;
        QTextFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock block = note->begin(); block.isValid(); block = block.next()) {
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
    QTextCursor cursor(note);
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
            cursor.setPosition(change.end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format.toCharFormat());
            break;
        }
    }
    cursor.endEditBlock();
}

void NoteHtmlView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    placeBreaksLater(false);
}

void NoteHtmlView::placeBreaksLater(bool contentChanged)
{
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
    QTextDocument* note = document();
    const qreal width = note->textWidth();
    if (!std::exchange(m_breaksContentChanged, false) && width == m_breaksWidth)
        return;
    m_breaksWidth = width;
    const QScopedValueRollback<bool> placing(m_placingBreaks, true);

    // The breaks placed for another width go first, so that each picture
    // is laid out where the note itself puts it.
    std::vector<std::pair<int, int>> placed;
    for (QTextBlock block = note->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().hasProperty(kPlacedBreak))
                placed.emplace_back(it.fragment().position(), it.fragment().length());
        }
    }
    QTextCursor cursor(note);
    if (!placed.empty()) {
        cursor.beginEditBlock();
        for (auto at = placed.rbegin(); at != placed.rend(); ++at) {
            cursor.setPosition(at->first);
            cursor.setPosition(at->first + at->second, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
    }

    // A picture that begins a line other than its paragraph's first, after
    // no line break, did not fit beside what comes before it.
    std::vector<std::pair<int, QTextCharFormat>> wrapped;
    for (QTextBlock block = note->begin(); block.isValid(); block = block.next()) {
        bool laidOut = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            for (int at = fragment.position(); at < fragment.position() + fragment.length(); ++at) {
                const int offset = at - block.position();
                if (offset == 0 || note->characterAt(at - 1) == QChar::LineSeparator)
                    continue;
                if (!std::exchange(laidOut, true))
                    note->documentLayout()->blockBoundingRect(block);
                const QTextLine line = block.layout()->lineForTextPosition(offset);
                if (!line.isValid() || line.lineNumber() == 0 || line.textStart() != offset)
                    continue;
                // The break takes the picture's text format, without the picture.
                QTextCharFormat format = fragment.charFormat();
                format.setObjectType(QTextFormat::NoObject);
                for (const int property : {int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                                           int(QTextFormat::ImageHeight)})
                    format.clearProperty(property);
                format.setProperty(kPlacedBreak, true);
                wrapped.emplace_back(at, format);
            }
        }
    }
    if (!wrapped.empty()) {
        cursor.beginEditBlock();
        for (auto at = wrapped.rbegin(); at != wrapped.rend(); ++at) {
            cursor.setPosition(at->first);
            cursor.insertText(QString(QChar::LineSeparator), at->second);
        }
        cursor.endEditBlock();
    }
    // The view followed its cursor into the lines as they were: unless the
    // reader has scrolled since, it shows the note's start again.
    if ((!placed.empty() || !wrapped.empty()) && !m_scrolled)
        verticalScrollBar()->setValue(0);
}

QVariant NoteHtmlView::loadResource(int type, const QUrl& name)
{
    const bool picture = type == QTextDocument::ImageResource;
    // A picture that is not shown is given as one that cannot be read: given
    // a null picture, Qt too would read the name itself.
    const QVariant refused = picture ? QVariant(notices::NotePictures::unreadable()) : QVariant(QByteArray());
    if (!picture && type != QTextDocument::StyleSheetResource)
        return refused;
    const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
    if (picture && !notices::isInsideFolder(url, m_root))
        return refused;
    if (picture)
        return m_pictures->picture(url.toLocalFile(), url, platform::screen().size());
    return m_styleSheets.sheet(url, url.toLocalFile(), [&url, this] { return notices::isInsideFolder(url, m_root); });
}

WinCopyRgPaire::WinCopyRgPaire(DialogsHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    Layout();
    CreateControls();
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
    m_text->viewport()->installEventFilter(this);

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

    if (!Fncts::PasNil_Existe_Alias(file, true)) {
        if (DrapAffNoteCarte) {
            setWindowTitle(QStringLiteral("### Error ###"));
            showPlainText(missingNoteText(), false);
        } else {
            showPlainText(Localisation::Txt_PasInfoCopyright(), true);
        }
        return;
    }

    bool html = false;
    if (!DrapAffNoteCarte) {
        const double left = mainRect.left() + (mainRect.width() - width()) / 2.0;
        const double top = mainRect.top() + (mainRect.height() - height()) / 2.0;
        move(int(std::trunc(left)), int(std::trunc(top)));
    } else {
        const notices::NoteKind kind = notices::noteKindFor(file.fileName());
        setWindowTitle(kind.title);
        html = kind.view == notices::NoteView::Html;
        if (kind.view == notices::NoteView::Unknown) {
            platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors.\n"
                                                            "WinCopyRgPaire.Open, which extension of '")
                                                 + file.fileName() + QStringLiteral("' ?"),
                                             this);
        }
        std::array<qint64, 4> place = m_host.WcopRgPair();
        if (!notices::pairNotePlaceUsable(place, screen)) {
            place = notices::defaultPairNotePlace(mainRect, screen);
            m_host.setWcopRgPair(place);
        }
        setGeometry(int(place[0]), int(place[1]), int(place[2]), int(place[3]));
    }

    QString text;
    if (html) {
        QByteArray bytes;
        if (notices::readRegularFile(file.filePath(), notices::kMaxNoticeBytes, bytes) == notices::ReadStatus::Ok) {
            QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
            m_htmlView->setResourceRoot(resourceRootFor(file, m_host.DossJeuCourant()));
            m_htmlView->document()->setBaseUrl(QUrl::fromLocalFile(file.absolutePath() + u'/'));
            m_htmlView->setNote(decoder.decode(bytes));
            m_text->hide();
            m_htmlView->show();
            return;
        }
        text = missingNoteText();
    } else if (const std::optional<QString> read = notices::readNoticeText(file)) {
        text = *read;
    } else {
        text = DrapAffNoteCarte ? missingNoteText() : Localisation::Txt_PasInfoCopyright();
    }
    if (DrapAffNoteCarte && m_host.TaillTextPaire() > 0)
        m_text->setFont(sized(m_text->font(), m_host.TaillTextPaire()));
    showPlainText(text, !DrapAffNoteCarte);
}

void WinCopyRgPaire::showPlainText(const QString& text, bool boldTitleLine)
{
    const QString shown = notices::withCrLineEnds(text);
    m_text->setPlainText(shown);
    QTextCursor cursor(m_text->document());
    if (boldTitleLine) {
        // The play's 16-bit position serves every notice it can count; in a
        // longer one only a line end found makes a title line.
        const int titleLength = shown.size() <= 32767 ? PositionCr(shown, qint16(shown.size())) - 1
                                                      : int(shown.indexOf(u'\r'));
        if (titleLength > 0) {
            cursor.setPosition(0);
            cursor.setPosition(titleLength, QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
        }
    }
    m_links = notices::findLinks(shown);
    QTextCharFormat linkFormat;
    linkFormat.setFontUnderline(true);
    linkFormat.setForeground(QColor(0, 0, 255));
    for (const notices::NoticeLink& link : m_links) {
        cursor.setPosition(link.LienPosD);
        cursor.setPosition(link.LienPosF - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(linkFormat);
    }
}

int WinCopyRgPaire::characterAt(const QPoint& point) const
{
    return m_text->cursorForPosition(point).position() + 1;
}

bool WinCopyRgPaire::CopyRgPaireTxt_MouseDown(const QPoint& point)
{
    PosCarM = characterAt(point);
    return true;
}

void WinCopyRgPaire::CopyRgPaireTxt_MouseUp(const QPoint& point)
{
    const notices::ReleaseAction action = notices::releaseAction(m_links, PosCarM, characterAt(point));
    QTextCursor cursor = m_text->textCursor();
    if (action.link) {
        platform::launcher().openUrl(QUrl(*action.link));
        cursor.setPosition(cursor.selectionStart());
    } else if (action.selectionStart) {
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
        case QEvent::MouseButtonDblClick:
            CopyRgPaireTxt_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            CopyRgPaireTxt_MouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseMove:
            // The press is taken over: a drag selects nothing by itself.
            return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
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
