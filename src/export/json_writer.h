#pragma once
// A streaming JSON writer into a buffer that is reused from one object to the next: once
// the buffer has grown to the longest object, writing allocates nothing. Keys are
// string literals checked when compiled, so they are copied and never escaped; numbers
// are formatted as nlohmann::json dumps them (its shortest round-trip doubles), so that
// a tree built with that library and this writer give the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace rx {

// A key that needs no escaping: lower-case letters, digits and underscores.
class JsonKey {
 public:
  template <size_t N>
  consteval JsonKey(const char (&name)[N]) : name_(name), size_(N - 1) {  // NOLINT
    for (size_t i = 0; i + 1 < N; ++i) {
      const char c = name[i];
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
        throw "a JSON key is lower-case letters, digits and underscores";
      }
    }
  }
  constexpr std::string_view name() const { return {name_, size_}; }

 private:
  const char* name_;
  size_t size_;
};

class JsonWriter {
 public:
  JsonWriter() { text_.reserve(kInitialCapacity); }

  // Empties the text for the next object, keeping the buffer.
  void clear() {
    text_.clear();
    first_ = true;
  }
  std::string_view text() const { return text_; }
  const std::string& str() const { return text_; }

  void begin_object() {
    separate();
    text_.push_back('{');
    first_ = true;
  }
  void end_object() {
    text_.push_back('}');
    first_ = false;
  }
  void begin_array() {
    separate();
    text_.push_back('[');
    first_ = true;
  }
  void end_array() {
    text_.push_back(']');
    first_ = false;
  }
  void key(JsonKey k) {
    separate();
    text_.push_back('"');
    text_.append(k.name());
    text_.append("\":", 2);
    first_ = true;  // the value that follows takes no comma
  }

  void value(bool v) {
    separate();
    text_.append(v ? "true" : "false");
    first_ = false;
  }
  void value(double v);
  void value(float v) { value(static_cast<double>(v)); }
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
           !std::is_same_v<T, char>) void value(T v) {
    if constexpr (std::is_signed_v<T>) {
      signed_value(static_cast<int64_t>(v));
    } else {
      unsigned_value(static_cast<uint64_t>(v));
    }
  }
  // Text, escaped: quotes, backslashes and control characters as JSON wants them, and
  // bytes above 0x7F as the Latin-1 characters of that code (the receiver's names are
  // single bytes, not UTF-8), so that every object is valid UTF-8.
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void null() {
    separate();
    text_.append("null", 4);
    first_ = false;
  }

  // key and value in one call.
  template <typename T>
  void field(JsonKey k, const T& v) {
    key(k);
    value(v);
  }

 private:
  static constexpr size_t kInitialCapacity = 4096;
  void separate() {
    if (!first_) text_.push_back(',');
  }
  void signed_value(int64_t v);
  void unsigned_value(uint64_t v);

  std::string text_;
  bool first_ = true;  // nothing written yet in the open object or array
};

}  // namespace rx
