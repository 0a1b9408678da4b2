// The XML that property lists are written in, read piece by piece straight
// from the text: tags, character content, and the comments, processing
// instructions and document type declaration that carry no value. Building
// no document tree is what keeps reading a large IORegistry fast; the
// property-list reader on top asks for exactly the piece it expects next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plistx::xml {

struct Tag {
  std::string_view name;
  bool selfClosing = false;  // <true/>
};

// What comes next inside an element: a child's start tag or the end tag.
enum class Markup { StartTag, EndTag };

class Lexer {
 public:
  explicit Lexer(std::string_view text) : m_text(text) {}

  // Records why reading stopped, with the offset reached; always false, so
  // that callers can `return Fail(...)`.
  bool Fail(std::string_view what);
  const std::string& Failure() const { return m_failure; }

  bool AtEnd() const { return m_pos == m_text.size(); }
  bool AtStartTag() const;

  // Skips whitespace, comments and processing instructions, and before the
  // root element a document type declaration.
  bool SkipMisc(bool allowDoctype);

  // Inside an element that holds elements: skips what carries no value
  // (whitespace, stray text, comments, processing instructions, CDATA
  // sections) up to the next start or end tag, and says which it is.
  bool SkipToMarkup(Markup& next);

  // Reads the start tag at the current position; attributes are checked
  // for form and skipped.
  bool ReadStartTag(Tag& tag);

  // Reads the end tag at the current position, which must close `name`.
  bool ReadEndTag(std::string_view name);

  // Reads the character content of element `name` (whose start tag was just
  // read) and its end tag. References are resolved, CDATA sections joined,
  // comments dropped, line ends normalised to "\n". A child element fails.
  // The view is valid until the next call.
  bool ReadText(std::string_view name, std::string_view& text);

 private:
  bool startsWith(std::string_view s) const { return m_text.substr(m_pos, s.size()) == s; }
  bool skipPast(std::string_view end, std::string_view what);
  bool skipDoctype();
  void skipSpace();
  std::string_view readName();
  bool skipAttribute();
  // Moves to the next '<' (or the end) and gives the text passed over;
  // false when no '<' is left.
  bool advanceToTag(std::string_view& passed);
  void appendLineEnd(std::string_view raw, size_t& i);
  bool appendText(std::string_view raw);
  void appendCDATA(std::string_view cdata);
  bool appendReference(std::string_view raw, size_t& i);

  std::string_view m_text;
  size_t m_pos = 0;
  std::string m_buffer;  // content that needed rewriting
  std::string m_failure;
};

}  // namespace plistx::xml
