#pragma once

#include <QString>

// Handling the answer of an update check: what it means is told in the
// programs' message box, which offers the download and version-history pages.
namespace Fncts {

// Handles the answer waiting in Fncts::TexteVerMaJ: either the fetched
// address, a CR and the version file, or an error code's text. Returns true,
// doing nothing, while Fncts::DrapMenu is False (call again later); false once
// the answer is handled, which empties it and leaves Fncts::AlertVerAjour set.
// With AlertVerAjour False only a newer version is shown. Only an https
// download address from the version file is ever opened. Main thread only.
bool VrfVerMaJ(const QString& version, const QString& upToDateText, const QString& newVersionText,
               const QString& cannotCheckText, const QString& okCaption, const QString& historyCaption,
               const QString& webSiteCaption, const QString& closeCaption);

} // namespace Fncts
