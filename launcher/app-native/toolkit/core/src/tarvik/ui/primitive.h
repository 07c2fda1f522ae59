#pragma once
// Custom GPU primitives: drawing that a widget does with its own GPU code, hosted by
// the GPU renderer between the painter's native-painting calls.
//
// Within one frame the renderer calls, in this order: `prepare` of every primitive of
// the frame (in drawing order, with exclusive access to the storage); then, while
// painting in layer order, `render` of each primitive where it lies; then, at the
// end of the frame, `trim` of every pipeline in the storage. A pipeline object is the
// per-kind store of GPU objects a primitive keeps from frame to frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

class Pipeline {
 public:
  virtual ~Pipeline() = default;
  // End of frame: release what no prepare has marked since the last trim.
  virtual void trim() {}
};

// One pipeline object per type, kept for the life of the renderer.
class PrimitiveStorage {
 public:
  template <class P>
  P* get() {
    auto it = pipelines_.find(std::type_index(typeid(P)));
    return it == pipelines_.end() ? nullptr : static_cast<P*>(it->second.get());
  }
  template <class P>
  const P* get() const {
    auto it = pipelines_.find(std::type_index(typeid(P)));
    return it == pipelines_.end() ? nullptr : static_cast<const P*>(it->second.get());
  }
  template <class P>
  P& store(std::unique_ptr<P> pipeline) {
    P& ref = *pipeline;
    pipelines_[std::type_index(typeid(P))] = std::move(pipeline);
    return ref;
  }
  std::size_t size() const { return pipelines_.size(); }
  void trim() {
    for (auto& [type, p] : pipelines_) p->trim();
  }
  void clear() { pipelines_.clear(); }

 private:
  std::map<std::type_index, std::unique_ptr<Pipeline>> pipelines_;
};

// The target a frame is drawn to: its size in device pixels and the device pixels per unit.
struct FrameViewport {
  int width = 0;
  int height = 0;
  float scale = 1;
};

class Primitive {
 public:
  virtual ~Primitive() = default;
  // Before the frame: make or update GPU objects. `bounds` in logical units, window coordinates.
  virtual void prepare(PrimitiveStorage& storage, const Rectangle& bounds, const FrameViewport& viewport) = 0;
  // During the frame, with the GPU context current and the scissor set to `clip`
  // (device pixels, top-left origin). `bounds` in device pixels, top-left origin.
  virtual void render(const PrimitiveStorage& storage, const Rectangle& bounds, const Rectangle& clip,
                      const FrameViewport& viewport) = 0;
};

}  // namespace tarvik::ui
