// Feeds arbitrary bytes, read as UTF-8 text, to the text-card header parser, its
// writer and the renderer.
#include "TextCardRenderer.h"

#include "CardGameFormat.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_textcard_header";
    static char* argv[] = {name, nullptr};
    static const bool platform = (qputenv("QT_QPA_PLATFORM", "offscreen"), true);
    (void)platform;
    static QGuiApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    if (size > 4096)
        return 0;
    const QString text = common::toCrLineEnds(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));

    const common::TextCardContent content = common::parseTextCard(text);
    if (content.header.size != 0 && (content.header.size < 6 || content.header.size > 144))
        std::abort();
    // What the writer makes of the settings reads back as the same settings.
    const QString line = common::textCardHeaderLine(content.header);
    if (!line.isEmpty()) {
        const common::TextCardHeader back = common::parseTextCard(line + QStringLiteral("\rT")).header;
        if (back.size != content.header.size || back.centred != content.header.centred
            || back.titleLine != content.header.titleLine || back.colour != content.header.colour)
            std::abort();
    }

    // Rendering is slower: only for short texts, at a size taken from the input.
    if (size <= 512) {
        qint16 s = 0;
        bool centred = false;
        bool titleLine = true;
        QColor colour;
        QString title;
        QString body;
        const QImage picture = common::FaireCtext(s, centred, titleLine, colour, title, body, text, QImage(),
                                                    size > 0 ? 6 + data[0] % 139 : 12);
        if (picture.size() != QSize(100, 142))
            std::abort();
    }
    return 0;
}
