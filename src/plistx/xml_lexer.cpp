#include "plistx/xml_lexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "plistx/utf.h"

namespace plistx::xml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names end at whitespace or at a character that has a role in tags. A
// table, since every byte of every tag name is looked up.
constexpr auto kEndsName = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view(" \t\r\n/><=\"'")) table[c] = true;
  return table;
}();

bool endsName(char c) { return kEndsName[static_cast<unsigned char>(c)]; }

// The offset of the first '&' or '\r' in raw (the bytes text reading must
// rewrite), or its size.
size_t firstSpecial(std::string_view raw, size_t from = 0) {
  for (size_t i = from; i < raw.size(); ++i) {
    if (raw[i] == '&' || raw[i] == '\r') return i;
  }
  return raw.size();
}

// The character a predefined entity stands for, or 0.
char predefinedEntity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  return 0;
}

// The code point of a character reference's body ("#65", "#x41"), or 0 when
// it is malformed or names no character XML allows.
char32_t characterReference(std::string_view body) {
  int base = 10;
  body.remove_prefix(1);  // '#'
  if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
    base = 16;
    body.remove_prefix(1);
  }
  uint32_t cp = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), cp, base);
  if (body.empty() || ec != std::errc() || end != body.data() + body.size()) return 0;
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return cp;
}

}  // namespace

bool Lexer::Fail(std::string_view what) {
  if (m_failure.empty()) m_failure = std::string(what) + " at offset " + std::to_string(m_pos);
  return false;
}

bool Lexer::AtStartTag() const {
  return m_pos + 1 < m_text.size() && m_text[m_pos] == '<' && !endsName(m_text[m_pos + 1]) &&
         m_text[m_pos + 1] != '!' && m_text[m_pos + 1] != '?';
}

void Lexer::skipSpace() {
  while (m_pos < m_text.size() && isSpace(m_text[m_pos])) ++m_pos;
}

bool Lexer::skipPast(std::string_view end, std::string_view what) {
  size_t at = m_text.find(end, m_pos);
  if (at == std::string_view::npos) return Fail("unterminated " + std::string(what));
  m_pos = at + end.size();
  return true;
}

// <!DOCTYPE plist PUBLIC "…" "…"> with perhaps an internal subset in
// brackets; quoted text may hold brackets and '>'.
bool Lexer::skipDoctype() {
  int depth = 0;
  char quote = 0;
  for (size_t i = m_pos + 2; i < m_text.size(); ++i) {
    char c = m_text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      m_pos = i + 1;
      return true;
    }
  }
  return Fail("unterminated document type declaration");
}

bool Lexer::SkipMisc(bool allowDoctype) {
  for (;;) {
    skipSpace();
    if (startsWith("<?")) {
      if (!skipPast("?>", "processing instruction")) return false;
    } else if (startsWith("<!--")) {
      if (!skipPast("-->", "comment")) return false;
    } else if (allowDoctype && startsWith("<!DOCTYPE")) {
      if (!skipDoctype()) return false;
    } else {
      return true;
    }
  }
}

bool Lexer::SkipToMarkup(Markup& next) {
  std::string_view passed;
  for (;;) {
    if (!advanceToTag(passed)) return Fail("unexpected end of input");
    if (startsWith("<!--")) {
      if (!skipPast("-->", "comment")) return false;
    } else if (startsWith("<![CDATA[")) {
      if (!skipPast("]]>", "CDATA section")) return false;
    } else if (startsWith("<?")) {
      if (!skipPast("?>", "processing instruction")) return false;
    } else {
      next = startsWith("</") ? Markup::EndTag : Markup::StartTag;
      return true;
    }
  }
}

std::string_view Lexer::readName() {
  size_t start = m_pos;
  while (m_pos < m_text.size() && !endsName(m_text[m_pos])) ++m_pos;
  return m_text.substr(start, m_pos - start);
}

bool Lexer::skipAttribute() {
  if (readName().empty()) return Fail("bad attribute");
  skipSpace();
  if (m_pos >= m_text.size() || m_text[m_pos] != '=') return Fail("attribute without a value");
  ++m_pos;
  skipSpace();
  char quote = m_pos < m_text.size() ? m_text[m_pos] : 0;
  if (quote != '"' && quote != '\'') return Fail("attribute value without quotes");
  size_t close = m_text.find(quote, m_pos + 1);
  if (close == std::string_view::npos) return Fail("unterminated attribute value");
  m_pos = close + 1;
  return true;
}

bool Lexer::ReadStartTag(Tag& tag) {
  if (!AtStartTag()) return Fail("expected a start tag");
  ++m_pos;
  tag.name = readName();
  for (;;) {
    size_t before = m_pos;
    skipSpace();
    if (m_pos >= m_text.size()) return Fail("unterminated tag <" + std::string(tag.name) + ">");
    if (m_text[m_pos] == '>') {
      ++m_pos;
      tag.selfClosing = false;
      return true;
    }
    if (startsWith("/>")) {
      m_pos += 2;
      tag.selfClosing = true;
      return true;
    }
    if (m_pos == before) return Fail("bad character in tag <" + std::string(tag.name) + ">");
    if (!skipAttribute()) return false;
  }
}

bool Lexer::ReadEndTag(std::string_view name) {
  if (!startsWith("</")) return Fail("expected </" + std::string(name) + ">");
  // The usual form, "</name>", settled with one comparison.
  size_t close = m_pos + 2 + name.size();
  if (close < m_text.size() && m_text[close] == '>' && m_text.compare(m_pos + 2, name.size(), name) == 0) {
    m_pos = close + 1;
    return true;
  }
  m_pos += 2;
  std::string_view closing = readName();
  skipSpace();
  if (m_pos >= m_text.size() || m_text[m_pos] != '>') return Fail("unterminated end tag");
  if (closing != name) return Fail("</" + std::string(closing) + "> closes <" + std::string(name) + ">");
  ++m_pos;
  return true;
}

// Resolves the reference that starts at raw[i] ('&') into the buffer and
// moves i past it. Names other than the five predefined ones stay as they
// are written.
bool Lexer::appendReference(std::string_view raw, size_t& i) {
  // References are short; looking no further keeps text full of '&' linear.
  constexpr size_t kLongestReference = 16;
  size_t semicolon = raw.substr(0, i + 1 + kLongestReference).find(';', i + 1);
  std::string_view body = semicolon == std::string_view::npos ? std::string_view() : raw.substr(i + 1, semicolon - i - 1);
  if (!body.empty() && body[0] == '#') {
    char32_t cp = characterReference(body);
    if (cp == 0) return Fail("bad character reference &" + std::string(body) + ";");
    AppendUTF8(m_buffer, cp);
    i = semicolon + 1;
  } else if (char c = predefinedEntity(body); c != 0) {
    m_buffer += c;
    i = semicolon + 1;
  } else {
    m_buffer += '&';
    ++i;
  }
  return true;
}

// Appends "\n" for the line end at raw[i] ("\r\n" or a lone "\r", as XML
// reads line ends) and moves i past it.
void Lexer::appendLineEnd(std::string_view raw, size_t& i) {
  m_buffer += '\n';
  i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
}

// Appends character data with references resolved and line ends read as
// "\n".
bool Lexer::appendText(std::string_view raw) {
  size_t i = 0;
  while (i < raw.size()) {
    size_t special = firstSpecial(raw, i);
    m_buffer.append(raw.substr(i, special - i));
    i = special;
    if (i == raw.size()) break;
    if (raw[i] == '&') {
      if (!appendReference(raw, i)) return false;
    } else {
      appendLineEnd(raw, i);
    }
  }
  return true;
}

bool Lexer::advanceToTag(std::string_view& passed) {
  const void* lt = std::memchr(m_text.data() + m_pos, '<', m_text.size() - m_pos);
  size_t to = lt != nullptr ? static_cast<size_t>(static_cast<const char*>(lt) - m_text.data()) : m_text.size();
  passed = m_text.substr(m_pos, to - m_pos);
  m_pos = to;
  return lt != nullptr;
}

// Appends a CDATA section's text: as written, but for line ends.
void Lexer::appendCDATA(std::string_view cdata) {
  size_t i = 0;
  while (i < cdata.size()) {
    size_t cr = std::min(cdata.find('\r', i), cdata.size());
    m_buffer.append(cdata.substr(i, cr - i));
    i = cr;
    if (i < cdata.size()) appendLineEnd(cdata, i);
  }
}

bool Lexer::ReadText(std::string_view name, std::string_view& text) {
  std::string_view raw;
  if (!advanceToTag(raw)) return Fail("unterminated <" + std::string(name) + ">");
  // Most content is plain text up to the end tag and is read in place.
  if (startsWith("</") && firstSpecial(raw) == raw.size()) {
    text = raw;
    return ReadEndTag(name);
  }
  m_buffer.clear();
  if (!appendText(raw)) return false;
  while (!startsWith("</")) {
    if (startsWith("<![CDATA[")) {
      size_t from = m_pos + 9;
      if (!skipPast("]]>", "CDATA section")) return false;
      appendCDATA(m_text.substr(from, m_pos - 3 - from));
    } else if (startsWith("<!--")) {
      if (!skipPast("-->", "comment")) return false;
    } else if (startsWith("<?")) {
      if (!skipPast("?>", "processing instruction")) return false;
    } else {
      return Fail("element inside <" + std::string(name) + ">");
    }
    if (!advanceToTag(raw)) return Fail("unterminated <" + std::string(name) + ">");
    if (!appendText(raw)) return false;
  }
  text = m_buffer;
  return ReadEndTag(name);
}

}  // namespace plistx::xml
