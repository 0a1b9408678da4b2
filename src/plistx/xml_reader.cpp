#include "plistx/xml_reader.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "plistx/base64.h"
#include "plistx/date_text.h"
#include "plistx/limits.h"

namespace plistx {

namespace {

// Whitespace-only text is kept when it is an element's only content, so
// that <string> </string> stays a space; whitespace between elements is
// dropped while parsing.
constexpr unsigned kParseFlags =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata_single;

std::string_view nameOf(pugi::xml_node node) { return node.name(); }

bool named(const char* name, const char* want) { return std::strcmp(name, want) == 0; }

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The nearest value of a real text beyond the range of double: zero when its
// exponent is negative, else an infinity; the sign is kept either way.
double outOfRange(std::string_view number) {
  bool negative = number[0] == '-';
  size_t e = number.find_first_of("eE");
  bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
  double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  return negative ? -magnitude : magnitude;
}

bool isText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The text content of an element. Most elements hold a single text node, so
// that case is a view into the parsed buffer; comments or CDATA sections
// split text into several nodes, which are joined into `joined`.
std::string_view textOf(pugi::xml_node node, std::string& joined) {
  pugi::xml_node first = node.first_child();
  if (!first) return {};
  if (!first.next_sibling() && isText(first)) return first.value();
  joined.clear();
  for (pugi::xml_node child = first; child; child = child.next_sibling()) {
    if (isText(child)) joined += child.value();
  }
  return joined;
}

class XMLReader {
 public:
  base::Result<Value> Run(std::span<const uint8_t> bytes) {
    pugi::xml_parse_result parsed = m_doc.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
    if (!parsed) {
      return base::Error("xml: " + std::string(parsed.description()) + " at offset " +
                         std::to_string(parsed.offset));
    }
    pugi::xml_node root = m_doc.document_element();
    if (nameOf(root) == "plist") root = firstElement(root);
    if (!root) return base::Error("xml: no value in the property list");
    Value value;
    if (!readValue(root, 0, value)) return *m_error;
    return value;
  }

 private:
  // Out of line, so that the decoding paths stay small.
  [[gnu::cold, gnu::noinline]] bool fail(std::string text) {
    m_error = base::Error("xml: " + std::move(text));
    return false;
  }

  static pugi::xml_node firstElement(pugi::xml_node node) {
    pugi::xml_node child = node.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    return child;
  }

  static pugi::xml_node nextElement(pugi::xml_node node) {
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element) next = next.next_sibling();
    return next;
  }

  bool readValue(pugi::xml_node node, int depth, Value& out) {
    // One look at the first letter, then a comparison the compiler expands.
    const char* name = node.name();
    switch (name[0]) {
      case 's':
        if (named(name, "string")) {
          out = Value(std::string(textOf(node, m_joined)));
          return true;
        }
        break;
      case 'i':
        if (named(name, "integer")) return readInteger(textOf(node, m_joined), out);
        break;
      case 't':
        if (named(name, "true")) return out = Value(true), true;
        break;
      case 'f':
        if (named(name, "false")) return out = Value(false), true;
        break;
      case 'r':
        if (named(name, "real")) return readReal(textOf(node, m_joined), out);
        break;
      case 'd':
        if (named(name, "dict")) return readDict(node, depth, out);
        if (named(name, "data")) return readData(textOf(node, m_joined), out);
        if (named(name, "date")) return readDate(textOf(node, m_joined), out);
        break;
      case 'a':
        if (named(name, "array")) return readArray(node, depth, out);
        break;
      default:
        break;
    }
    return fail("unexpected element <" + std::string(name) + ">");
  }

  bool readInteger(std::string_view text, Value& out) {
    text = trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    if (!text.empty() && text[0] == '-') {
      int64_t v;
      auto [at, ec] = std::from_chars(text.data(), end, v);
      if (ec != std::errc() || at != end) return fail("bad integer \"" + std::string(text) + "\"");
      out = Value(v);
      return true;
    }
    uint64_t v;
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || at != end) return fail("bad integer \"" + std::string(text) + "\"");
    if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      out = Value(static_cast<int64_t>(v));
    } else {
      out = Value(v);
    }
    return true;
  }

  bool readReal(std::string_view text, Value& out) {
    text = trim(text);
    std::string_view number = text;
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    double v;
    const char* end = number.data() + number.size();
    auto [at, ec] = std::from_chars(number.data(), end, v);
    if ((ec != std::errc() && ec != std::errc::result_out_of_range) || at != end || number.empty()) {
      return fail("bad real \"" + std::string(text) + "\"");
    }
    if (ec == std::errc::result_out_of_range) v = outOfRange(number);
    out = Value(v);
    return true;
  }

  bool readData(std::string_view text, Value& out) {
    Data bytes;
    if (!DecodeBase64(text, bytes)) return fail("bad base64 data");
    out = Value(std::move(bytes));
    return true;
  }

  bool readDate(std::string_view text, Value& out) {
    double seconds;
    if (!ParseDate(trim(text), seconds)) return fail("bad date \"" + std::string(text) + "\"");
    out = Value(Date{seconds});
    return true;
  }

  bool readArray(pugi::xml_node node, int depth, Value& out) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    Array items;
    for (pugi::xml_node child = firstElement(node); child; child = nextElement(child)) {
      if (!readValue(child, depth + 1, items.emplace_back())) return false;
    }
    out = Value(std::move(items));
    return true;
  }

  bool readDict(pugi::xml_node node, int depth, Value& out) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    Dictionary dict;
    for (pugi::xml_node key = firstElement(node); key; key = nextElement(key)) {
      if (!named(key.name(), "key")) return fail("<" + std::string(nameOf(key)) + "> where a <key> belongs");
      pugi::xml_node value = nextElement(key);
      if (!value) return fail("<key> without a value");
      // Keys mostly arrive sorted, so the end is the right hint; a repeated
      // key keeps the last value.
      auto it = dict.try_emplace(dict.end(), std::string(textOf(key, m_joined)));
      if (!readValue(value, depth + 1, it->second)) return false;
      key = value;
    }
    out = Value(std::move(dict));
    return true;
  }

  pugi::xml_document m_doc;
  std::string m_joined;
  std::optional<base::Error> m_error;
};

}  // namespace

base::Result<Value> DecodeXML(std::span<const uint8_t> bytes) { return XMLReader().Run(bytes); }

}  // namespace plistx
