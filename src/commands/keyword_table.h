#pragma once
// The keyword table: the 130 command words in their fixed order. A keyword's code is
// its position in the full table; an edition leaves some out but keeps the codes.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace rx {

struct KeywordEntry {
  int16_t code;
  const char* keyword;
};

inline constexpr int kKeywordCount = 130;
// Code of the end entry "don't care", which no word equals.
inline constexpr int16_t kNoKeyword = 130;

extern const std::array<KeywordEntry, kKeywordCount> kFullKeywordTable;

namespace kw {
inline constexpr int16_t kQuit = 0;  // quit
inline constexpr int16_t kCid = 1;  // cid
inline constexpr int16_t kDos = 2;  // dos
inline constexpr int16_t kRecord = 3;  // record
inline constexpr int16_t kRun = 4;  // run
inline constexpr int16_t kRefpt = 5;  // refpt
inline constexpr int16_t kPause = 6;  // pause
inline constexpr int16_t kCom = 7;  // com
inline constexpr int16_t kTime = 8;  // time
inline constexpr int16_t kGmt = 9;  // gmt
inline constexpr int16_t kDate = 10;  // date
inline constexpr int16_t kLat = 11;  // lat
inline constexpr int16_t kLon = 12;  // lon
inline constexpr int16_t kHgt = 13;  // hgt
inline constexpr int16_t kMask = 14;  // mask
inline constexpr int16_t kSm = 15;  // sm
inline constexpr int16_t kSs = 16;  // ss
inline constexpr int16_t kDoptype = 17;  // doptype
inline constexpr int16_t kDophys = 18;  // dophys
inline constexpr int16_t kDopthr = 19;  // dopthr
inline constexpr int16_t kIgnore = 20;  // ignore
inline constexpr int16_t kAlmhold = 21;  // almhold
inline constexpr int16_t kDatum = 22;  // datum
inline constexpr int16_t kUdatum = 23;  // udatum
inline constexpr int16_t kIon = 24;  // ion
inline constexpr int16_t kFix = 25;  // fix
inline constexpr int16_t kPhp = 26;  // php
inline constexpr int16_t kPh = 27;  // ph
inline constexpr int16_t kAhp = 28;  // ahp
inline constexpr int16_t kAh = 29;  // ah
inline constexpr int16_t kUtc = 30;  // utc
inline constexpr int16_t kEpoch = 31;  // epoch
inline constexpr int16_t kPpsoff = 32;  // ppsoff
inline constexpr int16_t kPpsdelay = 33;  // ppsdelay
inline constexpr int16_t kEphhold = 34;  // ephhold
inline constexpr int16_t kAptype = 35;  // aptype
inline constexpr int16_t kDopmask = 36;  // dopmask
inline constexpr int16_t kCorthr = 37;  // corthr
inline constexpr int16_t kAlign = 38;  // align
inline constexpr int16_t kHrMask = 39;  // hr_mask
inline constexpr int16_t kIsolate = 40;  // isolate
inline constexpr int16_t kFlight = 41;  // flight
inline constexpr int16_t kLimit = 42;  // limit
inline constexpr int16_t kDto = 43;  // dto
inline constexpr int16_t kPos = 44;  // pos
inline constexpr int16_t kVis = 45;  // vis
inline constexpr int16_t kDop = 46;  // dop
inline constexpr int16_t kAlm = 47;  // alm
inline constexpr int16_t kAlmout = 48;  // almout
inline constexpr int16_t kEphout = 49;  // ephout
inline constexpr int16_t kRng = 50;  // rng
inline constexpr int16_t kCorout = 51;  // corout
inline constexpr int16_t kLeapsec = 52;  // leapsec
inline constexpr int16_t kExt = 53;  // ext
inline constexpr int16_t kDsp6 = 54;  // dsp6
inline constexpr int16_t kSelftest = 55;  // selftest
inline constexpr int16_t kAlmin = 56;  // almin
inline constexpr int16_t kEphin = 57;  // ephin
inline constexpr int16_t kAlert = 58;  // alert
inline constexpr int16_t kCorin = 59;  // corin
inline constexpr int16_t kDefault = 60;  // default
inline constexpr int16_t kMode = 61;  // mode
inline constexpr int16_t kIoformat = 62;  // ioformat
inline constexpr int16_t kId = 63;  // id
inline constexpr int16_t kBcnstat = 64;  // bcnstat
inline constexpr int16_t kBcncmd = 65;  // bcncmd
inline constexpr int16_t kPs8 = 66;  // ps8
inline constexpr int16_t kDp8 = 67;  // dp8
inline constexpr int16_t kRg8 = 68;  // rg8
inline constexpr int16_t kEt8 = 69;  // et8
inline constexpr int16_t kSelftest8 = 70;  // selftest8
inline constexpr int16_t kAlert8 = 71;  // alert8
inline constexpr int16_t kDcxo = 72;  // dcxo
inline constexpr int16_t kSatoff = 73;  // satoff
inline constexpr int16_t kCclogic1 = 74;  // cclogic1
inline constexpr int16_t kCclogic2 = 75;  // cclogic2
inline constexpr int16_t kWp = 76;  // wp
inline constexpr int16_t kOutallwp = 77;  // outallwp
inline constexpr int16_t kLeg = 78;  // leg
inline constexpr int16_t kDelwp = 79;  // delwp
inline constexpr int16_t kDelallwp = 80;  // delallwp
inline constexpr int16_t kAddwptort = 81;  // addwptort
inline constexpr int16_t kInswpinrt = 82;  // inswpinrt
inline constexpr int16_t kDelwpfmrt = 83;  // delwpfmrt
inline constexpr int16_t kOutrt = 84;  // outrt
inline constexpr int16_t kOutallrt = 85;  // outallrt
inline constexpr int16_t kDelrt = 86;  // delrt
inline constexpr int16_t kDelallrt = 87;  // delallrt
inline constexpr int16_t kLibstat = 88;  // libstat
inline constexpr int16_t kFullnav = 89;  // fullnav
inline constexpr int16_t kNav = 90;  // nav
inline constexpr int16_t kSposr = 91;  // sposr
inline constexpr int16_t kEposr = 92;  // eposr
inline constexpr int16_t kUmpx = 93;  // umpx
inline constexpr int16_t kSrci = 94;  // srci
inline constexpr int16_t kUmrr = 95;  // umrr
inline constexpr int16_t kSetid = 96;  // setid
inline constexpr int16_t kDcmode = 97;  // dcmode
inline constexpr int16_t kDla = 98;  // dla
inline constexpr int16_t kDip = 99;  // dip
inline constexpr int16_t kDiff = 100;  // diff
inline constexpr int16_t kVer = 101;  // ver
inline constexpr int16_t kPort = 102;  // port
inline constexpr int16_t kCnfg = 103;  // cnfg
inline constexpr int16_t kSrd = 104;  // srd
inline constexpr int16_t kSrc = 105;  // src
inline constexpr int16_t kScs = 106;  // scs
inline constexpr int16_t kLcsref = 107;  // lcsref
inline constexpr int16_t kEi = 108;  // ei
inline constexpr int16_t kEmr = 109;  // emr
inline constexpr int16_t kEo = 110;  // eo
inline constexpr int16_t kCo = 111;  // co
inline constexpr int16_t kPop = 112;  // pop
inline constexpr int16_t kNmea = 113;  // nmea
inline constexpr int16_t kSdop = 114;  // sdop
inline constexpr int16_t kSrop = 115;  // srop
inline constexpr int16_t kSeop = 116;  // seop
inline constexpr int16_t kSaop = 117;  // saop
inline constexpr int16_t kPos6 = 118;  // pos6
inline constexpr int16_t kSpos = 119;  // spos
inline constexpr int16_t kEpos = 120;  // epos
inline constexpr int16_t kPd = 121;  // pd
inline constexpr int16_t kMail = 122;  // mail
inline constexpr int16_t kHr = 123;  // hr
inline constexpr int16_t kUtm = 124;  // utm
inline constexpr int16_t kSpz = 125;  // spz
inline constexpr int16_t kAnt = 126;  // ant
inline constexpr int16_t kMv = 127;  // mv
inline constexpr int16_t kRcss = 128;  // rcss
inline constexpr int16_t kRcsx = 129;  // rcsx
}  // namespace kw

class KeywordTable {
 public:
  KeywordTable();  // all 130 keywords
  KeywordTable without(std::initializer_list<const char*> words) const;
  // Code of the first entry equal to the word (exact, case-sensitive), or kNoKeyword.
  int16_t lookup(std::string_view word) const;
  bool contains(int16_t code) const { return code >= 0 && code < kKeywordCount && present_[code]; }
  int size() const;

 private:
  std::array<bool, kKeywordCount> present_{};
};

}  // namespace rx
