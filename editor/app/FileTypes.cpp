/*
 * Builds named lists of accepted file extensions on first use and keeps them in function-local
 * statics, so returned references stay valid.
 */
#include "FileTypes.h"

namespace FileTypes {

namespace {

FileType makeType(const char* name, const char* extensions)
{
    FileType type;
    type.name = QString::fromUtf8(name);
    // ".txt;.pct" gives ".txt" and ".pct": the dots stay, and a trailing semicolon would add an
    // empty extension.
    type.extensions = QString::fromLatin1(extensions).split(u';');
    return type;
}

} // namespace

const FileType& TextImgSon()
{
    static const FileType type = makeType(
        "text/img/son", ".txt;.pct;.pict;.jpg;.jpeg;.tif;.tiff;.gif;.bmp;.png;.aif;.aiff;.sfil;.wav;.mp3");
    return type;
}

const FileType& ImgBdx()
{
    static const FileType type = makeType("imgbdx", ".pct;.pict;.jpg;.jpeg;.tif;.tiff;.gif;.bmp;.png");
    return type;
}

const FileType& QueText()
{
    static const FileType type = makeType("text", ".txt");
    return type;
}

void _InitFileTypes()
{
    // Results are dropped; calling merely builds the types early.
    TextImgSon();
    ImgBdx();
    QueText();
    QueApp();
}

} // namespace FileTypes
