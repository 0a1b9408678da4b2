// Feeds arbitrary bytes to the catalogue as a translation file beside the
// built-in English one, and as a single message pattern.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "locales/catalog.h"
#include "locales/pattern.h"

namespace {

// Finds the built-in English file by its name, or gives nullptr when no file is named en.json.
const locales::CatalogFile* english() {
  for (const auto& file : locales::BuiltInCatalogFiles()) {
    if (file.name == "en.json") return &file;
  }
  return nullptr;
}

// Prepares and compiles the text as one pattern for German, stopping quietly when either step
// refuses it, then formats it once with count, gb and name and once with no arguments at all.
void formatPattern(std::string_view text) {
  auto pattern = locales::PreparePattern(text);
  if (!pattern) return;
  auto format = locales::CompilePattern(*pattern, icu::Locale("de"));
  if (!format) return;
  (void)locales::FormatCompiled(*format, {{"count", int64_t{2}}, {"gb", 1.25}, {"name", "x"}});
  (void)locales::FormatCompiled(*format, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The fuzz input stands as the German translation beside the built-in English one.
  const locales::CatalogFile files[] = {*english(), {"de.json", input}};
  auto catalog = locales::Catalog::Create(files);
  if (catalog.ok()) {
    const auto& c = *catalog.value();
    (void)c.Format("de", "verdictFail");
    (void)c.Format("de-AT", "profileCount", {{"count", int64_t{1}}});
    (void)c.Format("de", "valueGB", {{"gb", 119.866}});
    (void)c.Format("de", "statusCount", {{"status", "Pass"}, {"count", int64_t{12345}}});
  }
  // Only inputs under 4096 bytes are also tried as a single pattern.
  if (size < 4096) formatPattern(input);
  return 0;
}
