#include <array>

#include "commands/command_context.h"
#include "commands/diagnostic_handlers.h"
#include "commands/handlers.h"
#include "commands/keyword_table.h"
#include "commands/link_unit_handlers.h"
#include "commands/navigation_handlers.h"

namespace rx {

namespace {

constexpr std::array<CommandHandler, kKeywordCount> make_handler_table() {
  std::array<CommandHandler, kKeywordCount> table{};
  table[kw::kTime] = handle_time;
  table[kw::kGmt] = handle_gmt;
  table[kw::kDate] = handle_date;
  table[kw::kLat] = handle_lat;
  table[kw::kLon] = handle_lon;
  table[kw::kHgt] = handle_hgt;
  table[kw::kPhp] = handle_php;
  table[kw::kPh] = handle_ph;
  table[kw::kAhp] = handle_ahp;
  table[kw::kAh] = handle_ah;
  table[kw::kUtc] = handle_utc;
  table[kw::kEpoch] = handle_epoch;
  table[kw::kPpsoff] = handle_ppsoff;
  table[kw::kPpsdelay] = handle_ppsdelay;
  table[kw::kDatum] = handle_datum;
  table[kw::kUdatum] = handle_udatum;
  table[kw::kRefpt] = handle_refpt;
  table[kw::kMask] = handle_mask;
  table[kw::kSm] = handle_sm;
  table[kw::kSs] = handle_ss;
  table[kw::kDoptype] = handle_doptype;
  table[kw::kDophys] = handle_dophys;
  table[kw::kDopthr] = handle_dopthr;
  table[kw::kDopmask] = handle_dopmask;
  table[kw::kIgnore] = handle_ignore;
  table[kw::kHrMask] = handle_hr_mask;
  table[kw::kIsolate] = handle_isolate;
  table[kw::kFlight] = handle_flight;
  table[kw::kLimit] = handle_limit;
  table[kw::kAlmhold] = handle_almhold;
  table[kw::kIon] = handle_ion;
  table[kw::kFix] = handle_fix;
  table[kw::kEphhold] = handle_ephhold;
  table[kw::kAptype] = handle_aptype;
  table[kw::kCorthr] = handle_corthr;
  table[kw::kAlign] = handle_align;
  table[kw::kDto] = handle_dto;
  table[kw::kPos] = handle_pos;
  table[kw::kVis] = handle_vis;
  table[kw::kDop] = handle_dop;
  table[kw::kAlm] = handle_alm;
  table[kw::kAlmout] = handle_almout;
  table[kw::kEphout] = handle_ephout;
  table[kw::kRng] = handle_rng;
  table[kw::kCorout] = handle_corout;
  table[kw::kLeapsec] = handle_leapsec;
  table[kw::kExt] = handle_ext;
  table[kw::kPs8] = handle_ps8;
  table[kw::kDp8] = handle_dp8;
  table[kw::kRg8] = handle_rg8;
  table[kw::kEt8] = handle_et8;
  table[kw::kScs] = handle_scs;
  table[kw::kWp] = handle_wp;
  table[kw::kOutallwp] = handle_outallwp;
  table[kw::kLeg] = handle_leg;
  table[kw::kDelwp] = handle_delwp;
  table[kw::kDelallwp] = handle_delallwp;
  table[kw::kAddwptort] = handle_addwptort;
  table[kw::kInswpinrt] = handle_inswpinrt;
  table[kw::kDelwpfmrt] = handle_delwpfmrt;
  table[kw::kOutrt] = handle_outrt;
  table[kw::kOutallrt] = handle_outallrt;
  table[kw::kDelrt] = handle_delrt;
  table[kw::kDelallrt] = handle_delallrt;
  table[kw::kLibstat] = handle_libstat;
  table[kw::kFullnav] = handle_fullnav;
  table[kw::kNav] = handle_nav;
  table[kw::kSposr] = handle_sposr;
  table[kw::kEposr] = handle_eposr;
  table[kw::kUmpx] = handle_umpx;
  table[kw::kSrci] = handle_srci;
  table[kw::kUmrr] = handle_umrr;
  table[kw::kSetid] = handle_setid;
  table[kw::kDcmode] = handle_dcmode;
  table[kw::kDla] = handle_dla;
  table[kw::kDip] = handle_dip;
  table[kw::kDiff] = handle_diff;
  table[kw::kVer] = handle_ver;
  table[kw::kPort] = handle_port;
  table[kw::kCnfg] = handle_cnfg;
  table[kw::kSrd] = handle_srd;
  table[kw::kSrc] = handle_src;
  table[kw::kLcsref] = handle_lcsref;
  table[kw::kEi] = handle_ei;
  table[kw::kEmr] = handle_emr;
  table[kw::kEo] = handle_eo;
  table[kw::kCo] = handle_co;
  table[kw::kPop] = handle_pop;
  table[kw::kNmea] = handle_nmea;
  table[kw::kSdop] = handle_sdop;
  table[kw::kSrop] = handle_srop;
  table[kw::kSeop] = handle_seop;
  table[kw::kSaop] = handle_saop;
  table[kw::kPos6] = handle_pos6;
  table[kw::kSpos] = handle_spos;
  table[kw::kEpos] = handle_epos;
  table[kw::kPd] = handle_pd;
  table[kw::kMail] = handle_mail;
  table[kw::kHr] = handle_hr;
  table[kw::kUtm] = handle_utm;
  table[kw::kSpz] = handle_spz;
  table[kw::kAnt] = handle_ant;
  table[kw::kMv] = handle_mv;
  table[kw::kRcss] = handle_rcss;
  table[kw::kRcsx] = handle_rcsx;
  table[kw::kSelftest] = handle_selftest;
  table[kw::kAlmin] = handle_almin;
  table[kw::kEphin] = handle_ephin;
  table[kw::kAlert] = handle_alert;
  table[kw::kCorin] = handle_corin;
  table[kw::kDefault] = handle_default;
  table[kw::kMode] = handle_mode;
  table[kw::kIoformat] = handle_ioformat;
  table[kw::kId] = handle_id;
  table[kw::kBcnstat] = handle_bcnstat;
  table[kw::kBcncmd] = handle_bcncmd;
  table[kw::kSelftest8] = handle_selftest8;
  table[kw::kAlert8] = handle_alert8;
  table[kw::kDcxo] = handle_dcxo;
  table[kw::kSatoff] = handle_satoff;
  table[kw::kCclogic1] = handle_cclogic1;
  table[kw::kCclogic2] = handle_cclogic2;
  return table;
}

constexpr std::array<CommandHandler, kKeywordCount> kHandlers = make_handler_table();

}  // namespace

CommandHandler keyword_handler(int16_t code) {
  return code >= 0 && code < kKeywordCount ? kHandlers[code] : nullptr;
}

}  // namespace rx
