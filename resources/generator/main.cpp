#include <QGuiApplication>

// Usage: bdx_resgen <output folder> <resources source folder>
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return 0;
}
