#pragma once
// Messages: a numbered tag from one declared list plus a shared, immutable payload.
//
// A message family is declared from one X-macro list of (number, Name) entries:
//
//   #define PAGE_MESSAGES(X) X(0, Opened) X(1, Closed) X(2, Renamed)
//   TARVIK_DECLARE_MESSAGES(PageMsg, PAGE_MESSAGES)   // in a header
//   TARVIK_DEFINE_MESSAGES(PageMsg, PAGE_MESSAGES)    // in one .cpp
//
// The definition checks at compile time that the numbers run 0, 1, 2, ... in list
// order, so the numbering lives in the list alone. A page's own family maps into the
// application's through `Message::wrap` (the page message becomes the payload).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tarvik::ui {

struct MessageCatalog {
  const char* family;
  std::span<const char* const> names;  // indexed by tag
};

namespace detail {
template <std::size_t N>
constexpr bool numbered_in_order(const std::uint32_t (&numbers)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (numbers[i] != i) return false;
  }
  return true;
}
template <class E>
concept MessageEnum = std::is_enum_v<E> && requires(E e) {
  { message_catalog(e) } -> std::same_as<const MessageCatalog&>;
};
}  // namespace detail

class Message {
 public:
  Message() = default;

  template <detail::MessageEnum E>
  Message(E tag)  // NOLINT: a bare tag is a message without payload
      : catalog_(&message_catalog(tag)), tag_(static_cast<std::uint32_t>(tag)) {}

  template <detail::MessageEnum E, class T>
  Message(E tag, T payload)
      : catalog_(&message_catalog(tag)),
        tag_(static_cast<std::uint32_t>(tag)),
        payload_(std::make_shared<const std::decay_t<T>>(std::move(payload))),
        type_(&typeid(std::decay_t<T>)) {}

  // A page message carried as the payload of the application's message `tag`.
  template <detail::MessageEnum E>
  static Message wrap(E tag, Message inner) {
    return Message(tag, std::move(inner));
  }
  // The function that wraps page messages into `tag`, for `Element::map`.
  template <detail::MessageEnum E>
  static std::function<Message(Message)> into(E tag) {
    return [tag](Message m) { return wrap(tag, std::move(m)); };
  }

  bool empty() const { return catalog_ == nullptr; }
  std::uint32_t tag() const { return tag_; }
  const MessageCatalog* catalog() const { return catalog_; }

  template <detail::MessageEnum E>
  bool is(E tag) const {
    return catalog_ == &message_catalog(tag) && tag_ == static_cast<std::uint32_t>(tag);
  }
  // The tag as family E, when the message belongs to that family.
  template <detail::MessageEnum E>
  std::optional<E> tag_as() const {
    if (catalog_ != &message_catalog(E{})) return std::nullopt;
    return static_cast<E>(tag_);
  }

  template <class T>
  const T* get() const {
    if (type_ == nullptr || *type_ != typeid(T)) return nullptr;
    return static_cast<const T*>(payload_.get());
  }
  bool has_payload() const { return payload_ != nullptr; }
  // The wrapped page message, when the payload is one.
  const Message* inner() const { return get<Message>(); }

  // "Family::Name" (and the inner message's name, when wrapped), for logs and tests.
  std::string name() const;

  // Same tag and the very same payload object (payloads are not compared by value).
  friend bool operator==(const Message& a, const Message& b) {
    return a.catalog_ == b.catalog_ && a.tag_ == b.tag_ && a.payload_ == b.payload_;
  }

 private:
  const MessageCatalog* catalog_ = nullptr;
  std::uint32_t tag_ = 0;
  std::shared_ptr<const void> payload_;
  const std::type_info* type_ = nullptr;
};

}  // namespace tarvik::ui

#define TARVIK_MESSAGE_ENUM_ENTRY_(num, name) name = (num),
#define TARVIK_MESSAGE_NUMBER_ENTRY_(num, name) (num),
#define TARVIK_MESSAGE_NAME_ENTRY_(num, name) #name,

// Declares `enum class Enum` from the list and its catalogue accessor (found by ADL).
#define TARVIK_DECLARE_MESSAGES(Enum, LIST)                 \
  enum class Enum : std::uint32_t { LIST(TARVIK_MESSAGE_ENUM_ENTRY_) }; \
  const ::tarvik::ui::MessageCatalog& message_catalog(Enum)

// Defines the catalogue; in the namespace of the declaration, in one source file.
#define TARVIK_DEFINE_MESSAGES(Enum, LIST)                                                       \
  const ::tarvik::ui::MessageCatalog& message_catalog(Enum) {                                    \
    static constexpr std::uint32_t numbers[] = {LIST(TARVIK_MESSAGE_NUMBER_ENTRY_)};             \
    static_assert(::tarvik::ui::detail::numbered_in_order(numbers),                              \
                  "message numbers must run 0, 1, 2, ... in list order");                        \
    static constexpr const char* names[] = {LIST(TARVIK_MESSAGE_NAME_ENTRY_)};                   \
    static const ::tarvik::ui::MessageCatalog catalog{#Enum, std::span<const char* const>(names)}; \
    return catalog;                                                                              \
  }
