#pragma once
// One JSON object per decoded message: "id" (the two identifier letters), then the
// values that message carries, under the data model's names with the unit in the name
// where the value has one (lat_deg, height_m, velocity_m_s), enumerations as their text
// and their number (`"mode":"position fix","mode_code":1`) where the pages show a text,
// and "time" in ISO 8601 UTC where the message carries a date and a time. The capture
// tool writes these objects as JSON Lines; anything that publishes messages uses the
// same encoder. schema/messages.schema.json describes every object.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/json_writer.h"
#include "model/model.h"

namespace rx {

// The object of message `index` whose frame (the whole frame, "@@" first) has just been
// decoded into `model`, written into `writer` (emptied first; its buffer is kept, so a
// writer used for every frame allocates nothing once it has grown). Returns the text.
// A message whose layout the console does not know carries its payload as lower-case
// hex under "payload".
std::string_view write_message_json(JsonWriter& writer, int16_t index,
                                    std::span<const uint8_t> frame, const Model& model);

// The same object and a line end, after what `writer` holds already: JSON Lines gathered
// in one buffer and written a block at a time.
void append_message_json_line(JsonWriter& writer, int16_t index, std::span<const uint8_t> frame,
                              const Model& model);

// The same object as a tree, for tests and tools that look values up by name; keys stay
// in the order written.
using JsonObject = nlohmann::ordered_json;
JsonObject message_json(int16_t index, std::span<const uint8_t> frame, const Model& model);

// "YYYY-MM-DDThh:mm:ss.sssZ" (milliseconds) of the time that valid_utc_time makes of
// the fields (seconds past 59 carried into the minutes), or empty when they name no
// time (a date that does not exist, a record that no message has filled yet).
std::string iso8601_time(unsigned year, unsigned month, unsigned day, unsigned hour,
                         unsigned minute, double seconds);
// The same into `out` (at least kIsoTimeSize bytes); returns false, with `out` empty,
// when the fields name no time.
inline constexpr size_t kIsoTimeSize = 40;
bool format_iso8601(char* out, unsigned year, unsigned month, unsigned day, unsigned hour,
                    unsigned minute, double seconds);

}  // namespace rx
