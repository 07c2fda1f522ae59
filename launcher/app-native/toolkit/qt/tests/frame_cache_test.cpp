// The GPU renderer's trim rule, through the primitive storage as the renderer drives it:
// prepares mark entries during a frame, the end-of-frame trim releases the unmarked ones.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tarvik/ui/qt/frame_cache.h"

namespace tarvik::ui::qt {
namespace {

// Stands for a GPU object: records when it is made and when it is released.
struct Texture {
  Texture(int i, std::vector<std::string>* l) : id(i), log(l) { log->push_back("make " + std::to_string(id)); }
  ~Texture() {
    if (log != nullptr) log->push_back("release " + std::to_string(id));
  }
  Texture(Texture&& o) noexcept : id(o.id), log(o.log) { o.log = nullptr; }
  Texture(const Texture&) = delete;
  int id;
  std::vector<std::string>* log;
};

using TexturePipeline = CachingPipeline<int, Texture>;

TEST(FrameCache, AnEntryNoPrepareUsedInAFrameIsReleasedAtThatFramesTrim) {
  std::vector<std::string> log;
  PrimitiveStorage storage;
  auto prepare = [&](int id) {
    auto* p = storage.get<TexturePipeline>();
    if (p == nullptr) p = &storage.store(std::make_unique<TexturePipeline>());
    p->cache.use(id, [&] { return Texture(id, &log); });
  };
  struct Frame {
    std::vector<int> prepared;
    std::vector<std::string> log;  // what the frame makes and releases, trim included
    std::set<int> kept;
  };
  const Frame frames[] = {
      {{1, 2, 1}, {"make 1", "make 2"}, {1, 2}},  // a second prepare in one frame makes nothing new
      {{2}, {"release 1"}, {2}},                  // 1 was not prepared: it goes at this trim
      {{2, 3}, {"make 3"}, {2, 3}},               // kept entries are not made again
      {{}, {"release 2", "release 3"}, {}},       // a frame without the primitives drops them all
      {{1}, {"make 1"}, {1}},                     // and a returning one is made anew
  };
  int n = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE("frame " + std::to_string(++n));
    log.clear();
    for (int id : f.prepared) prepare(id);
    storage.trim();  // the renderer's end of frame
    EXPECT_EQ(log, f.log);
    std::set<int> kept;
    storage.get<TexturePipeline>()->cache.for_each([&](int id, const Texture&, bool used) {
      kept.insert(id);
      EXPECT_FALSE(used) << "the trim clears the marks";
    });
    EXPECT_EQ(kept, f.kept);
  }
}

}  // namespace
}  // namespace tarvik::ui::qt
