#pragma once
// The header lines and rows of the data logs, the alert planning text and the hex copy
// of a frame. Each writer formats from the data model into one record file; the column
// names of the comma-separated logs are the data model's field names.
#include <cstdint>
#include <span>

#include "model/model.h"
#include "record/log_file.h"

namespace rx {

// Channel groups in the position, range and extended logs.
inline constexpr int kSixChannels = 6;
inline constexpr int kEightChannels = 8;

void write_position_header(LogFile& out, int channels);
void write_position_row(LogFile& out, const PositionStatus& position, int channels);

void write_range_header(LogFile& out, int channels);
void write_range_row(LogFile& out, const RangeData& range, const PositionStatus& position,
                     int channels);

void write_extended_header(LogFile& out, int channels);
void write_extended_row(LogFile& out, const ExtendedSolution& extended,
                        const PositionStatus& position, int channels);

// The corrections log of the full program: eight channel groups, the second Ce of an
// epoch completing the row with channels 7 and 8. In the older columns (the six-channel
// program's) six groups and one whole row per Ce.
struct CorrectionsRowState {
  // False at program start and after a row of channels 1 to 6 that is still open.
  bool corrections_row_ended = false;
  // The file holds an unfinished row (so closing it ends that row first).
  bool row_open_in_file = false;
};
void write_corrections_header(LogFile& out, bool older_columns);
void write_corrections_row(LogFile& out, const CorrectionTable& table, bool older_columns,
                           CorrectionsRowState& state);

// One alert planning block of a Cd or Fd message; `channels` SVID columns per DOP row.
void write_alert_text(LogFile& out, const SatelliteSelectionInfo& selection, int channels);

void write_unit_position_header(LogFile& out, uint8_t coordinate_system);
void write_unit_position_row(LogFile& out, const LinkUnitState& unit);

// The frame as a hex line: the "@@" and identifier letters as they are (or "5," for a Bz
// line), the payload as lower-case hex pairs, CR, then the line end. `total_length` is
// the message table's length of the frame.
void write_hex_record(LogFile& out, std::span<const uint8_t> frame, int total_length,
                      bool display_lead);

// "** Event: Date mm/dd/yyyy Time hh:mm:ss.ssss" from the receiver's last date and time.
void write_event_mark(LogFile& out, const PositionStatus& position);

}  // namespace rx
