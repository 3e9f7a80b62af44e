// The yardstick of the launch benchmark (bench/bench_launch.sh): a bare Qt
// program with a menu bar and an 832 x 600 picture, shown as soon as Qt can.
// The picture is the game's default background when it lies beside the
// program, as in the game, else a plain one of the same size.
//
// Run: <build>/bin/bench_bare_window (ends when its window is closed)

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));

    // A menu bar of the game's size: six menus of a few items.
    const char* const menus[] = {"File", "Edit", "Game", "Options", "Window", "Help"};
    for (const char* title : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 1; i <= 6; ++i)
            menu->addAction(QStringLiteral("%1 %2").arg(QString::fromLatin1(title)).arg(i));
    }

    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Brindlex Resources/BdxFondDef.jpg");
    QImage picture(path);
    if (picture.size() != QSize(832, 600)) {
        picture = QImage(832, 600, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 60));
    }
    auto* label = new QLabel(&window);
    label->setPixmap(QPixmap::fromImage(picture));
    window.setCentralWidget(label);
    window.setFixedSize(window.sizeHint());
    window.show();
    return app.exec();
}
