// Translation lookups as the views make them (every text of every frame) and the first-use
// build of one language's table, over a generated document the size of a delivered one:
// 2,791 entries, 2,681 texts and 110 plural lists. The plain map lookup and the bare JSON
// parse run beside them as floors.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>

#include "i18n/translation.h"
#include "tarvik/json_io.h"

namespace {

using namespace tarvik::app;

constexpr std::size_t kGerman = 1;

struct Corpus {
  std::vector<std::string> keys;
  std::string document;
  Corpus() {
    static constexpr const char* kWords[] = {"profile", "install", "the", "settings", "open", "folder", "game",
                                             "memory",  "mods",    "world", "server", "{name}", "{n}", "your",
                                             "Java",    "account", "cannot", "saved", "update", "share"};
    std::mt19937 rng(7);
    auto sentence = [&] {
      std::string s;
      std::size_t words = 2 + rng() % 9;
      for (std::size_t w = 0; w < words; ++w) {
        if (w) s += ' ';
        s += kWords[rng() % std::size(kWords)];
      }
      s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
      return s;
    };
    tarvik::Json doc = tarvik::Json::object();
    while (keys.size() < 2791) {
      std::string key = sentence() + " " + std::to_string(keys.size());
      if (keys.size() < 110) {
        key += "|" + key + "s";
        doc[key] = {"Eins " + key, "Viele " + key};
      } else {
        doc[key] = "Übersetzt: " + key;
      }
      keys.push_back(std::move(key));
    }
    document = tarvik::to_compact(doc);
    std::shuffle(keys.begin(), keys.end(), rng);
  }
};

const Corpus& corpus() {
  static const Corpus c;
  return c;
}

void BM_Translate(benchmark::State& state) {
  const auto& keys = corpus().keys;
  replace_translation_document(kGerman, corpus().document);
  set_current_language(kGerman);
  (void)translate(keys[0]);  // the first use builds the table
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(translate(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  set_current_language(kEnglish);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Translate);

// Floor: the same lookups in the standard library's map of owned texts with its unkeyed
// string hash, probed with texts held elsewhere (as a view's literals are).
void BM_TranslateFloorPlainMap(benchmark::State& state) {
  const auto& keys = corpus().keys;
  std::unordered_map<std::string, std::string> map;
  for (const auto& k : keys) map.emplace(k, "Übersetzt: " + k);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateFloorPlainMap);

void BM_FirstUseParse(benchmark::State& state) {
  for (auto _ : state) {
    replace_translation_document(kGerman, corpus().document);
    benchmark::DoNotOptimize(lookup_translation(kGerman, corpus().keys[0]));
  }
}
BENCHMARK(BM_FirstUseParse)->Unit(benchmark::kMillisecond);

// Floor: the JSON parse alone.
void BM_FirstUseParseFloorJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tarvik::parse_json(corpus().document));
}
BENCHMARK(BM_FirstUseParseFloorJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
