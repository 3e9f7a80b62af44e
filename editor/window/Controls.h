#pragma once

// The control classes of the editor's main window that Qt has no exact twin
// for. Each forwards its events to the handlers that the window binds after
// the control's settings are applied, so that setting them runs no handler.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QPainter;

namespace bdxcreator {

// The key of a key event as the handlers take it: one character, the
// control characters for the keys that have no text (arrows 28 to 31,
// Escape 27, Return 13, Enter 3, Tab 9, Backspace 8, Delete 127); empty for
// a key without either (a modifier alone).
QString keyText(const QKeyEvent* event);
// The characters that keyText gives the arrow keys.
inline constexpr char16_t kKeyLeft = 28;
inline constexpr char16_t kKeyRight = 29;
inline constexpr char16_t kKeyUp = 30;
inline constexpr char16_t kKeyDown = 31;

// A canvas: paints, and passes its mouse, key and drop events to the
// window's handlers. A mouse-down that its handler does not claim, and a key
// that its handler does not use, go on to the window.
class Canvas : public QWidget
{
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent);

    std::function<void(QPainter&, const QRect&)> Paint;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<bool(const QString& key)> KeyDown;
    // The local files dropped on the canvas, all of them; whether the window
    // takes the drop (a refused one is ignored, so the source keeps its file).
    std::function<bool(const QStringList& files)> DropObject;

    // Accepts a drag that holds a local file whose extension (".png") is one
    // of extensions, compared ignoring case.
    void AcceptFileDrop(const QStringList& extensions);
    QStringList acceptedExtensions() const { return m_extensions; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStringList droppableFiles(const QMimeData* data) const;

    QStringList m_extensions;
    bool m_dragging = false; // the handler claimed the press
};

// A pop-up menu. Its Change comes from the user's choice and from
// setListIndex, synchronously; adding or removing rows never raises it, and
// the first row added selects nothing. A row without the enabled and
// selectable flags (a separator) is never chosen.
class PopupMenu : public QComboBox
{
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent);

    // The last count rows are commands: only a choice in the open list runs
    // one. A key or the wheel that would select one of them leaves the row
    // as it was.
    void setCommandRows(int count) { m_commandRows = count; }

    void AddRow(const QString& text);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const { return count(); }
    QString List(int row) const { return itemText(row); }
    // The selected row, -1 for none.
    int ListIndex() const { return currentIndex(); }
    // Selects row (-1: none) and raises Change.
    void setListIndex(int row);
    // The text of the selected row, empty for none.
    QString Text() const { return currentIndex() < 0 ? QString() : currentText(); }

    void showPopup() override;

signals:
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void activatedRow(int row);

    int m_commandRows = 0;
    // While a key or the wheel steps through the rows: the row before it.
    int m_rowBeforeStep = -1;
    bool m_stepping = false;
};

// A bevel button: a push button that is a toggle when made so.
class BevelButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent);
};

// Up and down arrows: two small buttons that take no focus.
class UpDownArrows : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent);

    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

signals:
    void Up();
    void Down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_up;
    QPushButton* m_down;
};

// A text field with the events the window binds: KeyDown (true: the key is
// used and goes no further) and LostFocus.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextField(QWidget* parent);

    std::function<bool(const QString& key)> KeyDown;

signals:
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A member of the pair-order radio buttons; Index tells which. Each member
// is a Tab stop, selected or not: Qt keeps one Tab stop for auto-exclusive
// buttons, so the members of one parent keep themselves exclusive instead.
// A click or Space selects the member; on the selected one it changes
// nothing.
class RdButtOrdo : public QRadioButton
{
    Q_OBJECT
public:
    RdButtOrdo(QWidget* parent, int index);
    int Index() const { return m_index; }

protected:
    void nextCheckState() override;

private:
    const int m_index;
};

} // namespace bdxcreator
