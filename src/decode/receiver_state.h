#pragma once
// Decoders of the receiver state, test, beacon and channel-logic messages. Each takes
// the payload of a valid frame (frame offset 4 up to, not including, the checksum)
// except the identification decoder, which keeps the whole frame.
#include <cstdint>
#include <span>

#include "model/receiver_state_records.h"

namespace rx {

// Ca and Fa carry the 16-bit result word; the link unit's RA adds its board byte.
void decode_self_test(std::span<const uint8_t> payload, bool board_byte_follows,
                      SelfTestResult& result);
// Cg: the operating mode, kept only when it is 0 (idle) or 1 (position fix).
void decode_receiver_mode(std::span<const uint8_t> payload, ReceiverMode& mode);
// Cj: copies the frame from its first "@" through CR LF, at most the table length of
// Cj; bytes that did not arrive are left zero.
void decode_identification(std::span<const uint8_t> whole_frame, ReceiverIdFrame& id_frame);
// Db: the beacon receiver's status.
void decode_beacon_status(std::span<const uint8_t> payload, BeaconStatus& status);
// Dd: the answer to a beacon command; a directory answer ("D") adds one entry while the
// directory has room.
void decode_beacon_answer(std::span<const uint8_t> payload, BeaconStatus& status,
                          BeaconDirectory& directory);
// Ta: oscillator factory test.
void decode_factory_test(std::span<const uint8_t> payload, FactoryTestResult& result);
// Tb: satellite offset test.
void decode_satellite_offset(std::span<const uint8_t> payload, SatelliteOffsetResult& result);
// Tc: the common block and six channels of channel control logic #1.
void decode_channel_logic_1(std::span<const uint8_t> payload, ChannelControlLogic& logic);
// Td: the common block and two channels of channel control logic #2.
void decode_channel_logic_2(std::span<const uint8_t> payload, ChannelControlLogic& logic);

}  // namespace rx
