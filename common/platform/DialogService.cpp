/*
 * Runs modal Qt dialogs and turns the way the user left them into plain values: a button number, a
 * path, a colour, or nothing. The message box works in two halves: buildMessageBox stores a number
 * on each button it adds, and messageBoxAnswer reads it back from the clicked button once exec()
 * has returned. Callers get here through dialogs(), which prefers an installed service, held by a
 * pointer that does not own it, to the Qt one.
 */
#include "platform/DialogService.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>

namespace platform {

namespace {

// A message box that answers 0 to Escape and to its close box instead of
// picking a button: a key pressed by reflex must not choose an action.
class AnswerBox : public QMessageBox
{
public:
    explicit AnswerBox(QWidget* parent)
        : QMessageBox(parent)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            // Ends exec() without a clicked button, so messageBoxAnswer gives 0. The base class
            // would click the cancel button here, which would give 2.
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // QMessageBox refuses to close without an escape button; accept it.
        event->accept();
        // Skips QMessageBox's own handler, which would also record its escape button as the
        // clicked one.
        QDialog::closeEvent(event);
    }
};

const char* const kRoleProperty = "bdxAnswer";

class QtDialogService final : public DialogService
{
public:
    qint16 messageBox(const MessageBoxRequest& request, QWidget* parent) override
    {
        auto box = buildMessageBox(request, parent);
        // The result of exec() is dropped because it does not identify a button added by caption;
        // the box is asked instead, while it is still alive.
        box->exec();
        return messageBoxAnswer(*box);
    }

    void plainMessage(const QString& text, QWidget* parent) override
    {
        QMessageBox box(parent);
        box.setWindowModality(Qt::ApplicationModal);
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    std::optional<QString> fileDialog(const FileDialogRequest& request, QWidget* parent) override
    {
        QFileDialog dialog(parent, request.title, request.startFolder);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setOption(QFileDialog::DontResolveSymlinks, true);
        if (request.kind == FileDialogKind::SelectFolder) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (!request.filter.isEmpty())
                dialog.setNameFilter(request.filter);
        }
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.first();
    }

    std::optional<QColor> chooseColour(const QColor& start, const QString& prompt, QWidget* parent) override
    {
        QColor opaque = start;
        // Transparency is removed going in and coming out: a start colour with alpha 40 opens as
        // the same colour with alpha 255.
        opaque.setAlpha(255);
        QColorDialog dialog(opaque, parent);
        dialog.setWindowTitle(prompt);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setOption(QColorDialog::ShowAlphaChannel, false);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QColor chosen = dialog.selectedColor();
        if (!chosen.isValid())
            return std::nullopt;
        chosen.setAlpha(255);
        return chosen;
    }
};

std::atomic<DialogService*> g_installed{nullptr};

} // namespace

std::unique_ptr<QMessageBox> buildMessageBox(const MessageBoxRequest& request, QWidget* parent)
{
    auto box = std::make_unique<AnswerBox>(parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(QString());
    box->setIcon(request.icon == 1 ? QMessageBox::Warning : QMessageBox::Information);
    // Markup in the message, such as <b>, is shown as typed.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.message);
    box->setInformativeText(request.explanation);

    auto addButton = [&box](const QString& caption, QMessageBox::ButtonRole role, int answer) {
        QPushButton* button = box->addButton(caption, role);
        button->setProperty(kRoleProperty, answer);
        return button;
    };
    QPushButton* action = nullptr;
    if (request.actionCaption.isEmpty()) {
        action = box->addButton(QMessageBox::Ok);
        // This branch bypasses addButton, so it must set the number itself; without it OK would
        // answer 0.
        action->setProperty(kRoleProperty, 1);
    } else {
        action = addButton(request.actionCaption, QMessageBox::AcceptRole, 1);
    }
    // Numbers follow the kind of button, not its position: with no cancel caption but an alternate
    // one, the two buttons answer 1 and 3.
    if (!request.cancelCaption.isEmpty())
        addButton(request.cancelCaption, QMessageBox::RejectRole, 2);
    if (!request.alternateCaption.isEmpty())
        addButton(request.alternateCaption, QMessageBox::DestructiveRole, 3);
    box->setDefaultButton(action);
    return box;
}

qint16 messageBoxAnswer(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr)
        return 0;
    bool ok = false;
    const int answer = clicked->property(kRoleProperty).toInt(&ok);
    // A button without the property yields an invalid variant, which leaves ok false and counts as
    // no answer.
    return ok ? qint16(answer) : qint16(0);
}

DialogService& dialogs()
{
    static QtDialogService qtService;
    // Loaded once, so the null test and the dereference see the same pointer even if setDialogs
    // runs in between.
    DialogService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setDialogs(DialogService* service)
{
    g_installed = service;
}

} // namespace platform
