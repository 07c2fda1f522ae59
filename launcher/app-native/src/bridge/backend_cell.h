#pragma once
// Where the window finds the in-process back end: a cell that is unset while the back end
// starts and then holds, for good, either the started back end or the mark that it is absent.
#include <condition_variable>
#include <mutex>
#include <optional>

#include "tarvik/backend/backend.h"

namespace tarvik::app {

class BackendCell {
 public:
  virtual ~BackendCell() = default;
  // The settled value without waiting; nothing while the start still runs.
  virtual std::optional<BackendSlotValue> peek() const = 0;
  // The settled value, blocking the calling thread while the start still runs.
  virtual BackendSlotValue wait() const = 0;
};

// A cell of its own, settled once by `settle` (tests and tools). The first value stays.
class LocalBackendCell final : public BackendCell {
 public:
  bool settle(BackendSlotValue value);
  std::optional<BackendSlotValue> peek() const override;
  BackendSlotValue wait() const override;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::optional<BackendSlotValue> value_;
};

// The process-wide slot that the back end's start thread fills.
const BackendCell& process_backend_cell();

}  // namespace tarvik::app
