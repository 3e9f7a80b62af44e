#pragma once

#include <QByteArray>
#include <QString>

namespace common {

// Writes content to path in one go through a temporary file that replaces the
// old one only when everything was written: a failed write leaves the old file
// whole. False on any failure (a short write included).
bool saveFileAtomically(const QString& path, const QByteArray& content);

} // namespace common
