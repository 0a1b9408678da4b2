/*
 * Opens links through the desktop's default handler unless SetLinkOpener put another opener in
 * place. The desktop opener is a function-local static made on first use.
 */
#include "gui/common/link_opener.h"

#include <QDesktopServices>

namespace gui {
namespace {

class DesktopLinkOpener : public LinkOpener {
 public:
  bool Open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

LinkOpener* g_replacement = nullptr;

}  // namespace

LinkOpener& CurrentLinkOpener() {
  static DesktopLinkOpener desktop;
  return g_replacement != nullptr ? *g_replacement : desktop;
}

void SetLinkOpener(LinkOpener* opener) { g_replacement = opener; }

}  // namespace gui
