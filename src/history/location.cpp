#include "history/location.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace history {
namespace {

constexpr std::string_view kStoreFile = "tarnwick/history.sqlite";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

void addSecret(std::vector<std::string>& secrets, std::string_view raw) {
  if (raw.empty()) return;
  secrets.emplace_back(raw);
  std::string decoded = percentDecoded(raw);
  if (decoded != raw) secrets.push_back(std::move(decoded));
}

// The password of "scheme://user:password@host/…": after the first ":" of
// the part before the last "@" of the authority.
void addUserPassword(std::vector<std::string>& secrets, std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return;
  std::string_view rest = url.substr(scheme + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return;
  std::string_view user = authority.substr(0, at);
  const size_t colon = user.find(':');
  if (colon != std::string_view::npos) addSecret(secrets, user.substr(colon + 1));
}

// The values of password parameters in the query: "?password=…&sslpassword=…".
void addParameterPasswords(std::vector<std::string>& secrets, std::string_view url) {
  const size_t query = url.find('?');
  if (query == std::string_view::npos) return;
  std::string_view rest = url.substr(query + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string name = percentDecoded(pair.substr(0, eq));
    if (name == "password" || name == "sslpassword") addSecret(secrets, pair.substr(eq + 1));
  }
}

struct ConninfoFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

}  // namespace

std::string Location::Text() const {
  if (Kind == LocationKind::File) return Path;
  // A socket folder is a path, which cannot stand where a URL has its host.
  if (Host.starts_with('/')) return "postgresql:///" + Database + "?host=" + Host + (Port.empty() ? "" : "&port=" + Port);
  return "postgresql://" + Host + (Port.empty() ? "" : ":" + Port) + "/" + Database;
}

bool IsServerURL(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

base::Result<std::string> DefaultFilePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/" + std::string(kStoreFile);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    return base::Error("no folder for the history: neither XDG_DATA_HOME nor HOME is set to a path");
  }
  return std::string(home) + "/.local/share/" + std::string(kStoreFile);
}

base::Result<Location> ServerLocation(std::string_view url) {
  char* error = nullptr;
  std::unique_ptr<PQconninfoOption, ConninfoFree> options(PQconninfoParse(std::string(url).c_str(), &error));
  if (!options) {
    std::string text = error != nullptr ? error : "out of memory";
    PQfreemem(error);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return base::Error("read database URL: " + Redact(text, SecretsOf(url)));
  }
  Location where;
  where.Kind = LocationKind::Server;
  for (const PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
    if (o->val == nullptr) continue;
    const std::string_view keyword = o->keyword;
    if (keyword == "host") where.Host = o->val;
    if (keyword == "hostaddr" && where.Host.empty()) where.Host = o->val;
    if (keyword == "port") where.Port = o->val;
    if (keyword == "dbname") where.Database = o->val;
  }
  return where;
}

std::vector<std::string> SecretsOf(std::string_view url) {
  std::vector<std::string> secrets;
  addUserPassword(secrets, url);
  addParameterPasswords(secrets, url);
  return secrets;
}

std::string Redact(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "***");
    }
  }
  return text;
}

}  // namespace history
