#include "bridge/backend_cell.h"

namespace tarvik::app {

bool LocalBackendCell::settle(BackendSlotValue value) {
  {
    std::lock_guard lock(mu_);
    if (value_) return false;
    value_ = std::move(value);
  }
  cv_.notify_all();
  return true;
}

std::optional<BackendSlotValue> LocalBackendCell::peek() const {
  std::lock_guard lock(mu_);
  return value_;
}

BackendSlotValue LocalBackendCell::wait() const {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return value_.has_value(); });
  return *value_;
}

namespace {
class ProcessBackendCell final : public BackendCell {
 public:
  std::optional<BackendSlotValue> peek() const override { return read_backend_slot(); }
  BackendSlotValue wait() const override { return wait_backend_slot(); }
};
}  // namespace

const BackendCell& process_backend_cell() {
  static const ProcessBackendCell cell;
  return cell;
}

}  // namespace tarvik::app
