#pragma once

#include "FileType.h"

// The editor's file types: every card file, the pictures of the background
// and back, text files; and the program file (common's QueApp).
namespace FileTypes {

// Builds the editor's file types; called once at start-up, before the
// application object exists.
void _InitFileTypes();

// "text/img/son": every card file the editor opens or takes by drop.
const FileType& TextImgSon();
// "imgbdx": pictures only (the background and back rows).
const FileType& ImgBdx();
// "text": text files (the notice row, the text import).
const FileType& QueText();

} // namespace FileTypes
