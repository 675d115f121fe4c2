#include "commands/keyword_table.h"

namespace rx {

const std::array<KeywordEntry, kKeywordCount> kFullKeywordTable = {{
    {0, "quit"},
    {1, "cid"},
    {2, "dos"},
    {3, "record"},
    {4, "run"},
    {5, "refpt"},
    {6, "pause"},
    {7, "com"},
    {8, "time"},
    {9, "gmt"},
    {10, "date"},
    {11, "lat"},
    {12, "lon"},
    {13, "hgt"},
    {14, "mask"},
    {15, "sm"},
    {16, "ss"},
    {17, "doptype"},
    {18, "dophys"},
    {19, "dopthr"},
    {20, "ignore"},
    {21, "almhold"},
    {22, "datum"},
    {23, "udatum"},
    {24, "ion"},
    {25, "fix"},
    {26, "php"},
    {27, "ph"},
    {28, "ahp"},
    {29, "ah"},
    {30, "utc"},
    {31, "epoch"},
    {32, "ppsoff"},
    {33, "ppsdelay"},
    {34, "ephhold"},
    {35, "aptype"},
    {36, "dopmask"},
    {37, "corthr"},
    {38, "align"},
    {39, "hr_mask"},
    {40, "isolate"},
    {41, "flight"},
    {42, "limit"},
    {43, "dto"},
    {44, "pos"},
    {45, "vis"},
    {46, "dop"},
    {47, "alm"},
    {48, "almout"},
    {49, "ephout"},
    {50, "rng"},
    {51, "corout"},
    {52, "leapsec"},
    {53, "ext"},
    {54, "dsp6"},
    {55, "selftest"},
    {56, "almin"},
    {57, "ephin"},
    {58, "alert"},
    {59, "corin"},
    {60, "default"},
    {61, "mode"},
    {62, "ioformat"},
    {63, "id"},
    {64, "bcnstat"},
    {65, "bcncmd"},
    {66, "ps8"},
    {67, "dp8"},
    {68, "rg8"},
    {69, "et8"},
    {70, "selftest8"},
    {71, "alert8"},
    {72, "dcxo"},
    {73, "satoff"},
    {74, "cclogic1"},
    {75, "cclogic2"},
    {76, "wp"},
    {77, "outallwp"},
    {78, "leg"},
    {79, "delwp"},
    {80, "delallwp"},
    {81, "addwptort"},
    {82, "inswpinrt"},
    {83, "delwpfmrt"},
    {84, "outrt"},
    {85, "outallrt"},
    {86, "delrt"},
    {87, "delallrt"},
    {88, "libstat"},
    {89, "fullnav"},
    {90, "nav"},
    {91, "sposr"},
    {92, "eposr"},
    {93, "umpx"},
    {94, "srci"},
    {95, "umrr"},
    {96, "setid"},
    {97, "dcmode"},
    {98, "dla"},
    {99, "dip"},
    {100, "diff"},
    {101, "ver"},
    {102, "port"},
    {103, "cnfg"},
    {104, "srd"},
    {105, "src"},
    {106, "scs"},
    {107, "lcsref"},
    {108, "ei"},
    {109, "emr"},
    {110, "eo"},
    {111, "co"},
    {112, "pop"},
    {113, "nmea"},
    {114, "sdop"},
    {115, "srop"},
    {116, "seop"},
    {117, "saop"},
    {118, "pos6"},
    {119, "spos"},
    {120, "epos"},
    {121, "pd"},
    {122, "mail"},
    {123, "hr"},
    {124, "utm"},
    {125, "spz"},
    {126, "ant"},
    {127, "mv"},
    {128, "rcss"},
    {129, "rcsx"},
}};

KeywordTable::KeywordTable() { present_.fill(true); }

KeywordTable KeywordTable::without(std::initializer_list<const char*> words) const {
  KeywordTable result = *this;
  for (const char* w : words) {
    for (int i = 0; i < kKeywordCount; ++i) {
      if (std::string_view(kFullKeywordTable[i].keyword) == w) result.present_[i] = false;
    }
  }
  return result;
}

int16_t KeywordTable::lookup(std::string_view word) const {
  for (int i = 0; i < kKeywordCount; ++i) {
    if (present_[i] && word == kFullKeywordTable[i].keyword) return kFullKeywordTable[i].code;
  }
  return kNoKeyword;
}

int KeywordTable::size() const {
  int n = 0;
  for (bool p : present_) n += p ? 1 : 0;
  return n;
}

}  // namespace rx
