#include "window/Controls.h"

#include "platform/MediaBackend.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QUrl>
#include <QWheelEvent>

namespace bdxcreator {

QString keyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        return QString(QChar(kKeyLeft));
    case Qt::Key_Right:
        return QString(QChar(kKeyRight));
    case Qt::Key_Up:
        return QString(QChar(kKeyUp));
    case Qt::Key_Down:
        return QString(QChar(kKeyDown));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Delete:
        return QString(QChar(127));
    default:
        return event->text().left(1);
    }
}

// Canvas

Canvas::Canvas(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground, false);
    setMouseTracking(false);
}

void Canvas::AcceptFileDrop(const QStringList& extensions)
{
    m_extensions = extensions;
    setAcceptDrops(!extensions.isEmpty());
}

void Canvas::paintEvent(QPaintEvent* event)
{
    // A first frame is drawn: what the start held back may come now.
    if (platform::mediaHeld())
        QMetaObject::invokeMethod(qApp, [] { platform::releaseMedia(); }, Qt::QueuedConnection);
    if (!Paint)
        return;
    QPainter painter(this);
    Paint(painter, event->rect());
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_dragging = MouseDown && MouseDown(p.x(), p.y());
    if (!m_dragging)
        event->ignore();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    if (MouseDrag)
        MouseDrag(p.x(), p.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    const QPoint p = event->position().toPoint();
    if (MouseUp)
        MouseUp(p.x(), p.y());
}

void Canvas::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (MouseEnter)
        MouseEnter();
}

void Canvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (MouseExit)
        MouseExit();
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    const QString key = keyText(event);
    if (!key.isEmpty() && KeyDown && KeyDown(key)) {
        event->accept();
        return;
    }
    // Not used here: the window gets it.
    event->ignore();
}

QStringList Canvas::droppableFiles(const QMimeData* data) const
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QString name = QFileInfo(path).fileName();
        for (const QString& extension : m_extensions) {
            if (!extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive)) {
                files << path;
                break;
            }
        }
    }
    return files;
}

void Canvas::dragEnterEvent(QDragEnterEvent* event)
{
    // The file is only read: the source is told it was copied, whatever it
    // proposed, so that it never deletes it as moved.
    if (!droppableFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void Canvas::dropEvent(QDropEvent* event)
{
    const QStringList files = droppableFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    // The handler sees every local file of the drag, so that it can refuse
    // a drag of several files.
    QStringList local;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            local << url.toLocalFile();
    }
    if (!DropObject || !DropObject(local)) {
        event->ignore();
        return;
    }
    // The file is only read: the source is told it was copied.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// PopupMenu

PopupMenu::PopupMenu(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &PopupMenu::activatedRow);
}

void PopupMenu::showPopup()
{
    // Qt makes the list with its own filter on first use; this one, put
    // first again, sees the list's events before it.
    view()->viewport()->installEventFilter(this);
    QComboBox::showPopup();
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's open list takes a release on a row that cannot be chosen as the
    // choice of the row highlighted last, which the mouse only passed over.
    // Such a click chooses nothing, and the list stays open.
    if (event->type() == QEvent::MouseButtonRelease && watched == view()->viewport()) {
        const QModelIndex row = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const Qt::ItemFlags choosable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (row.isValid() && (row.flags() & choosable) != choosable)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void PopupMenu::activatedRow(int row)
{
    // Qt has already selected the row that a key or the wheel reached.
    if (m_stepping && m_commandRows > 0 && row >= count() - m_commandRows) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(m_rowBeforeStep);
        return;
    }
    emit Change();
}

void PopupMenu::keyPressEvent(QKeyEvent* event)
{
    // The arrows, page keys, Home, End and a typed letter select a row at
    // once; the keys that open the list only open it.
    m_rowBeforeStep = currentIndex();
    m_stepping = true;
    QComboBox::keyPressEvent(event);
    m_stepping = false;
}

void PopupMenu::wheelEvent(QWheelEvent* event)
{
    m_rowBeforeStep = currentIndex();
    m_stepping = true;
    QComboBox::wheelEvent(event);
    m_stepping = false;
}

void PopupMenu::AddRow(const QString& text)
{
    const int selected = currentIndex();
    addItem(text);
    // Qt selects the first row added; the list selects nothing by itself.
    if (selected < 0 && currentIndex() >= 0) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(-1);
    }
}

void PopupMenu::RemoveRow(int row)
{
    if (row < 0 || row >= count())
        return;
    const int selected = currentIndex();
    removeItem(row);
    // Removing the selected row selects nothing.
    if (selected == row) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(-1);
    }
}

void PopupMenu::DeleteAllRows()
{
    clear();
}

void PopupMenu::setListIndex(int row)
{
    setCurrentIndex(row < count() ? row : -1);
    emit Change();
}

// BevelButton

BevelButton::BevelButton(QWidget* parent)
    : QPushButton(parent)
{
}

// UpDownArrows

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent)
    , m_up(new QPushButton(QStringLiteral("▴"), this))
    , m_down(new QPushButton(QStringLiteral("▾"), this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QPushButton* button : { m_up, m_down }) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; margin: 0px; font-size: 8px; }"));
    }
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QPushButton::clicked, this, &UpDownArrows::Up);
    connect(m_down, &QPushButton::clicked, this, &UpDownArrows::Down);
}

void UpDownArrows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

// TextField

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
{
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    const QString key = keyText(event);
    if (!key.isEmpty() && KeyDown && KeyDown(key)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit LostFocus();
}

// RdButtOrdo

namespace {

// What assistive tools are told of an order button. Qt describes a radio
// button that is not auto-exclusive as a check box; these two still make one
// exclusive choice.
class RdButtOrdoAccessible : public QAccessibleWidget
{
public:
    explicit RdButtOrdoAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* orderButtonAccessible(const QString& className, QObject* object)
{
    // Qt owns the interfaces its factories make.
    if (className == QLatin1String(RdButtOrdo::staticMetaObject.className()) && object && object->isWidgetType())
        return new RdButtOrdoAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

RdButtOrdo::RdButtOrdo(QWidget* parent, int index)
    : QRadioButton(parent)
    , m_index(index)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(orderButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("RdButtOrdo"));
    setProperty("Index", index);
    setAutoExclusive(false);
    // Connected before any handler of the window: the handler of the member
    // selected sees the other one cleared, as with auto-exclusive buttons.
    connect(this, &QAbstractButton::toggled, this, [this](bool selected) {
        if (!selected || !parentWidget())
            return;
        const auto members = parentWidget()->findChildren<RdButtOrdo*>(Qt::FindDirectChildrenOnly);
        for (RdButtOrdo* other : members) {
            if (other != this)
                other->setChecked(false);
        }
    });
}

void RdButtOrdo::nextCheckState()
{
    if (!isChecked())
        setChecked(true);
}

} // namespace bdxcreator
