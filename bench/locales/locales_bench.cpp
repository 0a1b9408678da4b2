// Cost of formatting messages. The window re-formats its labels on every
// view rebuild, so an argument-less message must cost a cache lookup, not an
// ICU parse: compare CachedMessage with ParsePatternEachTime, the cost of a
// formatter that parses the pattern on every call.
#include <benchmark/benchmark.h>
#include <unicode/msgfmt.h>

#include "locales/catalog.h"
#include "locales/messages.h"

namespace {

void CachedMessage(benchmark::State& state) {
  const locales::Messages de = locales::In("de");
  for (auto _ : state) benchmark::DoNotOptimize(de.VerdictUnknown());
}
BENCHMARK(CachedMessage);

void CachedMessageFallingBackToEnglish(benchmark::State& state) {
  const locales::Messages fr = locales::In("fr-FR");
  for (auto _ : state) benchmark::DoNotOptimize(fr.VerdictUnknown());
}
BENCHMARK(CachedMessageFallingBackToEnglish);

// A compiled pattern is reused; only ICU's formatting runs.
void MessageWithArguments(benchmark::State& state) {
  const locales::Messages de = locales::In("de");
  for (auto _ : state) benchmark::DoNotOptimize(de.ProfileCount(3));
}
BENCHMARK(MessageWithArguments);

void MessageWithDecimal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(locales::Format("de", "valueGB", {{"gb", 119.866}}));
}
BENCHMARK(MessageWithDecimal);

// The yardsticks: parse the pattern with ICU and format it, every time.
void parseEachTime(benchmark::State& state, const char* utf8, const icu::UnicodeString* name, const icu::Formattable* value) {
  const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(utf8);
  const icu::Locale locale("de");
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat format(pattern, locale, status);
    icu::UnicodeString out;
    format.format(name, value, name ? 1 : 0, out, status);
    std::string text;
    benchmark::DoNotOptimize(out.toUTF8String(text));
  }
}

void ParsePatternEachTime(benchmark::State& state) {
  parseEachTime(state, "Keine Probleme gefunden; einige Punkte konnten nicht gelesen werden", nullptr, nullptr);
}
BENCHMARK(ParsePatternEachTime);

void ParsePluralEachTime(benchmark::State& state) {
  const icu::UnicodeString name(u"count");
  const icu::Formattable value(int64_t{3});
  parseEachTime(state, "{count, plural, one {# Profil} other {# Profile}}", &name, &value);
}
BENCHMARK(ParsePluralEachTime);

// First use of a language in a fresh catalogue: parsing its file, resolving
// the tag and compiling one pattern.
void FirstUseOfALanguage(benchmark::State& state) {
  for (auto _ : state) {
    auto catalog = locales::Catalog::Create(locales::BuiltInCatalogFiles());
    benchmark::DoNotOptimize(catalog.value()->Format("de", "verdictUnknown"));
  }
}
BENCHMARK(FirstUseOfALanguage)->Unit(benchmark::kMillisecond);

}  // namespace
