#pragma once
// Result<T, E>: a value or an error, for operations that report failures as values.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarvik {

// The user-facing failure of a back-end operation: one whole sentence and a status.
struct BackendError {
  std::string message;
  std::uint16_t status = 500;

  friend bool operator==(const BackendError&, const BackendError&) = default;
};

inline BackendError backend_error(std::uint16_t status, std::string message) {
  return BackendError{std::move(message), status};
}

template <class E>
struct Failure {
  E error;
};
template <class E>
Failure<std::decay_t<E>> fail(E&& e) {
  return {std::forward<E>(e)};
}
inline Failure<BackendError> fail(std::uint16_t status, std::string message) {
  return {BackendError{std::move(message), status}};
}

template <class T, class E = BackendError>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  template <class U>
  Result(Failure<U> f) : v_(std::in_place_index<1>, E(std::move(f.error))) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const E& error() const { return std::get<1>(v_); }
  E& error() { return std::get<1>(v_); }
  Failure<E> failure() const { return {error()}; }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class U>
  Result(Failure<U> f) : err_(E(std::move(f.error))), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const { return err_; }
  Failure<E> failure() const { return {err_}; }

 private:
  E err_{};
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace tarvik

// Propagate an error from an expression returning Result<...>.
#define TARVIK_TRY(expr)                               \
  do {                                                 \
    auto&& tarvik_try_r_ = (expr);                     \
    if (!tarvik_try_r_.ok()) return tarvik_try_r_.failure(); \
  } while (0)
