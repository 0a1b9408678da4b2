// Writer of XML property lists: the standard header and DOCTYPE, then the
// <plist> element on one line without indentation.
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include "plistx/base64.h"
#include "plistx/codec.h"
#include "plistx/date_text.h"
#include "plistx/limits.h"

namespace plistx {

namespace {

// The header ends with the opening <plist> tag, so the root value must follow it directly and
// kFooter must close it. Run appends the header, the value and the footer in that order.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">";
constexpr std::string_view kFooter = "</plist>\n";

// Escapes the markup characters, and carriage returns, which an XML reader
// would otherwise turn into line feeds.
void appendEscaped(std::string& out, std::string_view text) {
  // start marks the first byte not yet copied. A run of plain bytes is appended in one piece when
  // a markup character is met, and the tail is appended after the loop. Example: "a<b" appends
  // "a", then "&lt;", then "b". Quotes are left as they are, which XML allows in element text.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '\r': entity = "&#13;"; break;
      default: continue;
    }
    out.append(text.substr(start, i - start));
    out.append(entity);
    start = i + 1;
  }
  out.append(text.substr(start));
}

template <typename T>
void appendNumber(std::string& out, T value) {
  // With no format argument, to_chars gives the full decimal for integers and the shortest
  // round-trip text for floating types. 64 bytes fits either for 64-bit values.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

// Reals in the shortest form that reads back to the same value.
template <typename T>
void appendReal(std::string& out, T value) {
  // NaN and the infinities are spelled out here and never reach to_chars, so they come out as
  // "nan", "+infinity" or "-infinity" rather than in to_chars's own spelling.
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += value > 0 ? "+infinity" : "-infinity";
  } else {
    appendNumber(out, value);
  }
}

// A writer is used once: Run moves m_out out, so EncodeXML builds a fresh one per call. The first
// fail text is kept in m_error, and false then travels back up the recursion. The partly written
// m_out is dropped.
class XMLWriter {
 public:
  base::Result<std::string> Run(const Value& value) {
    m_out.append(kHeader);
    // write returns false only after fail has set m_error, which is why it can be dereferenced
    // here.
    if (!write(value, 0)) return *m_error;
    m_out.append(kFooter);
    return std::move(m_out);
  }

 private:
  bool fail(std::string text) {
    m_error = base::Error(std::move(text));
    return false;
  }

  bool write(const Value& value, int depth) {
    // visit chooses the writeOne overload by the alternative the Value holds. bool is an integral
    // type too, but the plain bool overload wins over the integral template because it is an exact
    // non-template match.
    return std::visit([&](const auto& x) { return writeOne(x, depth); }, value.storage());
  }

  bool writeOne(std::monostate, int) { return fail("an empty value has no property-list form"); }

  bool writeOne(const std::string& s, int) {
    m_out += "<string>";
    appendEscaped(m_out, s);
    m_out += "</string>";
    return true;
  }

  bool writeOne(bool b, int) {
    m_out += b ? "<true/>" : "<false/>";
    return true;
  }

  template <typename T>
    requires std::is_integral_v<T>
  bool writeOne(T i, int) {
    m_out += "<integer>";
    appendNumber(m_out, i);
    m_out += "</integer>";
    return true;
  }

  template <typename T>
    requires std::is_floating_point_v<T>
  bool writeOne(T r, int) {
    m_out += "<real>";
    appendReal(m_out, r);
    m_out += "</real>";
    return true;
  }

  bool writeOne(const Data& d, int) {
    m_out += "<data>";
    AppendBase64(m_out, d);
    m_out += "</data>";
    return true;
  }

  bool writeOne(const Date& d, int) {
    m_out += "<date>";
    if (!AppendDate(m_out, d.seconds)) return fail("date out of range");
    m_out += "</date>";
    return true;
  }

  bool writeOne(const Array& a, int depth) {
    // The root container is at depth 0, so a chain of kMaxDepth nested containers is written and
    // one more fails the whole encoding.
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    // An empty container is written as a self-closing element, both here and for dictionaries.
    if (a.empty()) {
      m_out += "<array/>";
      return true;
    }
    m_out += "<array>";
    for (const Value& item : a) {
      if (!write(item, depth + 1)) return false;
    }
    m_out += "</array>";
    return true;
  }

  bool writeOne(const Dictionary& d, int depth) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    if (d.empty()) {
      m_out += "<dict/>";
      return true;
    }
    m_out += "<dict>";
    // Each key is written in the dictionary's iteration order and escaped like string text, and
    // its value follows it directly.
    for (const auto& [key, item] : d) {
      m_out += "<key>";
      appendEscaped(m_out, key);
      m_out += "</key>";
      if (!write(item, depth + 1)) return false;
    }
    m_out += "</dict>";
    return true;
  }

  std::string m_out;
  std::optional<base::Error> m_error;
};

}  // namespace

base::Result<std::string> EncodeXML(const Value& value) { return XMLWriter().Run(value); }

}  // namespace plistx
