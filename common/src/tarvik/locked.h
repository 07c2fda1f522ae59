#pragma once
// Locked<T>: a value behind a mutex that marks itself broken when an exception unwinds
// while the lock is held. Operations that rely on the mark read `poisoned()` on the guard.
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvik {

template <class T>
class Locked {
 public:
  class Guard {
   public:
    Guard(Guard&& o) noexcept
        : owner_(std::exchange(o.owner_, nullptr)), lock_(std::move(o.lock_)), exceptions_(o.exceptions_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() { release(); }

    // True when an earlier holder was unwinding when it let go.
    bool poisoned() const { return owner_->poisoned_; }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }
    void release() {
      if (owner_ && lock_.owns_lock()) {
        if (std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
        lock_.unlock();
      }
    }

   private:
    friend class Locked;
    Guard(Locked* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
    Locked* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}

  Guard lock() { return Guard(this, std::unique_lock<std::mutex>(mu_)); }
  std::optional<Guard> try_lock() {
    std::unique_lock<std::mutex> l(mu_, std::try_to_lock);
    if (!l.owns_lock()) return std::nullopt;
    return Guard(this, std::move(l));
  }
  // Marks the lock broken by hand (for tests and for holders that fail without unwinding).
  void mark_poisoned() {
    std::lock_guard l(mu_);
    poisoned_ = true;
  }

 private:
  std::mutex mu_;
  bool poisoned_ = false;
  T value_{};
};

struct Nothing {};
using PoisonMutex = Locked<Nothing>;

}  // namespace tarvik
