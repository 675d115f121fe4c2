#pragma once
// A streaming JSON writer into a buffer that is reused from one object to the next: once
// the buffer has grown to the longest object, writing allocates nothing. Keys are
// string literals checked when compiled, so they are copied and never escaped; numbers
// are formatted as nlohmann::json dumps them (its shortest round-trip doubles), so that
// a tree built with that library and this writer give the same bytes.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

namespace rx {

// A key that needs no escaping: lower-case letters, digits and underscores. It is kept
// as written, quoted and with its colon, in a block of fixed size, so that writing it is
// one copy of a known length wherever it is written. The block is held in words: a key
// is made where it is written, word by word, and its copy reads the same words back
// straight from those stores (a read wider than the stores that made it would wait for
// them to reach the cache, once for every key of an object).
class JsonKey {
 public:
  static constexpr size_t kBlock = 32;
  static constexpr size_t kWords = kBlock / sizeof(uint64_t);

  template <size_t N>
  consteval JsonKey(const char (&name)[N]) : size_(N - 1 + 3) {  // NOLINT
    if (N - 1 + 3 > kBlock) throw "a JSON key is at most 29 characters";
    std::array<char, kBlock> text{};
    text[0] = '"';
    for (size_t i = 0; i + 1 < N; ++i) {
      const char c = name[i];
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
        throw "a JSON key is lower-case letters, digits and underscores";
      }
      text[i + 1] = c;
    }
    text[N] = '"';
    text[N + 1] = ':';
    words_ = std::bit_cast<std::array<uint64_t, kWords>>(text);
  }
  // Copies `"name":` and the rest of its block to `out` (kBlock bytes).
  [[gnu::always_inline]] void copy_block(char* out) const {
    for (size_t i = 0; i < kWords; ++i) {
      std::memcpy(out + i * sizeof(uint64_t), &words_[i], sizeof(uint64_t));
    }
  }
  constexpr size_t size() const { return size_; }

 private:
  std::array<uint64_t, kWords> words_{};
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
    k.copy_block(out);
    size_ = static_cast<size_t>(out + k.size() - data_.get());
    first_ = true;  // the value that follows takes no comma
  }

  void value(bool v) { put(put_bool, v, 5); }
  void value(double v) { put(put_double, v, kNumberRoom); }
  void value(float v) { value(static_cast<double>(v)); }
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
           !std::is_same_v<T, char>) void value(T v) {
    put(put_integer<T>, v, kNumberRoom);
  }
  // Text, escaped: quotes, backslashes and control characters (DEL and 0x80..0x9F too) as
  // JSON escapes, and the bytes from 0xA0 as the Latin-1 characters of that code (the
  // receiver's names are single bytes, not UTF-8), so that every object is valid UTF-8.
  void value(std::string_view text) { put(put_text, text, text.size() * 6 + 2); }
  void value(const char* text) { value(std::string_view(text)); }
  void null() { put(put_null, 0, 4); }
  // Ends a line of JSON Lines: what follows is the next top-level value.
  void end_line() {
    *room(1) = '\n';
    ++size_;
    first_ = true;
  }

  // key and value in one step, behind one reservation.
  void field(const JsonKey& k, bool v) { put_field(k, put_bool, v, 5); }
  void field(const JsonKey& k, double v) { put_field(k, put_double, v, kNumberRoom); }
  void field(const JsonKey& k, float v) { field(k, static_cast<double>(v)); }
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
           !std::is_same_v<T, char>) void field(const JsonKey& k, T v) {
    put_field(k, put_integer<T>, v, kNumberRoom);
  }
  void field(const JsonKey& k, std::string_view text) {
    put_field(k, put_text, text, text.size() * 6 + 2);
  }
  void field(const JsonKey& k, const char* text) { field(k, std::string_view(text)); }

 private:
  static constexpr size_t kInitialCapacity = 16384;
  // Enough for any number.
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
  // A value written by `write` (at most `most` bytes) behind its comma.
  template <typename Write, typename T>
  [[gnu::always_inline]] void put(Write write, const T& v, size_t most) {
    char* out = room(most + 1);
    if (!first_) *out++ = ',';
    size_ = static_cast<size_t>(write(out, v) - data_.get());
    first_ = false;
  }
  template <typename Write, typename T>
  [[gnu::always_inline]] void put_field(const JsonKey& k, Write write, const T& v, size_t most) {
    char* out = room(JsonKey::kBlock + 1 + most);
    if (!first_) *out++ = ',';
    k.copy_block(out);
    size_ = static_cast<size_t>(write(out + k.size(), v) - data_.get());
    first_ = false;
  }

  // The writers of the values: each writes at `out` and returns the end.
  static char* put_bool(char* out, bool v) {
    if (v) {
      std::memcpy(out, "true", 4);
      return out + 4;
    }
    std::memcpy(out, "false", 5);
    return out + 5;
  }
  static char* put_null(char* out, int) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  template <typename T>
  static char* put_integer(char* out, T v) {
    // Most counts of the wire are below a hundred: those without a call.
    if (v >= 0 && v < 100) {
      const auto u = static_cast<unsigned>(v);
      if (u >= 10) *out++ = static_cast<char>('0' + u / 10);
      *out++ = static_cast<char>('0' + u % 10);
      return out;
    }
    if constexpr (std::is_signed_v<T>) {
      return put_signed(out, static_cast<int64_t>(v));
    } else {
      return put_unsigned(out, static_cast<uint64_t>(v));
    }
  }
  static char* put_signed(char* out, int64_t v);
  static char* put_unsigned(char* out, uint64_t v);
  static char* put_double(char* out, double v);
  static char* put_text(char* out, std::string_view text);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool first_ = true;  // nothing written yet in the open object or array
};

}  // namespace rx
