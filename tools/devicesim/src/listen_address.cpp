/*
 * Parses a listen address and opens the listener it names. Unix paths go to Listener::Unix, and
 * loopback ports go to Listener::Loopback after parsePort checks them. Every rejection is reported
 * through badAddress with the quoted address.
 */
#include "listen_address.h"

#include <charconv>

#include "base/quote.h"

namespace devicesim {

namespace {

base::Error badAddress(const std::string& address, const std::string& why) {
  return base::Error("listen address " + base::Quote(address) + ": " + why);
}

base::Result<uint16_t> parsePort(const std::string& address, std::string_view text) {
  unsigned port = 0;
  // from_chars rejects empty text and signs. The end check rejects trailing text such as "80x".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port > 65535) {
    return badAddress(address, "bad port");
  }
  return static_cast<uint16_t>(port);
}

}  // namespace

base::Result<std::unique_ptr<base::Listener>> ListenOn(const std::string& address) {
  constexpr std::string_view kUnix = "unix:";
  constexpr std::string_view kTcp = "tcp:";
  std::string_view rest = address;
  if (rest.starts_with(kUnix)) {
    rest.remove_prefix(kUnix.size());
    // Also take the unix:///path form that USBMUXD_SOCKET_ADDRESS uses.
    if (rest.starts_with("//")) rest.remove_prefix(2);
    if (rest.empty()) return badAddress(address, "no socket path");
    return base::Listener::Unix(std::string(rest));
  }
  if (rest.starts_with(kTcp)) {
    rest.remove_prefix(kTcp.size());
    if (rest.starts_with("//")) rest.remove_prefix(2);
    for (std::string_view host : {"127.0.0.1:", "localhost:"}) {
      if (rest.starts_with(host)) {
        const uint16_t port = TRY(parsePort(address, rest.substr(host.size())));
        return base::Listener::Loopback(port);
      }
    }
    return badAddress(address, "the simulator listens on 127.0.0.1 only");
  }
  return badAddress(address, "want unix:PATH or tcp:127.0.0.1:PORT");
}

}  // namespace devicesim
