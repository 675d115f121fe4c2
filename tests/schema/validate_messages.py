#!/usr/bin/env python3
"""Every object that rxlog --json writes for a capture holding every message validates
against schema/messages.schema.json, and the values of one frame of each message equal
the ones computed here from its bytes.

  validate_messages.py RXLOG SOURCE_DIR

The capture: each message of src/link/messages.def with payloads at the edges of the
fields' ranges (all zero bytes, all 0xFF, 0x7F and 0x80 alternating) and random ones,
dated payloads for the messages with a date, and the link unit's positions in each
coordinate system. It is played with 6 and with 8 channels, and as the six-channel
program plays it.
"""
import json
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

import jsonschema

RXLOG, SOURCE = sys.argv[1], sys.argv[2]


def rows():
    pattern = re.compile(r"^RX_MESSAGE\((\w\w),\s*(\d+),\s*(\w+),\s*(\w+),")
    out = []
    with open(os.path.join(SOURCE, "src", "link", "messages.def")) as f:
        for line in f:
            m = pattern.match(line)
            if m:
                out.append((m.group(1), int(m.group(2))))
    return out


ROWS = rows()
LENGTH = dict(ROWS)


def frame(ident, payload):
    assert len(payload) == LENGTH[ident] - 7, ident
    body = ident.encode() + bytes(payload)
    checksum = 0
    for b in body:
        checksum ^= b
    return b"@@" + body + bytes([checksum]) + b"\r\n"


# The wire's fields, read independently of the decoders.
def u8(p, i):
    return p[i]


def s8(p, i):
    return struct.unpack_from(">b", p, i)[0]


def u16(p, i):
    return struct.unpack_from(">H", p, i)[0]


def s16(p, i):
    return struct.unpack_from(">h", p, i)[0]


def u24(p, i):
    return (p[i] << 16) | (p[i + 1] << 8) | p[i + 2]


def s24(p, i):
    v = u24(p, i)
    return v - (1 << 24) if v & 0x800000 else v


def u32(p, i):
    return struct.unpack_from(">I", p, i)[0]


def s32(p, i):
    return struct.unpack_from(">i", p, i)[0]


def deg(mas):
    return mas / 3600000


def name(p, i):
    raw = bytes(p[i:i + 12]).split(b"\0")[0].decode("latin-1")
    return raw.rstrip(" ")


# Offsets of the date in the messages that carry one: month, day, year (16 bits), hour,
# minute and, where given, second.
DATED = {"Ba": 0, "Ea": 0, "Rw": 0, "Rn": 0, "Cd": 0, "Fd": 0, "Wa": 15, "Wi": 14}


def dated(ident, p, rnd):
    at = DATED[ident]
    p[at] = rnd.randint(1, 12)
    p[at + 1] = rnd.randint(1, 28)
    struct.pack_into(">H", p, at + 2, rnd.randint(1980, 2099))
    p[at + 4] = rnd.randint(0, 23)
    p[at + 5] = rnd.randint(0, 59)
    if ident in ("Ba", "Ea", "Rw"):
        p[at + 6] = rnd.randint(0, 59)
        struct.pack_into(">I", p, at + 7, rnd.randint(0, 999999999))
    if ident == "Rn":
        p[at + 6] = rnd.randint(0, 59)
        struct.pack_into(">H", p, at + 7, rnd.randint(0, 999))
    return p


def geodetic(p, at, rnd):
    struct.pack_into(">i", p, at, rnd.randint(-90 * 3600000, 90 * 3600000))
    struct.pack_into(">i", p, at + 4, rnd.randint(-180 * 3600000, 180 * 3600000))
    return p


def payloads(ident, rnd):
    size = LENGTH[ident] - 7
    edges = [bytearray(size), bytearray([0xFF] * size),
             bytearray([0x7F, 0x80] * (size // 2 + 1))[:size]]
    out = edges + [bytearray(rnd.getrandbits(8) for _ in range(size)) for _ in range(3)]
    # Random bytes make a calendar date now and then, with seconds that may run past 59:
    # the dated payloads below carry the dates.
    for p in out[3:]:
        if ident in DATED:
            p[DATED[ident]] = 0
        elif ident == "Ro":
            p[1] = 0
        elif ident == "Rp":
            p[2] = 0
    if ident in DATED:
        out.append(dated(ident, bytearray(rnd.getrandbits(8) for _ in range(size)), rnd))
    if ident == "Ro":
        for mode in (1, 2, 3, 4):
            p = bytearray(rnd.getrandbits(8) for _ in range(size))
            p[0] = mode
            p[1], p[2] = rnd.randint(1, 12), rnd.randint(1, 28)
            struct.pack_into(">H", p, 3, rnd.randint(1980, 2099))
            p[5], p[6], p[7] = rnd.randint(0, 23), rnd.randint(0, 59), rnd.randint(0, 59)
            struct.pack_into(">H", p, 8, rnd.randint(0, 999))
            out.append(p)
    if ident == "Rp":
        for mode in range(6):
            p = bytearray(rnd.getrandbits(8) for _ in range(size))
            p[1] = mode
            p[2], p[3] = rnd.randint(1, 12), rnd.randint(1, 28)
            struct.pack_into(">H", p, 4, rnd.randint(1980, 2099))
            p[6], p[7], p[8] = rnd.randint(0, 23), rnd.randint(0, 59), rnd.randint(0, 59)
            out.append(p)
    return out


# Where the link unit's position block starts in each message that carries one.
UNIT_POSITIONS = {"Rw": 11, "Rn": 9, "Rx": 0, "Ry": 0, "Pa": 2, "Pb": 2}


def capture(rnd):
    """The frames of the capture, each with its payload."""
    frames = []
    for ident, _ in ROWS:
        for p in payloads(ident, rnd):
            frames.append((ident, bytes(p)))
    # The link unit in each coordinate system, and one it has not named.
    for system in range(8):
        frames.append(("Rk", bytes([system])))
        for ident, at in UNIT_POSITIONS.items():
            size = LENGTH[ident] - 7
            for _ in range(2):
                p = bytearray(rnd.getrandbits(8) for _ in range(size))
                if ident in DATED:
                    p = dated(ident, p, rnd)
                if system == 0:
                    geodetic(p, at, rnd)
                frames.append((ident, bytes(p)))
    return frames


def close(a, b):
    if isinstance(b, float) or isinstance(a, float):
        return abs(a - b) <= 1e-9 * max(1.0, abs(b))
    return a == b


COORDS = {0: ("lat_deg", "lon_deg", "height_m"), 1: ("northing_m", "easting_m", "height_m"),
          2: ("northing_ft", "easting_ft", "height_ft"), 3: ("northing_m", "easting_m", "height_m"),
          4: ("northing_ft", "easting_ft", "height_ft"), 5: ("x_m", "y_m", "z_m"),
          6: ("northing_ft", "easting_ft", "height_ft")}


def unit_coordinates(system, p, at):
    c1, c2, c3 = s32(p, at), s32(p, at + 4), s32(p, at + 8)
    geodetic_range = abs(c1) <= 90 * 3600000 and abs(c2) <= 180 * 3600000
    if system == 0 and geodetic_range:
        return {"lat_deg": deg(c1), "lon_deg": deg(c2), "height_m": c3 / 100}
    if 1 <= system <= 6:
        k = COORDS[system]
        return {k[0]: c1 / 100, k[1]: c2 / 100, k[2]: c3 / 100}
    return {"coord_1": c1, "coord_2": c2, "coord_3": c3}


def calendar(p, at):
    return (1 <= p[at] <= 12 and 1 <= p[at + 1] <= 31 and u16(p, at + 2) <= 9999 and p[at + 4] < 24
            and p[at + 5] < 60)


def iso(p, at, seconds, milliseconds):
    """Whole seconds and milliseconds, as ISO 8601 with the milliseconds rounded down."""
    return "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ" % (u16(p, at + 2), p[at], p[at + 1], p[at + 4],
                                                    p[at + 5], seconds, milliseconds)


def channels(p, at, count):
    return [{"svid": p[at + 4 * k], "ch_mode": p[at + 4 * k + 1], "sig_str": p[at + 4 * k + 2],
             "ch_stat": p[at + 4 * k + 3]} for k in range(count)]


def position(p, count):
    e = {"lat_deg": deg(s32(p, 11)), "lon_deg": deg(s32(p, 15)), "height_m": s32(p, 19) / 100,
         "height_msl_m": s32(p, 23) / 100, "velocity_m_s": u16(p, 27) / 100,
         "heading_deg": u16(p, 29) / 10, "dop": u16(p, 31) / 10,
         "dop_type": "PDOP" if p[33] == 0 else "HDOP", "no_vis_sat": p[34], "no_tracked": p[35],
         "channels": channels(p, 36, count), "rcvr_status": p[36 + 4 * count]}
    if calendar(p, 0) and p[6] < 60 and u32(p, 7) < 1000000000:
        e["time"] = iso(p, 0, p[6], u32(p, 7) // 1000000)
    return e


def ranges(p, count):
    out = []
    for k in range(count):
        at = 7 + 18 * k
        out.append({"svid": p[at], "range_mode": p[at + 1],
                    "transmit_time_s": u24(p, at + 2) + u32(p, at + 5) * 1e-9,
                    "icp_cycles": s32(p, at + 9) / 65536, "raw_code_phase": u24(p, at + 13),
                    "code_disc": s16(p, at + 16)})
    return {"local_time_s": u24(p, 0) + u32(p, 3) * 1e-9, "channels": out}


def extended(p, count):
    e = {}
    for i, key in enumerate(["gdop", "pdop", "hdop", "vdop", "tdop"]):
        e[key] = u16(p, 2 * i) / 10
    e["magvar_deg"] = s16(p, 10) / 10
    e["v_north_m_s"], e["v_east_m_s"], e["v_up_m_s"] = (s16(p, 12) / 10, s16(p, 14) / 10,
                                                       s16(p, 16) / 10)
    e["aodd_s"] = u16(p, 18) / 10
    e["ecef_x_m"], e["ecef_y_m"], e["ecef_z_m"] = s32(p, 20) / 100, s32(p, 24) / 100, s32(p, 28) / 100
    e["ure"] = list(p[32:32 + count])
    at = 32 + count
    e["a_inv"] = [s16(p, at + 2 * i) / 10 for i in range(10)]
    e["clock_bias_m"] = s16(p, at + 20) / 10
    e["offset_m_s"] = u16(p, at + 22) / 10
    return e


def visible(p):
    count = p[0]
    if count > 12:
        return None
    return {"satellites": [{"svid": p[1 + 7 * k], "doppler_hz": s16(p, 2 + 7 * k),
                            "elevation_deg": s8(p, 4 + 7 * k), "azimuth_deg": u16(p, 5 + 7 * k),
                            "health": p[7 + 7 * k]} for k in range(count)]}


def almanac(p, at):
    mask = u32(p, at + 4)
    return {"valid": p[at], "wna": p[at + 1], "toa_s": p[at + 2] * 4096, "sat_count": p[at + 3],
            "svids": [s for s in range(1, 33) if mask >> (s - 1) & 1]}


def logic_common(p):
    e = {"application_code": p[0], "select_logic_code": p[1],
         "velocity_m_s": [s16(p, 2), s16(p, 4), s16(p, 6)], "osc_estimate_hz": s16(p, 8),
         "osc_recalc_code": p[10], "ph1_search_code": p[11]}
    return e


def name_block(p, at, number_key, name_key):
    return {number_key: u16(p, at), name_key: name(p, at + 2)}


def navigation(p, full):
    if full:
        return {"cmg_deg": u16(p, 0) / 100, "dmg_m": s32(p, 2) / 100, "smg_m_s": s32(p, 6) / 100,
                "atd_m": s32(p, 10) / 100, "xte_m": s32(p, 14) / 100, "dtk_deg": u16(p, 18) / 100,
                "rng_m": u32(p, 20) / 100, "brg_deg": u16(p, 24) / 100, "cog_deg": u16(p, 26) / 100,
                "sog_m_s": s32(p, 28) / 100, "steer_deg": s16(p, 32) / 100,
                "wcv_m_s": s32(p, 34) / 100, "pca_m": s32(p, 38) / 100}
    return {"dmg_m": s32(p, 0) / 100, "smg_m_s": s32(p, 4) / 100, "xte_m": s32(p, 8) / 100,
            "rng_m": u32(p, 12) / 100, "brg_deg": u16(p, 16) / 100, "cog_deg": u16(p, 18) / 100,
            "sog_m_s": s32(p, 20) / 100, "steer_deg": s16(p, 24) / 100}


def ports(p, key, step, texts=None, second=None):
    out = []
    for port in range(4):
        e = {"port": "ABCD"[port], key + "_code": p[step * port]}
        if texts and p[step * port] < len(texts):
            e[key] = texts[p[step * port]]
        if second:
            e[second] = p[step * port + 1]
        out.append(e)
    return {"ports": out}


def quality(q):
    return {"position_quality": q, "differential": bool(q & 0x80),
            "diff_age_over_max": bool(q & 0x40), "diff_age_code": (q >> 4) & 3,
            "dop_class": q & 0x0F}


# What each message's object holds, from its payload `p` (and, for the link unit's
# positions, the coordinate system in force): keys with values computed here.
def expected(ident, p, system, channel_count):
    e = {}
    if ident in ("Ba", "Ea"):
        return position(p, 6 if ident == "Ba" else 8)
    if ident in ("Bg", "Eg"):
        return ranges(p, 6 if ident == "Bg" else 8)
    if ident in ("Bk", "Ek"):
        return extended(p, 6 if ident == "Bk" else 8)
    if ident == "Bb":
        return visible(p) or {}
    simple = {
        "Aa": lambda: {"hour": p[0], "minutes": p[1], "seconds": float(p[2])},
        "Ac": lambda: {"month": p[0], "day": p[1], "year": u16(p, 2)},
        "Ad": lambda: {"lat_deg": deg(s32(p, 0))},
        "Ae": lambda: {"lon_deg": deg(s32(p, 0))},
        "Af": lambda: {"height_m": s32(p, 0) / 100},
        "Ag": lambda: {"mask_angle_deg": p[0]},
        "Ak": lambda: {"dop_hysteresis": u16(p, 0) / 10},
        "As": lambda: {"hold_lat_deg": deg(s32(p, 0)), "hold_lon_deg": deg(s32(p, 4)),
                       "hold_height_m": s32(p, 8) / 100, "hold_height_type": p[12]},
        "Au": lambda: {"altitude_hold_height_m": s32(p, 0) / 100,
                       "altitude_hold_height_type": p[4]},
        "Ax": lambda: {"epoch_offset": u16(p, 0)},
        "Ay": lambda: {"pps_offset_ns": u32(p, 0)},
        "Az": lambda: {"pps_delay_ns": u32(p, 0)},
        "AB": lambda: {"application_type": p[0]},
        "AD": lambda: {"fix_delay_threshold": p[0], "correction_delay_threshold": p[1]},
        "AE": lambda: {"output_alignment": p[0]},
        "AF": lambda: {"high_res_mask_deg": u16(p, 0) / 10},
        "AH": lambda: {"flight_phase": p[0]},
        "AI": lambda: {"raim_alarm_limit": u16(p, 0) / 10},
        "AJ": lambda: {"differential_timeout": p[0]},
        "Bd": lambda: {"ram": almanac(p, 0), "eeprom": almanac(p, 8)},
        "Be": lambda: {"rate": p[0]},
        "Bf": lambda: {"svid": p[0], **({"words": [u24(p, 1 + 3 * i) for i in range(24)]}
                                        if p[0] < 38 else {})},
        "Cb": lambda: {"subframe": p[0], "page": p[1], "words": [u24(p, 2 + 3 * i) for i in range(8)]},
        "Ca": lambda: {"result_word": u16(p, 0), "passed": u16(p, 0) == 0},
        "Cg": lambda: {"mode_code": p[0], **({"mode": ["idle", "position fix"][p[0]]}
                                             if p[0] < 2 else {})},
        "Ch": lambda: {"subframe": p[0], "page": p[1]},
        "Db": lambda: {"good_bit_rate_pct": p[0], "search_mode_code": p[1],
                       "search_mode": "automatic" if p[1] == 0 else "fixed", "blanking_count": p[2],
                       "signal_strength_db_uv_m": s16(p, 3), "snr_db": s8(p, 5),
                       "beacon_frequency_khz": u16(p, 6) / 10, "bit_rate_bps": p[8],
                       "lock_status_code": p[9], "lock_status": ["search", "acquire", "lock"][min(p[9], 2)],
                       "last_rtcm_type": p[10]},
        "Dd": lambda: {"answer_param1": u16(p, 0), "answer_param2": p[2],
                       "answer_command": chr(p[3]) if p[3] else ""},
        "Pc": lambda: {"mail_destination": u16(p, 0), "user_message_mode": p[2],
                       "user_message_text": bytes(p[3:43]).split(b"\0")[0].split(b"\r")[0].decode("latin-1").rstrip(" ")},
        "Pd": lambda: {"mail_destination": u16(p, 0), "transmit_channel_mode_code": p[2],
                       "receive_transmit_code": p[3], **({"transmit_channel_mode": ["disabled", "enabled"][p[2]]}
                                                         if p[2] < 2 else {}),
                       **({"receive_transmit": ["1/1", "1/2", "2/1", "2/2"][p[3]]} if p[3] < 4 else {})},
        "Pe": lambda: {"mail_destination": u16(p, 0),
                       "mail_text": bytes(p[2:42]).split(b"\0")[0].split(b"\r")[0].decode("latin-1").rstrip(" ")},
        "Ra": lambda: {"unit_id": u16(p, 0)},
        "Rb": lambda: {"diff_correction_code": p[0],
                       "diff_correction": "enabled" if p[0] else "disabled"},
        "Rc": lambda: {"link_alarm_mode_code": p[0], "link_alarm_time_s": p[1]},
        "Rd": lambda: {"ports": [{"port": "ABCD"[k], "diff_format_code": p[3 * k],
                                  "dip_id": u16(p, 3 * k + 1)} for k in range(4)]},
        "Rf": lambda: {"sw_version_major": p[0], "sw_version_minor": p[1]},
        "Rg": lambda: {"control_port": "B" if p[0] else "A", "control_port_code": p[0]},
        "Rh": lambda: {"ports": [{"port": "ABCD"[k], "port_config": p[k],
                                  "data_bits": 8 if p[k] & 8 else 7, "stop_bits": 2 if p[k] & 4 else 1,
                                  "parity_code": p[k] & 3,
                                  **({"baud": [300, 1200, 2400, 4800, 9600, 19200][p[k] >> 4 & 7]}
                                     if (p[k] >> 4 & 7) < 6 else {})} for k in range(4)]},
        "Ri": lambda: {"radio_delay_ms": u16(p, 0)},
        "Rj": lambda: {"transmit_channel_mode_code": p[0], "receive_transmit_code": p[1]},
        "Rk": lambda: {"coordinate_system_code": p[0]},
        "Rl": lambda: {"ref_lat_deg": deg(s32(p, 0)), "ref_lon_deg": deg(s32(p, 4)),
                       "ref_height_m": s32(p, 8) / 100},
        "Rm": lambda: {"event_input_code": p[0]},
        "Rq": lambda: ports(p, "output_format", 2, None, "output_rate"),
        "Rr": lambda: {"nmea_formats_code": p[0],
                       "nmea_formats": [s for i, s in enumerate(["GGA", "GLL", "RMC", "GSA"])
                                        if p[0] & (0x80 >> i)]},
        "Rs": lambda: ports(p, "diff_format", 2, ["none", "RTCM-104", "Dravolex", "ASCII"], "sdop_rate"),
        "Rt": lambda: ports(p, "srop_format", 2, None, "srop_rate"),
        "Ru": lambda: ports(p, "seop_format", 1, ["polled", "continuous"]),
        "Rv": lambda: ports(p, "saop_format", 1, ["polled", "continuous"]),
        "RA": lambda: {"result_word": u16(p, 0), "board_byte": p[2]},
        "RC": lambda: {"height_reference_code": p[0]},
        "RD": lambda: {"utm_zone": p[0]},
        "RE": lambda: {"state_plane_zone_code": p[0]},
        "RF": lambda: {"antenna_height_m": p[0]},
        "RG": lambda: {"magnetic_variance_deg": s8(p, 0)},
        "RH": lambda: {"call_sign": bytes(p[0:8]).split(b"\0")[0].decode("latin-1").rstrip(" ")},
        "RI": lambda: {"call_sign_transmittal_code": p[0]},
        "Ta": lambda: {"frequency_offset": u16(p, 0), "warp_word": p[2], "step_size": u16(p, 3)},
        "Tb": lambda: {"offset_channel": p[0], "offset_svid": p[1], "offset_value": u16(p, 2)},
        "Tc": lambda: {**logic_common(p), "channels": [
            {"svid": p[12 + 7 * k], "state_code": p[13 + 7 * k], "mode_code": p[14 + 7 * k],
             "offset": s16(p, 15 + 7 * k), "doppler_estimate": s16(p, 17 + 7 * k)} for k in range(6)]},
        "Td": lambda: {**logic_common(p), "channels": [
            {"channel": p[12 + 18 * k], "svid": p[13 + 18 * k], "state_code": p[14 + 18 * k],
             "mode_code": p[15 + 18 * k], "pattern_code": p[16 + 18 * k], "step": p[17 + 18 * k],
             "offset": s16(p, 18 + 18 * k), "doppler_estimate": s16(p, 20 + 18 * k),
             "code_range": s32(p, 22 + 18 * k), "code_position_estimate": s32(p, 26 + 18 * k)}
            for k in range(2)]},
        "Wa": lambda: {**name_block(p, 1, "wp_number", "wp_name"), "wp_lat_deg": deg(s32(p, 21)),
                       "wp_lon_deg": deg(s32(p, 25)), "wp_height_m": s32(p, 29) / 100,
                       "wp_height_type_code": 1 if p[33] else 0, "wp_datum": p[34],
                       "wp_range_m": u32(p, 35) / 100, "wp_bearing_deg": u16(p, 39) / 100,
                       "wp_status": p[41]},
        "Wc": lambda: {**name_block(p, 0, "wp_number", "wp_name"),
                       **name_block(p, 14, "end_number", "end_name")},
        "Wd": lambda: name_block(p, 0, "wp_number", "wp_name"),
        "Wf": lambda: {**name_block(p, 0, "wp_number", "wp_name"),
                       **name_block(p, 14, "route_number", "route_name")},
        "Wg": lambda: {**name_block(p, 0, "wp_number", "wp_name"), "order_code": 1 if p[14] else 0,
                       **name_block(p, 15, "reference_number", "reference_name"),
                       **name_block(p, 29, "route_number", "route_name")},
        "Wi": lambda: {**name_block(p, 0, "route_number", "route_name"),
                       "points": [name_block(p, 20 + 14 * k, "number", "name") for k in range(25)]},
        "Wk": lambda: name_block(p, 0, "route_number", "route_name"),
        "Wx": lambda: {"wp_capacity": u16(p, 0), "wp_used": u16(p, 2), "route_capacity": u16(p, 4),
                       "route_used": u16(p, 6), "organization_code": 1 if p[8] else 0,
                       "next_wp": u16(p, 9), "next_route": u16(p, 11), "nvm_state_code": 1 if p[13] else 0},
        "Wy": lambda: {**navigation(p, True), **({"ttg_s": s32(p, 42)} if s32(p, 42) != -1 else {})},
        "Wz": lambda: navigation(p, False),
    }
    switches = {"An": "almanac_update", "Aq": "ionospheric_correction", "At": "position_hold",
                "Av": "altitude_hold", "Aw": "utc_correction", "AA": "ephemeris_hold",
                "AG": "raim_isolation"}
    if ident in switches:
        return {switches[ident]: p[0]} if p[0] in (0, 1) else None
    wire_dop = {0: "GDOP", 1: "PDOP", 2: "HDOP", 3: "VDOP", 4: "TDOP"}

    def combos(at, places):
        return [{"svids": list(p[at + (2 + places) * k + 2:at + (2 + places) * (k + 1)]),
                 "dop": u16(p, at + (2 + places) * k) / 10} for k in range(9)]

    def dop_table(places):
        e = {"valid_count": p[1], "selection": p[2], "combinations": combos(3, places)}
        if p[0] in wire_dop:
            e["dop_type"] = wire_dop[p[0]]
        return e

    def selection(places):
        e = {}
        if p[6] <= 12:
            e["satellites"] = visible(p[6:])["satellites"]
        if p[91] in wire_dop:
            e["dop_type"] = wire_dop[p[91]]
        if places == channel_count:
            e["combinations"] = combos(92, places)
        if 1 <= p[0] <= 12 and 1 <= p[1] <= 31 and p[4] < 24 and p[5] < 60:
            e["time"] = "%04d-%02d-%02dT%02d:%02dZ" % (u16(p, 2), p[0], p[1], p[4], p[5])
        return e

    def trigger(mode_at, time_modes, position_modes, milliseconds, prefix):
        mode, at = p[mode_at], mode_at + 1
        e = {}
        if mode in position_modes:
            e = {prefix + "lat_deg": deg(s32(p, at)), prefix + "lon_deg": deg(s32(p, at + 4)),
                 prefix + "radius_m": u16(p, at + 8)}
        elif mode in time_modes and calendar(p, at) and p[at + 6] < 60:
            e = {"time": iso(p, at, p[at + 6], u16(p, at + 7) if milliseconds else 0)}
        return e

    def gmt_hours():
        v = p[1] if p[0] == 0 else -p[1]
        return (v + 128) % 256 - 128

    simple.update({
        "Ab": lambda: {"gmt_hours": gmt_hours(), "gmt_minutes": p[2]},
        "Aj": lambda: {"dop_type": wire_dop[p[0]]} if p[0] in wire_dop else None,
        "Al": lambda: {"dop_threshold": u16(p, 0) / 10, "dop_threshold_kind": 0},
        "AC": lambda: {"dop_threshold": u16(p, 0) / 10, "dop_threshold_kind": 1},
        "Ah": lambda: {"select_mode": p[0]},
        "Am": lambda: {"ignored_svids": [s for s in range(1, 33) if u32(p, 1) >> (s - 1) & 1]}
        if p[0] == 0 else None,
        "Ap": lambda: None if p[0] > 51 else {"datum_number": p[0], "datum_sma_m": u24(p, 1) + u16(p, 4) * 0.001,
                       "datum_inv_flattening": u16(p, 6) + u32(p, 8) * 1e-9,
                       "datum_dx_m": s16(p, 12) / 10, "datum_dy_m": s16(p, 14) / 10,
                       "datum_dz_m": s16(p, 16) / 10},
        "Bc": lambda: dop_table(6),
        "Ec": lambda: dop_table(8),
        "Cd": lambda: selection(6),
        "Fd": lambda: selection(8),
        "Bj": lambda: {"leap_code": p[0]} if p[0] <= 3 else None,
        "Ce": lambda: {"time_reference_s": u24(p, 0) / 10, "entries": [
            {"svid": p[3 + 7 * k], "prc_m": s24(p, 4 + 7 * k) / 100, "prrc_m_s": s16(p, 7 + 7 * k) / 1000,
             "iode": p[9 + 7 * k]} for k in range(6)]},
        "Cj": lambda: {"text": bytes(p).rstrip(b"\0 ").decode("latin-1")},
        "Ro": lambda: {"event_output_mode_code": p[0], **trigger(0, (1, 3), (2, 4), True, "eo_")},
        "Rp": lambda: {"control_output_number": p[0], "control_output_mode_code": p[1],
                       **trigger(1, (2, 3), (4, 5), False, "co_")},
    })
    simple["Re"] = simple["Ce"]
    simple["Cc"] = simple["Bf"]
    simple["Fa"] = simple["Ca"]
    simple["Wh"] = simple["Wf"]
    if ident in simple:
        return simple[ident]()  # None: this payload's values depend on earlier messages
    if ident in ("Bh", "Bi", "Bl", "Bz", "Cf", "Ck", "Rz", "RB", "Wb", "We", "Wj", "Wl"):
        return {"payload": bytes(p).hex()}
    if ident in UNIT_POSITIONS:
        at = UNIT_POSITIONS[ident]
        e = unit_coordinates(system, p, at)
        if ident == "Rw":
            e.update({"height_msl_m": s32(p, 23) / 100, "velocity_m_s": u16(p, 27) / 100,
                      "heading_deg": u16(p, 29) / 10, "dop": u16(p, 31) / 10,
                      "no_vis_sat": p[34], "no_tracked": p[35], "channels": [
                          {"svid": p[36 + 4 * k], "ch_mode": p[37 + 4 * k], "sig_str": p[38 + 4 * k],
                           "ch_stat": p[39 + 4 * k]} for k in range(6)],
                      "status": p[60], "status_word": u16(p, 61)})
            if calendar(p, 0) and p[6] < 60 and u32(p, 7) < 1000000000:
                e["time"] = iso(p, 0, p[6], u32(p, 7) // 1000000)
        elif ident == "Rn":
            e["event_zone_code"] = p[21]
            if calendar(p, 0) and p[6] < 60 and u16(p, 7) < 1000:
                e["time"] = iso(p, 0, p[6], u16(p, 7))
        elif ident in ("Rx", "Pa"):
            e.update({"zone_code": p[at + 12], "status": p[at + 13], **quality(p[at + 14])})
        else:
            e.update({"zone_code": p[at + 12], "velocity_m_s": u16(p, at + 13) / 100,
                      "heading_deg": u16(p, at + 15) / 10, "svids": list(p[at + 17:at + 23]),
                      "status": p[at + 23], **quality(p[at + 24]), "control_event": p[at + 25]})
        if ident in ("Pa", "Pb"):
            e["destination_id"] = u16(p, 0)
        return e
    return None  # the values of this message depend on others' settings


def differences(want, got, path=""):
    out = []
    if isinstance(want, dict):
        if not isinstance(got, dict):
            return [path + ": not an object"]
        for k, v in want.items():
            if k not in got:
                out.append(path + "." + k + ": missing")
            else:
                out += differences(v, got[k], path + "." + k)
    elif isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            return [path + ": %r != %r" % (got, want)]
        for i, (a, b) in enumerate(zip(want, got)):
            out += differences(a, b, "%s[%d]" % (path, i))
    elif not close(got, want) or type(got) is bool and type(want) is not bool:
        out.append("%s: %r != %r" % (path, got, want))
    return out


def main():
    with open(os.path.join(SOURCE, "schema", "messages.schema.json")) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
    rnd = random.Random(20261231)
    frames = capture(rnd)
    failures = []
    checked = set()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "every.bin")
        with open(path, "wb") as f:
            for ident, p in frames:
                f.write(frame(ident, p))
        for channel_count in ("6", "8"):
            out = subprocess.run([RXLOG, "--quiet", "--channels", channel_count, "--json", "-", path],
                                 check=True, capture_output=True).stdout.decode("utf-8")
            lines = out.split("\n")[:-1]
            if len(lines) != len(frames):
                failures.append("%d objects for %d frames" % (len(lines), len(frames)))
                break
            system = 0
            for (ident, p), line in zip(frames, lines):
                o = json.loads(line)
                for error in validator.iter_errors(o):
                    failures.append("%s %s: %s (at %s)" % (ident, bytes(p).hex()[:40], error.message[:200],
                                                           "/".join(map(str, error.absolute_path))))
                if o.get("id") != ident:
                    failures.append("%s: id %r" % (ident, o.get("id")))
                want = expected(ident, p, system, int(channel_count))
                if want is not None:
                    checked.add(ident)
                    failures += ["%s %s%s" % (ident, bytes(p).hex()[:24], d) for d in differences(want, o)]
                if ident == "Rk":
                    system = p[0]
        # The six-channel program's objects: the eight-channel messages are bad data there.
        out = subprocess.run([RXLOG, "--quiet", "--edition", "rxconsole6", "--json", "-", path],
                             check=True, capture_output=True).stdout.decode("utf-8")
        six_channel = out.split("\n")[:-1]
        if not six_channel:
            failures.append("no objects from --edition rxconsole6")
        for line in six_channel:
            o = json.loads(line)
            for error in validator.iter_errors(o):
                failures.append("rxconsole6 %s: %s" % (o.get("id"), error.message[:200]))
    for f in failures[:60]:
        print(f, file=sys.stderr)
    unchecked = sorted(set(LENGTH) - checked)
    print("%d frames of %d messages, twice; values checked for %d messages (not: %s)" %
          (len(frames), len(LENGTH), len(checked), " ".join(unchecked)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
