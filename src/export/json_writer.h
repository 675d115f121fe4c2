#pragma once
// A streaming JSON writer into a buffer that is reused from one object to the next: once
// the buffer has grown to the longest object, writing allocates nothing. Keys are
// string literals checked when compiled, so they are copied and never escaped; numbers
// are formatted as nlohmann::json dumps them (its shortest round-trip doubles), so that
// a tree built with that library and this writer give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

namespace rx {

// A key that needs no escaping: lower-case letters, digits and underscores. It is kept
// as written, quoted and with its colon, in a block of fixed size, so that writing it is
// one copy of a known length wherever it is written.
class JsonKey {
 public:
  static constexpr size_t kBlock = 32;

  template <size_t N>
  consteval JsonKey(const char (&name)[N]) : size_(N - 1 + 3) {  // NOLINT
    if (N - 1 + 3 > kBlock) throw "a JSON key is at most 29 characters";
    text_[0] = '"';
    for (size_t i = 0; i + 1 < N; ++i) {
      const char c = name[i];
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
        throw "a JSON key is lower-case letters, digits and underscores";
      }
      text_[i + 1] = c;
    }
    text_[N] = '"';
    text_[N + 1] = ':';
  }
  constexpr std::string_view name() const { return {text_ + 1, size_ - 3}; }
  // `"name":`, and the block it begins (kBlock bytes).
  constexpr const char* block() const { return text_; }
  constexpr size_t size() const { return size_; }

 private:
  char text_[kBlock] = {};
  size_t size_;
};

class JsonWriter {
 public:
  JsonWriter() { grow(kInitialCapacity); }

  // Empties the text for the next object, keeping the buffer.
  void clear() {
    size_ = 0;
    first_ = true;
  }
  std::string_view text() const { return {data_.get(), size_}; }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(const JsonKey& k) {
    char* out = room(JsonKey::kBlock + 1);
    if (!first_) *out++ = ',';
    std::memcpy(out, k.block(), JsonKey::kBlock);
    size_ = static_cast<size_t>(out + k.size() - data_.get());
    first_ = true;  // the value that follows takes no comma
  }

  void value(bool v) { literal(v ? std::string_view("true") : std::string_view("false")); }
  void value(double v);
  void value(float v) { value(static_cast<double>(v)); }
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
           !std::is_same_v<T, char>) void value(T v) {
    // Most counts of the wire are below a hundred: those without a call.
    if (v >= 0 && v < 100) {
      small_value(static_cast<unsigned>(v));
    } else if constexpr (std::is_signed_v<T>) {
      signed_value(static_cast<int64_t>(v));
    } else {
      unsigned_value(static_cast<uint64_t>(v));
    }
  }
  // Text, escaped: quotes, backslashes and control characters (DEL and 0x80..0x9F too) as
  // JSON escapes, and the bytes from 0xA0 as the Latin-1 characters of that code (the
  // receiver's names are single bytes, not UTF-8), so that every object is valid UTF-8.
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void null() { literal("null"); }
  // Ends a line of JSON Lines: what follows is the next top-level value.
  void end_line() {
    *room(1) = '\n';
    ++size_;
    first_ = true;
  }

  // key and value in one call.
  template <typename T>
  void field(const JsonKey& k, const T& v) {
    key(k);
    value(v);
  }

 private:
  static constexpr size_t kInitialCapacity = 16384;
  // Enough for any number, with its comma.
  static constexpr size_t kNumberRoom = 72;

  // At least `n` more bytes at the end; returns where they start.
  char* room(size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
    return data_.get() + size_;
  }
  void grow(size_t needed);
  void open(char bracket) {
    char* out = room(2);
    if (!first_) *out++ = ',';
    *out++ = bracket;
    size_ = static_cast<size_t>(out - data_.get());
    first_ = true;
  }
  void close(char bracket) {
    *room(1) = bracket;
    ++size_;
    first_ = false;
  }
  void literal(std::string_view text) {
    char* out = room(text.size() + 1);
    if (!first_) *out++ = ',';
    std::memcpy(out, text.data(), text.size());
    size_ = static_cast<size_t>(out + text.size() - data_.get());
    first_ = false;
  }
  void small_value(unsigned v) {  // below 100
    char* out = room(3);
    if (!first_) *out++ = ',';
    if (v >= 10) *out++ = static_cast<char>('0' + v / 10);
    *out++ = static_cast<char>('0' + v % 10);
    size_ = static_cast<size_t>(out - data_.get());
    first_ = false;
  }
  void signed_value(int64_t v);
  void unsigned_value(uint64_t v);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool first_ = true;  // nothing written yet in the open object or array
};

}  // namespace rx
