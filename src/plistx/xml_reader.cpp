#include "plistx/xml_reader.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "plistx/base64.h"
#include "plistx/date_text.h"
#include "plistx/limits.h"
#include "plistx/utf.h"
#include "plistx/xml_lexer.h"

namespace plistx {

namespace {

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

// The text of an XML list as UTF-8: as it stands without its byte order
// mark, or converted into `transcoded` when a mark says it is UTF-16.
bool textOf(std::span<const uint8_t> bytes, std::string& transcoded, std::string_view& text) {
  auto startsWith = [&bytes](std::initializer_list<uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  if (startsWith({0xEF, 0xBB, 0xBF})) {
    text.remove_prefix(3);
    return true;
  }
  bool bigEndian = startsWith({0xFE, 0xFF});
  if (!bigEndian && !startsWith({0xFF, 0xFE})) return true;
  if (bytes.size() % 2 != 0) return false;
  std::vector<uint8_t> units(bytes.begin() + 2, bytes.end());
  if (!bigEndian) {
    for (size_t i = 0; i < units.size(); i += 2) std::swap(units[i], units[i + 1]);
  }
  AppendUTF16BE(transcoded, units.data(), units.size() / 2);
  text = transcoded;
  return true;
}

class XMLReader {
 public:
  explicit XMLReader(std::string_view text) : m_lex(text) {}

  base::Result<Value> Run() {
    Value value;
    if (!readDocument(value)) return base::Error("xml: " + m_lex.Failure());
    return value;
  }

 private:
  // Out of line, so that the decoding paths stay small.
  [[gnu::cold, gnu::noinline]] bool fail(std::string_view text) { return m_lex.Fail(text); }
  [[gnu::cold, gnu::noinline]] bool fail(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return m_lex.Fail(text);
  }

  // <plist> holding one value, or a bare value element, with only comments
  // and processing instructions around it.
  bool readDocument(Value& out) {
    xml::Tag root;
    if (!m_lex.SkipMisc(true)) return false;
    if (!m_lex.AtStartTag()) return fail("no root element");
    if (!m_lex.ReadStartTag(root)) return false;
    if (root.name == "plist") {
      if (!readPlistBody(root, out)) return false;
    } else if (!readValue(root, 0, out)) {
      return false;
    }
    if (!m_lex.SkipMisc(false)) return false;
    return m_lex.AtEnd() || fail("text after the root element");
  }

  bool readPlistBody(const xml::Tag& plist, Value& out) {
    xml::Markup next;
    if (plist.selfClosing) return fail("no value in the property list");
    if (!m_lex.SkipToMarkup(next)) return false;
    if (next == xml::Markup::EndTag) return fail("no value in the property list");
    xml::Tag tag;
    if (!m_lex.ReadStartTag(tag) || !readValue(tag, 0, out) || !m_lex.SkipToMarkup(next)) return false;
    if (next == xml::Markup::StartTag) return fail("more than one value in the property list");
    return m_lex.ReadEndTag("plist");
  }

  // The content of a value element whose start tag was just read.
  bool readText(const xml::Tag& tag, std::string_view& text) {
    text = {};
    return tag.selfClosing || m_lex.ReadText(tag.name, text);
  }

  bool readValue(const xml::Tag& tag, int depth, Value& out) {
    std::string_view name = tag.name;
    std::string_view text;
    // One look at the first letter, then a comparison of the whole name.
    switch (name.empty() ? 0 : name[0]) {
      case 'd':
        if (name == "dict") return readDict(tag, depth, out);
        if (name == "data") return readText(tag, text) && readData(text, out);
        if (name == "date") return readText(tag, text) && readDate(text, out);
        break;
      case 'a':
        if (name == "array") return readArray(tag, depth, out);
        break;
      case 's':
        if (name == "string") return readText(tag, text) && (out.Assign(std::string(text)), true);
        break;
      case 'i':
        if (name == "integer") return readText(tag, text) && readInteger(text, out);
        break;
      case 'r':
        if (name == "real") return readText(tag, text) && readReal(text, out);
        break;
      case 't':
        if (name == "true") return readText(tag, text) && (out.Assign(true), true);
        break;
      case 'f':
        if (name == "false") return readText(tag, text) && (out.Assign(false), true);
        break;
      default:
        break;
    }
    return fail({"unexpected element <", name, ">"});
  }

  bool readInteger(std::string_view text, Value& out) {
    text = trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    if (!text.empty() && text[0] == '-') {
      int64_t v;
      auto [at, ec] = std::from_chars(text.data(), end, v);
      if (ec != std::errc() || at != end) return fail({"bad integer \"", text, "\""});
      out.Assign(v);
      return true;
    }
    uint64_t v;
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || at != end) return fail({"bad integer \"", text, "\""});
    if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      out.Assign(static_cast<int64_t>(v));
    } else {
      out.Assign(v);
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
      return fail({"bad real \"", text, "\""});
    }
    if (ec == std::errc::result_out_of_range) v = outOfRange(number);
    out.Assign(v);
    return true;
  }

  bool readData(std::string_view text, Value& out) {
    Data bytes;
    if (!DecodeBase64(text, bytes)) return fail("bad base64 data");
    out.Assign(std::move(bytes));
    return true;
  }

  bool readDate(std::string_view text, Value& out) {
    double seconds;
    if (!ParseDate(trim(text), seconds)) return fail({"bad date \"", text, "\""});
    out.Assign(Date{seconds});
    return true;
  }

  // Members are gathered in a list kept for each depth, so that their memory
  // is reused from one container to the next, then moved into a container
  // of the exact size.
  bool readArray(const xml::Tag& tag, int depth, Value& out) {
    if (depth >= kMaxDepth) return fail({"nesting deeper than ", std::to_string(kMaxDepth)});
    std::vector<Value>& items = scratchAt(m_arrays, depth);
    items.clear();
    xml::Markup next;
    while (!tag.selfClosing) {
      if (!m_lex.SkipToMarkup(next)) return false;
      if (next == xml::Markup::EndTag) break;
      xml::Tag child;
      if (!m_lex.ReadStartTag(child) || !readValue(child, depth + 1, items.emplace_back())) return false;
    }
    if (!tag.selfClosing && !m_lex.ReadEndTag(tag.name)) return false;
    out.Assign(Array(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())));
    items.clear();
    return true;
  }

  bool readDict(const xml::Tag& tag, int depth, Value& out) {
    if (depth >= kMaxDepth) return fail({"nesting deeper than ", std::to_string(kMaxDepth)});
    std::vector<Dictionary::value_type>& entries = scratchAt(m_dicts, depth);
    entries.clear();
    xml::Markup next;
    while (!tag.selfClosing) {
      if (!m_lex.SkipToMarkup(next)) return false;
      if (next == xml::Markup::EndTag) break;
      xml::Tag key, value;
      std::string_view keyText;
      if (!m_lex.ReadStartTag(key)) return false;
      if (key.name != "key") return fail({"<", key.name, "> where a <key> belongs"});
      if (!readText(key, keyText)) return false;
      auto& entry = entries.emplace_back(Key(keyText), Value());
      if (!m_lex.SkipToMarkup(next)) return false;
      if (next == xml::Markup::EndTag) return fail("<key> without a value");
      if (!m_lex.ReadStartTag(value) || !readValue(value, depth + 1, entry.second)) return false;
    }
    if (!tag.selfClosing && !m_lex.ReadEndTag(tag.name)) return false;
    // A repeated key keeps the last value.
    out.Assign(Dictionary::FromUnsorted(
        std::vector<Dictionary::value_type>(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))));
    entries.clear();
    return true;
  }

  // The list for containers at this depth, made when a list first gets
  // this deep. A deque, because growing it must leave the lists of the
  // containers still open where they are.
  template <typename T>
  static std::vector<T>& scratchAt(std::deque<std::vector<T>>& lists, int depth) {
    while (lists.size() <= static_cast<size_t>(depth)) lists.emplace_back();
    return lists[depth];
  }

  xml::Lexer m_lex;
  // Members of the open containers, by depth.
  std::deque<std::vector<Dictionary::value_type>> m_dicts;
  std::deque<std::vector<Value>> m_arrays;
};

}  // namespace

base::Result<Value> DecodeXML(std::span<const uint8_t> bytes) {
  std::string transcoded;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Memory that runs out is this list's failure, not the program's.
  try {
    if (!textOf(bytes, transcoded, text)) return base::Error("xml: UTF-16 text of an odd number of bytes");
    return XMLReader(text).Run();
  } catch (const std::bad_alloc&) {
    return base::Error("xml: out of memory");
  }
}

}  // namespace plistx
