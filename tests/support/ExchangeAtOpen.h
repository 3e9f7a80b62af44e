#pragma once

// A file exchanged for another just as a program has opened it, as another
// process could do between a program's open and what it does next.

#include <QString>

namespace testsupport {

// While it lives, the first open through the C library's openat of a file
// whose name (its path's last part) is that of path is followed at once, as
// the open returns, by the file at replacement renamed over path. The
// program's open keeps the file it opened; whatever opens the name again
// finds the replacement. One at a time.
class ExchangeAtOpen
{
public:
    ExchangeAtOpen(const QString& path, const QString& replacement);
    ~ExchangeAtOpen();
    ExchangeAtOpen(const ExchangeAtOpen&) = delete;
    ExchangeAtOpen& operator=(const ExchangeAtOpen&) = delete;

    // Whether the exchange took place.
    bool exchanged() const;
};

} // namespace testsupport
