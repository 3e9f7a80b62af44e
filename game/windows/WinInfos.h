#pragma once

#include "ui/WinInfos.h"

namespace brindlex {

class DialogsHost;

using common::LinkLabel;

// The game's about window: its name, version, copyright and rules.
// The window deletes itself once closed.
class WinInfos : public common::WinInfos
{
    Q_OBJECT
public:
    explicit WinInfos(DialogsHost& host, QWidget* parent = nullptr);

protected:
    void closingWork() override;
};

// The about window, created (and opened) on first use over the installed
// host; a closed window is gone, and the next use makes a new one.
WinInfos* winInfos();

// Shows the about window modally; returns once it has closed.
void showWinInfos();

} // namespace brindlex
