#pragma once
// The outputs that the link unit switches at a time or within a range of a position:
// its event output (`eo`, Ro) and its control outputs (`co`, Rp). One description per
// message says how the line gives the mode and its values and how the frame carries
// them; one reader and one encoder serve both.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "commands/argument_notes.h"
#include "commands/command_words.h"
#include "link/frame.h"

namespace rx {

// What a mode waits for.
enum class TriggerKind : uint8_t { none, time, position };

// One mode word of the line and the mode it stands for. `counts` has bit n set for each
// argument count n (the whole line's) that the mode accepts.
struct TriggerMode {
  const char* word;
  uint8_t mode;
  TriggerKind kind;
  uint16_t counts;
};

struct TriggerForm {
  char id[3];                          // "Ro", "Rp"
  std::span<const TriggerMode> modes;  // searched in order; the first match counts
  bool word_prefix;                    // the mode word begins with `word` (else equals it)
  bool numbered;                       // an output number comes first, in line and frame
  bool milliseconds;                   // the time carries milliseconds after the second
};

// `eo`: d (disabled), th / tl (at a time, active high / low), ph / pl (within a range of
// a position), each with exactly 8 arguments, or d alone.
extern const TriggerForm kEventOutputTrigger;
// `co N`: l / h (low / high now, 2 to 9 arguments), lt / ht (at a time, 8), lp / hp
// (within a range of a position, 9).
extern const TriggerForm kControlOutputTrigger;

// The mode and what it waits for, as the operator gave them.
struct OutputTrigger {
  uint8_t mode = 0;
  TriggerKind kind = TriggerKind::none;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint16_t year = 0;         // four digits, as typed
  uint16_t millisecond = 0;  // event output only
  int32_t latitude = 0;      // milliarcseconds
  int32_t longitude = 0;     // milliarcseconds
  uint16_t radius = 0;       // metres
};

// The output number of a numbered form, when the line has 1 to 9 arguments.
std::optional<uint8_t> read_output_number(const TriggerForm& form, const CommandWords& words,
                                          ArgumentNotes& notes);
// The mode and its values, or nothing when the line asks for the query form.
std::optional<OutputTrigger> read_output_trigger(const TriggerForm& form, const CommandWords& words,
                                                 ArgumentNotes& notes);
// The frame: [number,] mode and its values, or [number,] eleven FF (the query form) when
// there is no trigger.
uint16_t encode_output_trigger(const TriggerForm& form, const std::optional<OutputTrigger>& trigger,
                               uint8_t number, FrameWriter& frame);

}  // namespace rx
