#pragma once

#include <QWidget>

namespace brindlex {

// The 48 x 48 canvas of the game's dialogs that shows the application's icon
// at its top left corner.
class IconCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit IconCanvas(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brindlex
