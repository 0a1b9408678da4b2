// Opening web addresses in the user's browser. Behind an interface because
// the desktop's opener does nothing without a desktop (offscreen, in tests),
// and a test wants to see what would have been opened.
#pragma once

#include <QUrl>

namespace gui {

// The maker's warranty-coverage page, where a serial number is entered by hand.
inline constexpr const char* kCoverageUrl = "https://checkcoverage.apple.com";

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Opens url in the browser; false when nothing took it.
  virtual bool Open(const QUrl& url) = 0;
};

// The opener in use: the desktop's unless SetLinkOpener put another in place.
LinkOpener& CurrentLinkOpener();
// Puts opener in place of the desktop's; null puts the desktop's back. The
// caller keeps it alive while it is in place.
void SetLinkOpener(LinkOpener* opener);

}  // namespace gui
