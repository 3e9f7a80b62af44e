#pragma once

// The size of the main screen.
//
// Use: platform::screen().size() (whole screen) or availableGeometry() (less
// the desktop's panels).
// Tests: install a double with settable values via platform::setScreen(&d);
// nullptr restores the Qt one (the offscreen screen of the tests is 1920x1080).

#include <QRect>
#include <QSize>

namespace platform {

class ScreenService
{
public:
    virtual ~ScreenService() = default;
    virtual QSize size() const = 0;
    virtual QRect availableGeometry() const = 0;
};

ScreenService& screen();
void setScreen(ScreenService* service);

} // namespace platform
