#pragma once
// Handlers of the link-unit keywords, beside those declared in commands/handlers.h.
// Each reads the words of the line, stores what it parsed in CommandSettings::link_unit
// (or asks for the query form) and returns the length of the P- or R-family frame it
// built. The link unit's answers fill the model's LinkUnitState, never these settings.
#include <cstdint>

#include "commands/command_context.h"

namespace rx {

// Position reports and messages through the data link (P family).
uint16_t handle_sposr(CommandContext& context);  // Pa
uint16_t handle_eposr(CommandContext& context);  // Pb
// `umpx` in two steps: the argument step runs on the keyword line, right after the
// "Enter Message: " prompt, and builds nothing (returns 0); handle_umpx runs once the
// message line has been typed and builds Pc from user_message_text.
uint16_t handle_umpx_arguments(CommandContext& context);
uint16_t handle_umpx(CommandContext& context);  // Pc
uint16_t handle_srci(CommandContext& context);  // Pd
uint16_t handle_umrr(CommandContext& context);  // Pe

// Link unit settings and requests (R family).
uint16_t handle_setid(CommandContext& context);   // Ra
uint16_t handle_dcmode(CommandContext& context);  // Rb
uint16_t handle_dla(CommandContext& context);     // Rc
uint16_t handle_dip(CommandContext& context);     // Rd
uint16_t handle_diff(CommandContext& context);    // Re
uint16_t handle_ver(CommandContext& context);     // Rf
uint16_t handle_port(CommandContext& context);    // Rg
uint16_t handle_cnfg(CommandContext& context);    // Rh
uint16_t handle_srd(CommandContext& context);     // Ri
uint16_t handle_src(CommandContext& context);     // Rj
// `scs`: the link unit's coordinate system (Rk).
uint16_t handle_scs(CommandContext& context);
uint16_t handle_lcsref(CommandContext& context);  // Rl
uint16_t handle_ei(CommandContext& context);      // Rm
uint16_t handle_emr(CommandContext& context);     // Rn
uint16_t handle_eo(CommandContext& context);      // Ro
uint16_t handle_co(CommandContext& context);      // Rp
uint16_t handle_pop(CommandContext& context);     // Rq
uint16_t handle_nmea(CommandContext& context);    // Rr
uint16_t handle_sdop(CommandContext& context);    // Rs
uint16_t handle_srop(CommandContext& context);    // Rt
uint16_t handle_seop(CommandContext& context);    // Ru
uint16_t handle_saop(CommandContext& context);    // Rv
uint16_t handle_pos6(CommandContext& context);    // Rw
uint16_t handle_spos(CommandContext& context);    // Rx
uint16_t handle_epos(CommandContext& context);    // Ry
uint16_t handle_pd(CommandContext& context);      // Rz
// `mail` builds RB from mail_message_text once the message line has been typed.
uint16_t handle_mail(CommandContext& context);  // RB
uint16_t handle_hr(CommandContext& context);    // RC
uint16_t handle_utm(CommandContext& context);   // RD
uint16_t handle_spz(CommandContext& context);   // RE
uint16_t handle_ant(CommandContext& context);   // RF
uint16_t handle_mv(CommandContext& context);    // RG
uint16_t handle_rcss(CommandContext& context);  // RH
uint16_t handle_rcsx(CommandContext& context);  // RI

}  // namespace rx
