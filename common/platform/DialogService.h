#pragma once

// The message box and the file and folder dialogs.
//
// Use: platform::dialogs().messageBox(...) etc. The Fncts routines
// (Fncts/DialogBox.h, Fncts/Dialogs.h) wrap these with the flag protocol of
// the programs; windows call those, not this service.
//
// Tests: install a scripted double with platform::setDialogs(&double) (the
// double in tests/support does it for its lifetime): it answers from a queue
// and records every request, so that no modal dialog ever blocks a test.
// setDialogs(nullptr) restores the Qt dialogs.

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace platform {

// What a message box shows. Empty captions hide the cancel and alternate
// buttons; an empty action caption gives the platform's default caption.
struct MessageBoxRequest
{
    QString message;
    QString explanation;
    QString actionCaption;
    QString cancelCaption;
    QString alternateCaption;
    qint16 icon = 0; // 0 information, 1 caution
};

enum class FileDialogKind { OpenFile, SelectFolder };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString title;
    QString startFolder;
    QString filter; // open-file dialog only; Qt's "Name (*.a *.b)" form
};

class DialogService
{
public:
    virtual ~DialogService() = default;

    // Modal to the whole program. 1 action, 2 cancel, 3 alternate; 0 when the
    // box was closed or left with Escape.
    virtual qint16 messageBox(const MessageBoxRequest& request, QWidget* parent) = 0;

    // A plain box with text and one OK button (internal-error messages).
    virtual void plainMessage(const QString& text, QWidget* parent) = 0;

    // The chosen file or folder as chosen (links not resolved), or nothing
    // when cancelled.
    virtual std::optional<QString> fileDialog(const FileDialogRequest& request, QWidget* parent) = 0;

    // The modal colour chooser, opened on start with prompt as its title;
    // the chosen colour (opaque), or nothing when cancelled. A service
    // without a chooser cancels.
    virtual std::optional<QColor> chooseColour(const QColor& start, const QString& prompt, QWidget* parent)
    {
        Q_UNUSED(start);
        Q_UNUSED(prompt);
        Q_UNUSED(parent);
        return std::nullopt;
    }
};

// The installed service: a double in tests, else the Qt dialogs.
DialogService& dialogs();
void setDialogs(DialogService* service);

// The Qt message box of a request, not yet shown, and the number its answer
// gives (1, 2, 3 or 0). Escape and the close box leave no button clicked.
std::unique_ptr<QMessageBox> buildMessageBox(const MessageBoxRequest& request, QWidget* parent);
qint16 messageBoxAnswer(const QMessageBox& box);

} // namespace platform
