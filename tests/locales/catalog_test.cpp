// Catalogues built from small file sets: creation checks, fall-through past
// unusable members, candidate order and concurrent use.
#include "locales/catalog.h"

#include <thread>

#include <gtest/gtest.h>

namespace locales {
namespace {

std::unique_ptr<Catalog> create(std::vector<CatalogFile> files) {
  auto catalog = Catalog::Create(files);
  EXPECT_TRUE(catalog.ok()) << (catalog.ok() ? "" : catalog.error().Text());
  return catalog.ok() ? std::move(catalog).value() : nullptr;
}

constexpr std::string_view kEnglish = R"({"@@locale": "en", "a": "A", "b": "B", "c": "C", "n": "{c, number}"})";

TEST(CatalogCreate, RejectsBrokenFileSets) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"de.json"},                     // no source language
      {},                              // nothing at all
      {"en.json", "EN-gb.json"},       // not canonical
      {"en.json", "zh_Hans.json"},     // not a BCP 47 tag
      {"en.json", "en-XA.json"},       // pseudo-locale
      {"en.json", "de-u-co-phonebk.json"},  // extension
      {"en.json", "und.json"},
      {"en.json", "en.json"},
  };
  for (const auto& names : cases) {
    std::vector<CatalogFile> files;
    for (std::string_view name : names) files.push_back({name, kEnglish});
    EXPECT_FALSE(Catalog::Create(files).ok()) << (names.empty() ? "(none)" : names.back());
  }
}

TEST(CatalogCreate, ListsEnglishFirstThenSortedAndIgnoresOtherFiles) {
  auto catalog = create({{"zh-Hans.json", "{}"}, {"README.md", ""}, {"en.json", kEnglish}, {"de.json", "{}"}});
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->Languages(), (std::vector<std::string>{"en", "de", "zh-Hans"}));
}

// Members that are no usable messages fall through to English.
TEST(CatalogLookup, UnusableMembersFallThrough) {
  constexpr std::string_view german = R"({
    "@@locale": "de",
    "a": "A-de",
    "b": "{unclosed",
    "c": 5,
    "n": "{c, number, ::no-such-skeleton}",
    "@a": {"placeholders": {}}
  })";
  auto catalog = create({{"en.json", kEnglish}, {"de.json", german}});
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->Format("de", "a"), "A-de");
  EXPECT_EQ(catalog->Format("de", "b"), "B");
  EXPECT_EQ(catalog->Format("de", "c"), "C");
  EXPECT_EQ(catalog->Format("de", "n", {{"c", int64_t{1234}}}), "1.234");  // English text, German numbers
  EXPECT_EQ(catalog->Format("de", "@a"), "@a");
}

TEST(CatalogLookup, UnreadableFilesLeaveTheirLanguageEmpty) {
  for (std::string_view broken : {"[1, 2]", "{", "", "\"text\""}) {
    auto catalog = create({{"en.json", kEnglish}, {"de.json", broken}});
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->Format("de", "a"), "A") << broken;
  }
}

TEST(CatalogLookup, NumbersFollowTheRequestedTagOrElseTheFoundLanguage) {
  auto catalog = create({{"en.json", kEnglish}, {"de.json", R"({"n": "{c, number}"})"}});
  ASSERT_TRUE(catalog);
  const Args args = {{"c", int64_t{1234}}};
  EXPECT_EQ(catalog->Format("", "n", args), "1,234");
  EXPECT_EQ(catalog->Format("en", "n", args), "1,234");
  EXPECT_EQ(catalog->Format("de", "n", args), "1.234");
  EXPECT_EQ(catalog->Format("fr", "n", args), "1\u202f234");  // English text, French digits
}

// Candidates: the tag and its parents, then the matched language and its
// parents, then English.
TEST(CatalogLookup, TriesParentsThenTheMatchedLanguageThenEnglish) {
  auto catalog = create({{"en.json", kEnglish},
                         {"zh.json", R"({"a": "A-zh", "b": "B-zh"})"},
                         {"zh-Hans.json", R"({"a": "A-Hans"})"}});
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->Format("zh-Hans-CN", "a"), "A-Hans");
  EXPECT_EQ(catalog->Format("zh-Hans-CN", "b"), "B-zh");
  EXPECT_EQ(catalog->Format("zh-Hans-CN", "c"), "C");
  EXPECT_EQ(catalog->Format("zh-hans-cn-u-nu-hanidec", "a"), "A-Hans");
  // zh-CN is no catalogue language: its parent zh comes before the match.
  EXPECT_EQ(catalog->Format("zh-CN", "a"), "A-zh");

  auto hansOnly = create({{"en.json", kEnglish}, {"zh-Hans.json", R"({"a": "A-Hans"})"}});
  ASSERT_TRUE(hansOnly);
  EXPECT_EQ(hansOnly->Format("zh-CN", "a"), "A-Hans");
  EXPECT_EQ(hansOnly->Format("zh-TW", "a"), "A");
}

TEST(CatalogLookup, ManyDistinctTagsStillFormat) {
  auto catalog = create({{"en.json", kEnglish}, {"de.json", R"({"a": "A-de"})"}});
  ASSERT_TRUE(catalog);
  for (int i = 0; i < 200; ++i) {
    const std::string tag = "de-x-t" + std::to_string(i);
    ASSERT_EQ(catalog->Format(tag, "a"), "A-de") << tag;
  }
}

// Many threads share one fresh catalogue: lazy loading, resolving and both
// caches race, and every thread must see the single-threaded results.
TEST(CatalogConcurrency, ThreadsAgreeWithSequentialFormatting) {
  auto catalog = create(std::vector<CatalogFile>(BuiltInCatalogFiles().begin(), BuiltInCatalogFiles().end()));
  ASSERT_TRUE(catalog);
  const std::vector<std::string> tags = {"en", "de", "zh-Hans", "de-CH", "fr", ""};
  const std::vector<std::pair<std::string, Args>> calls = {
      {"verdictFail", {}},
      {"valueCycles", {{"count", int64_t{1234}}}},
      {"profileCount", {{"count", int64_t{3}}}},
      {"valueGB", {{"gb", 119.866}}},
      {"reportHeading", {}},
  };
  auto sequential = create(std::vector<CatalogFile>(BuiltInCatalogFiles().begin(), BuiltInCatalogFiles().end()));
  std::vector<std::string> expected;
  for (const auto& tag : tags) {
    for (const auto& [key, args] : calls) expected.push_back(sequential->Format(tag, key, args));
  }
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        size_t i = 0;
        for (const auto& tag : tags) {
          for (const auto& [key, args] : calls) {
            if (catalog->Format(tag, key, args) != expected[i]) ++mismatches;
            ++i;
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace locales
