/*
 * Keeps the program's one host pointer, null until set and never deleted here.
 */
#include "windows/DialogsHost.h"

namespace brindlex {

namespace {

DialogsHost*& installed()
{
    static DialogsHost* host = nullptr;
    return host;
}

} // namespace

DialogsHost* dialogsHost()
{
    return installed();
}

void setDialogsHost(DialogsHost* host)
{
    installed() = host;
}

} // namespace brindlex
