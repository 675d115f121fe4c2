#pragma once
// Test frames built from named fields: a payload is appended field by field in wire
// order, then wrapped as a whole frame ("@@", identifier, payload, checksum, CR LF) and
// handed to decode_message under the identifier's index.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "decode/decode.h"
#include "link/frame.h"
#include "link/message_table.h"

namespace rx::test {

class Bytes {
 public:
  Bytes() = default;
  Bytes(std::initializer_list<uint8_t> bytes) : data_(bytes) {}

  Bytes& u8(uint32_t value) { return be(value, 1); }
  Bytes& be16(uint32_t value) { return be(value, 2); }
  Bytes& be24(uint32_t value) { return be(value, 3); }
  Bytes& be32(uint32_t value) { return be(value, 4); }
  Bytes& s16(int32_t value) { return be(static_cast<uint32_t>(value), 2); }
  Bytes& s24(int32_t value) { return be(static_cast<uint32_t>(value), 3); }
  Bytes& s32(int32_t value) { return be(static_cast<uint32_t>(value), 4); }
  Bytes& fill(size_t count, uint8_t value = 0) {
    data_.insert(data_.end(), count, value);
    return *this;
  }
  Bytes& append(const Bytes& other) {
    data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    return *this;
  }

  const std::vector<uint8_t>& data() const { return data_; }
  size_t size() const { return data_.size(); }

 private:
  Bytes& be(uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) data_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> data_;
};

inline int16_t index_of(const char* id) {
  return MessageTable().lookup(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
}

// The whole frame of a payload.
inline std::vector<uint8_t> frame(const char* id, const Bytes& payload) {
  std::vector<uint8_t> buffer(payload.size() + 7);
  FrameWriter writer(buffer);
  writer.begin_frame(id[0], id[1]);
  for (uint8_t b : payload.data()) writer.put_byte(b);
  buffer.resize(writer.end_frame());
  return buffer;
}

// Decodes a payload as the identifier's frame; the payload must have the table length.
inline void decode(Model& model, const char* id, const Bytes& payload,
                   const DecodeOptions& options = {}) {
  const int16_t index = index_of(id);
  ASSERT_NE(index, kNoMessage) << id;
  ASSERT_EQ(payload.size() + 7, static_cast<size_t>(MessageTable::total_length(index))) << id;
  const std::vector<uint8_t> bytes = frame(id, payload);
  decode_message(index, bytes, model, options);
}

// Payload of a message of this identifier, all bytes the same.
inline Bytes filled_payload(int16_t index, uint8_t value) {
  return Bytes().fill(static_cast<size_t>(MessageTable::total_length(index) - 7), value);
}

}  // namespace rx::test
