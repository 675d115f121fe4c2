#pragma once
// The message table: every identifier the console accepts from the receiver, with the
// total frame length. A message index is the position of its identifier in the full
// table; an edition accepts a subset but keeps these indices, so that decoders, pages and
// logs dispatch on the same numbers in every program.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace rx {

struct MessageTableEntry {
  char id[2];
  int16_t total_length;
};

inline constexpr int kMessageCount = 126;
// Index of an identifier that is not in the table.
inline constexpr int16_t kNoMessage = 126;

extern const std::array<MessageTableEntry, kMessageCount> kFullMessageTable;

// Named message indices: msg::Ba is 36, msg::AA is 26 (identifiers are case-sensitive).
namespace msg {
inline constexpr int16_t Aa = 0;
inline constexpr int16_t Ab = 1;
inline constexpr int16_t Ac = 2;
inline constexpr int16_t Ad = 3;
inline constexpr int16_t Ae = 4;
inline constexpr int16_t Af = 5;
inline constexpr int16_t Ag = 6;
inline constexpr int16_t Ah = 7;
inline constexpr int16_t Ai = 8;
inline constexpr int16_t Aj = 9;
inline constexpr int16_t Ak = 10;
inline constexpr int16_t Al = 11;
inline constexpr int16_t Am = 12;
inline constexpr int16_t An = 13;
inline constexpr int16_t Ao = 14;
inline constexpr int16_t Ap = 15;
inline constexpr int16_t Aq = 16;
inline constexpr int16_t Ar = 17;
inline constexpr int16_t As = 18;
inline constexpr int16_t At = 19;
inline constexpr int16_t Au = 20;
inline constexpr int16_t Av = 21;
inline constexpr int16_t Aw = 22;
inline constexpr int16_t Ax = 23;
inline constexpr int16_t Ay = 24;
inline constexpr int16_t Az = 25;
inline constexpr int16_t AA = 26;
inline constexpr int16_t AB = 27;
inline constexpr int16_t AC = 28;
inline constexpr int16_t AD = 29;
inline constexpr int16_t AE = 30;
inline constexpr int16_t AF = 31;
inline constexpr int16_t AG = 32;
inline constexpr int16_t AH = 33;
inline constexpr int16_t AI = 34;
inline constexpr int16_t AJ = 35;
inline constexpr int16_t Ba = 36;
inline constexpr int16_t Bb = 37;
inline constexpr int16_t Bc = 38;
inline constexpr int16_t Bd = 39;
inline constexpr int16_t Be = 40;
inline constexpr int16_t Bf = 41;
inline constexpr int16_t Bg = 42;
inline constexpr int16_t Bh = 43;
inline constexpr int16_t Bi = 44;
inline constexpr int16_t Bj = 45;
inline constexpr int16_t Bk = 46;
inline constexpr int16_t Bl = 47;
inline constexpr int16_t Bz = 48;
inline constexpr int16_t Ca = 49;
inline constexpr int16_t Cb = 50;
inline constexpr int16_t Cc = 51;
inline constexpr int16_t Cd = 52;
inline constexpr int16_t Ce = 53;
inline constexpr int16_t Cf = 54;
inline constexpr int16_t Cg = 55;
inline constexpr int16_t Ch = 56;
inline constexpr int16_t Cj = 57;
inline constexpr int16_t Ck = 58;
inline constexpr int16_t Db = 59;
inline constexpr int16_t Dd = 60;
inline constexpr int16_t Ea = 61;
inline constexpr int16_t Ec = 62;
inline constexpr int16_t Eg = 63;
inline constexpr int16_t Ek = 64;
inline constexpr int16_t Fa = 65;
inline constexpr int16_t Fd = 66;
inline constexpr int16_t Pa = 67;
inline constexpr int16_t Pb = 68;
inline constexpr int16_t Pc = 69;
inline constexpr int16_t Pd = 70;
inline constexpr int16_t Pe = 71;
inline constexpr int16_t Ra = 72;
inline constexpr int16_t Rb = 73;
inline constexpr int16_t Rc = 74;
inline constexpr int16_t Rd = 75;
inline constexpr int16_t Re = 76;
inline constexpr int16_t Rf = 77;
inline constexpr int16_t Rg = 78;
inline constexpr int16_t Rh = 79;
inline constexpr int16_t Ri = 80;
inline constexpr int16_t Rj = 81;
inline constexpr int16_t Rk = 82;
inline constexpr int16_t Rl = 83;
inline constexpr int16_t Rm = 84;
inline constexpr int16_t Rn = 85;
inline constexpr int16_t Ro = 86;
inline constexpr int16_t Rp = 87;
inline constexpr int16_t Rq = 88;
inline constexpr int16_t Rr = 89;
inline constexpr int16_t Rs = 90;
inline constexpr int16_t Rt = 91;
inline constexpr int16_t Ru = 92;
inline constexpr int16_t Rv = 93;
inline constexpr int16_t Rw = 94;
inline constexpr int16_t Rx = 95;
inline constexpr int16_t Ry = 96;
inline constexpr int16_t Rz = 97;
inline constexpr int16_t RA = 98;
inline constexpr int16_t RB = 99;
inline constexpr int16_t RC = 100;
inline constexpr int16_t RD = 101;
inline constexpr int16_t RE = 102;
inline constexpr int16_t RF = 103;
inline constexpr int16_t RG = 104;
inline constexpr int16_t RH = 105;
inline constexpr int16_t RI = 106;
inline constexpr int16_t Ta = 107;
inline constexpr int16_t Tb = 108;
inline constexpr int16_t Tc = 109;
inline constexpr int16_t Td = 110;
inline constexpr int16_t Wa = 111;
inline constexpr int16_t Wb = 112;
inline constexpr int16_t Wc = 113;
inline constexpr int16_t Wd = 114;
inline constexpr int16_t We = 115;
inline constexpr int16_t Wf = 116;
inline constexpr int16_t Wg = 117;
inline constexpr int16_t Wh = 118;
inline constexpr int16_t Wi = 119;
inline constexpr int16_t Wj = 120;
inline constexpr int16_t Wk = 121;
inline constexpr int16_t Wl = 122;
inline constexpr int16_t Wx = 123;
inline constexpr int16_t Wy = 124;
inline constexpr int16_t Wz = 125;
}  // namespace msg

// The identifiers one program accepts, in table order.
class MessageTable {
 public:
  MessageTable();  // the full table of 126 identifiers
  // Removes identifiers (given as two-letter strings) from the accepted set.
  MessageTable without(std::initializer_list<const char*> ids) const;

  // Index of the first accepted entry with these letters (case-sensitive), or kNoMessage.
  int16_t lookup(uint8_t first, uint8_t second) const;
  bool accepts(int16_t index) const { return index >= 0 && index < kMessageCount && accepted_[index]; }
  // Total frame length of an index (accepted or not); 0 for kNoMessage.
  static int16_t total_length(int16_t index);
  int size() const;

 private:
  std::array<bool, kMessageCount> accepted_{};
};

}  // namespace rx
