#pragma once

// The authors' web and e-mail addresses, shown by the about window's link
// labels. A build may give its own with the matching compile definitions.

#ifndef BDX_WEB_URL
#define BDX_WEB_URL "https://www.brindlex.fr/"
#endif
#ifndef BDX_WEB_URL_2
#define BDX_WEB_URL_2 "https://www.brindlex.fr/jeux/"
#endif
#ifndef BDX_MAIL
#define BDX_MAIL "contact@brindlex.fr"
#endif
#ifndef BDX_MAIL_2
#define BDX_MAIL_2 "auteurs@brindlex.fr"
#endif

namespace common::addresses {

// The site shown under the about text, and a second one kept hidden.
inline constexpr const char* kWeb = BDX_WEB_URL;
inline constexpr const char* kWebSecond = BDX_WEB_URL_2;
// The contact address shown beside it, and a second one kept hidden.
inline constexpr const char* kMail = BDX_MAIL;
inline constexpr const char* kMailSecond = BDX_MAIL_2;

} // namespace common::addresses
