// Build-time generator for the locales module. It reads the source-language
// catalogue (en.json) and writes:
//   messages_generated.h / .cpp  the typed accessors of Messages, one per
//                                message that takes no argument, one or two
//                                strings, or one integer;
//   catalog_files.cpp            every catalogue file as a byte array, so the
//                                program never reads them from disk.
// Generating the accessors from the file keeps them from drifting apart.
//
// Usage: generate_catalog OUT_DIR SOURCE_JSON CATALOG_JSON...
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Placeholder {
  std::string name;
  std::string type;  // "String", "int" or "double"
};

struct Message {
  std::string key;
  std::vector<Placeholder> placeholders;
};

[[noreturn]] void fail(const std::string& text) {
  std::cerr << "generate_catalog: " << text << "\n";
  std::exit(1);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Writes the file only when its content changes, so that a change to a
// translation does not force everything that includes the header to rebuild.
void writeFile(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(path, ec) && readFile(path) == content) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) fail("cannot write " + path.string());
}

bool isIdentifier(const std::string& s) {
  if (s.empty() || !std::islower(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<Placeholder> readPlaceholders(const std::string& key, const Json& meta) {
  if (!meta.is_object() || !meta.contains("placeholders") || !meta["placeholders"].is_object()) {
    fail("metadata of " + key + " has no \"placeholders\" object");
  }
  std::vector<Placeholder> result;
  for (const auto& [name, spec] : meta["placeholders"].items()) {
    if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string()) {
      fail("placeholder " + name + " of " + key + " has no type");
    }
    std::string type = spec["type"];
    if (type != "String" && type != "int" && type != "double") {
      fail("placeholder " + name + " of " + key + " has the unknown type " + type);
    }
    if (!isIdentifier(name)) fail("placeholder name " + name + " of " + key + " is not an identifier");
    result.push_back({name, type});
  }
  return result;
}

// The messages of the source file in file order, each with the placeholders
// of the metadata member that follows it.
std::vector<Message> readMessages(const fs::path& path) {
  Json root = Json::parse(readFile(path), nullptr, false);
  if (!root.is_object()) fail(path.string() + " is not a JSON object");
  std::vector<Message> messages;
  for (const auto& [name, value] : root.items()) {
    if (name.rfind("@@", 0) == 0) continue;
    if (name[0] == '@') {
      const std::string key = name.substr(1);
      if (messages.empty() || messages.back().key != key) {
        fail("metadata " + name + " does not follow its message");
      }
      messages.back().placeholders = readPlaceholders(key, value);
      continue;
    }
    if (!isIdentifier(name)) fail("message key " + name + " is not a lower camel case name");
    if (!value.is_string()) fail("message " + name + " is not a string");
    messages.push_back({name, {}});
  }
  return messages;
}

// Accessors exist for messages with no placeholder, one or two strings, or
// one integer; the rest are formatted by key with named arguments.
bool hasAccessor(const Message& m) {
  size_t strings = 0;
  size_t ints = 0;
  for (const auto& p : m.placeholders) {
    if (p.type == "String") ++strings;
    if (p.type == "int") ++ints;
  }
  if (strings == m.placeholders.size()) return strings <= 2;
  return ints == 1 && m.placeholders.size() == 1;
}

std::string accessorName(const std::string& key) {
  std::string name = key;
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::string parameterList(const Message& m) {
  std::string out;
  for (const auto& p : m.placeholders) {
    if (!out.empty()) out += ", ";
    out += (p.type == "String" ? "std::string_view " : "int64_t ") + p.name;
  }
  return out;
}

std::string argumentMap(const Message& m) {
  std::string out;
  for (const auto& p : m.placeholders) {
    if (!out.empty()) out += ", ";
    out += "{\"" + p.name + "\", ";
    out += p.type == "String" ? "std::string(" + p.name + ")}" : p.name + "}";
  }
  return "{" + out + "}";
}

// Names that Messages declares by hand; a key that maps onto one would
// silently change its meaning.
const std::set<std::string> kReservedNames = {"Locale", "Format", "In"};

std::string header(const std::vector<Message>& messages) {
  std::ostringstream h;
  h << "// Generated by generate_catalog from en.json. Do not edit.\n"
       "#pragma once\n\n"
       "#include <cstdint>\n#include <string>\n#include <string_view>\n\n"
       "namespace locales {\n\n"
       "// The typed accessors of Messages: each formats its message in the\n"
       "// language given at construction, with the placeholder values in the\n"
       "// order of the catalogue's metadata.\n"
       "class MessageAccessors {\n"
       " public:\n"
       "  explicit MessageAccessors(std::string locale) : m_locale(std::move(locale)) {}\n\n"
       "  // The language tag the texts are formatted in, as it was given.\n"
       "  const std::string& Locale() const { return m_locale; }\n\n";
  size_t count = 0;
  for (const auto& m : messages) {
    if (!hasAccessor(m)) continue;
    const std::string name = accessorName(m.key);
    if (kReservedNames.count(name)) fail("message key " + m.key + " collides with a member of Messages");
    h << "  std::string " << name << "(" << parameterList(m) << ") const;\n";
    ++count;
  }
  h << "\n protected:\n  std::string m_locale;\n};\n\n"
       "// The number of typed accessors above.\n"
       "inline constexpr size_t kAccessorCount = "
    << count << ";\n\n"
    << "// The keys formatted by key only, with named arguments.\n"
       "inline constexpr std::string_view kKeysWithoutAccessor[] = {\n";
  for (const auto& m : messages) {
    if (!hasAccessor(m)) h << "    \"" << m.key << "\",\n";
  }
  h << "};\n\n}  // namespace locales\n";
  return h.str();
}

std::string source(const std::vector<Message>& messages) {
  std::ostringstream c;
  c << "// Generated by generate_catalog from en.json. Do not edit.\n"
       "#include \"locales/messages_generated.h\"\n\n"
       "#include \"locales/format.h\"\n\n"
       "namespace locales {\n\n";
  for (const auto& m : messages) {
    if (!hasAccessor(m)) continue;
    c << "std::string MessageAccessors::" << accessorName(m.key) << "(" << parameterList(m)
      << ") const {\n  return Format(m_locale, \"" << m.key << "\"";
    if (!m.placeholders.empty()) c << ", " << argumentMap(m);
    c << ");\n}\n\n";
  }
  c << "}  // namespace locales\n";
  return c.str();
}

std::string embeddedFiles(const std::vector<fs::path>& files) {
  std::ostringstream c;
  c << "// Generated by generate_catalog: the built-in catalogue files. Do not edit.\n"
       "#include \"locales/catalog_files.h\"\n\n"
       "namespace locales {\nnamespace {\n\n";
  std::vector<std::string> names;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string bytes = readFile(files[i]);
    c << "// " << files[i].filename().string() << "\n"
      << "const char kFile" << i << "[] = {";
    for (size_t j = 0; j < bytes.size(); ++j) {
      c << (j % 20 == 0 ? "\n   " : "") << " " << static_cast<int>(static_cast<signed char>(bytes[j])) << ",";
    }
    c << "\n    0};\n\n";
    names.push_back(files[i].filename().string());
    c << "constexpr size_t kSize" << i << " = " << bytes.size() << ";\n\n";
  }
  c << "const CatalogFile kFiles[] = {\n";
  for (size_t i = 0; i < files.size(); ++i) {
    c << "    {\"" << names[i] << "\", std::string_view(kFile" << i << ", kSize" << i << ")},\n";
  }
  if (files.empty()) c << "    {\"\", std::string_view()},\n";
  c << "};\n\n}  // namespace\n\n"
       "std::span<const CatalogFile> BuiltInCatalogFiles() {\n"
       "  return std::span<const CatalogFile>(kFiles, "
    << files.size() << ");\n}\n\n}  // namespace locales\n";
  return c.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: generate_catalog OUT_DIR SOURCE_JSON CATALOG_JSON...");
  const fs::path outDir = argv[1];
  const std::vector<Message> messages = readMessages(argv[2]);
  std::vector<fs::path> files(argv + 3, argv + argc);
  for (const auto& f : files) {
    // A name with a quote or backslash would break the generated literal.
    if (f.filename().string().find_first_of("\"\\") != std::string::npos) fail("odd file name " + f.string());
  }
  fs::create_directories(outDir);
  writeFile(outDir / "messages_generated.h", header(messages));
  writeFile(outDir / "messages_generated.cpp", source(messages));
  writeFile(outDir / "catalog_files.cpp", embeddedFiles(files));
  return 0;
}
