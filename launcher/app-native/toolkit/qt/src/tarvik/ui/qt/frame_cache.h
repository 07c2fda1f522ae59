#pragma once
// The GPU renderer's trim rule for what primitives keep from frame to frame: an entry that
// no prepare used since the last end of frame is released at this one, so GPU objects of a
// primitive that left the screen go one frame later.
#include <cstddef>
#include <map>
#include <utility>

#include "tarvik/ui/primitive.h"

namespace tarvik::ui::qt {

template <class Key, class Value>
class FrameCache {
 public:
  // Marks the entry used in this frame; makes it with `make()` when there is none.
  template <class Make>
  Value& use(const Key& key, Make&& make) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(key, Entry{std::forward<Make>(make)(), false}).first;
    it->second.used = true;
    return it->second.value;
  }
  const Value* find(const Key& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
  }
  // Calls f(key, value, used since the last trim) for every entry, in key order.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& [key, entry] : entries_) f(key, entry.value, entry.used);
  }
  // End of frame: releases the entries not used since the last trim and clears the marks.
  void trim() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (!it->second.used) {
        it = entries_.erase(it);
      } else {
        it->second.used = false;
        ++it;
      }
    }
  }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Value value;
    bool used;
  };
  std::map<Key, Entry> entries_;
};

// A pipeline that keeps its GPU objects in one FrameCache; the renderer's end-of-frame
// trim of the storage applies the rule.
template <class Key, class Value>
class CachingPipeline : public Pipeline {
 public:
  void trim() override { cache.trim(); }
  FrameCache<Key, Value> cache;
};

}  // namespace tarvik::ui::qt
