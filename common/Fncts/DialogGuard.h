#pragma once

// The flag protocol shared by the module's own dialogs: while one shows,
// DrapDiagBox is True, DrapMenu is False and the cursor is the arrow; all
// three come back when the guard goes, whatever happened inside. DrapDiagBox
// gets back its former value too, so that a box opened from within another
// leaves it True while the outer one still shows.

namespace Fncts {

class DialogGuard
{
public:
    DialogGuard();
    ~DialogGuard();
    DialogGuard(const DialogGuard&) = delete;
    DialogGuard& operator=(const DialogGuard&) = delete;

private:
    bool m_savedDrapMenu;
    bool m_savedDrapDiagBox;
    bool m_cursorSet;
};

} // namespace Fncts
