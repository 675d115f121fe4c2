/*
 * Gives the records filled by the receiver state decoders a defaulted equality, which compares
 * member by member in declaration order. A field added to a record therefore joins the comparison
 * by itself, provided its own type can be compared.
 */
#pragma once
// Records of the receiver state, test, beacon and channel-logic messages.
#include <array>
#include <cstdint>

namespace rx {

struct SelfTestResult {
  bool operator==(const SelfTestResult&) const = default;
};
struct ReceiverMode {
  bool operator==(const ReceiverMode&) const = default;
};
struct ReceiverIdFrame {
  bool operator==(const ReceiverIdFrame&) const = default;
};
struct BeaconStatus {
  bool operator==(const BeaconStatus&) const = default;
};
struct BeaconDirectory {
  bool operator==(const BeaconDirectory&) const = default;
};
struct FactoryTestResult {
  bool operator==(const FactoryTestResult&) const = default;
};
struct SatelliteOffsetResult {
  bool operator==(const SatelliteOffsetResult&) const = default;
};
struct ChannelControlLogic {
  bool operator==(const ChannelControlLogic&) const = default;
};

}  // namespace rx
