#!/usr/bin/env python3
"""Writes messages.schema.json, the JSON Schema of the objects that `rxlog --json` writes
and the console publishes: one definition per identifier of src/link/messages.def, from
the JSON description of that row's decoder below.

  schema/make_schema.py            rewrites schema/messages.schema.json
  schema/make_schema.py --check    fails when the file is not what this script writes

The fields, their order of appearance and their conditions mirror
src/export/message_json.cpp; the tests validate every object of a capture holding every
message against the file (unknown fields are refused), so the two cannot drift apart.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUTPUT = os.path.join(HERE, "messages.schema.json")


# Ranges of the wire's integer fields.
def bounds(bits, signed):
    if signed:
        return -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    return 0, (1 << bits) - 1


def integer(description, bits=8, signed=False, low=None, high=None):
    lo, hi = bounds(bits, signed)
    return {
        "type": "integer",
        "description": description,
        "minimum": lo if low is None else low,
        "maximum": hi if high is None else high,
    }


def scaled(description, bits, signed, scale):
    """A count of the wire times its scale (0.01 for centimetres read as metres)."""
    lo, hi = bounds(bits, signed)
    places = {1: 0, 0.1: 1, 0.01: 2, 0.001: 3}[scale]
    return {
        "type": "number",
        "description": description,
        "minimum": round(lo * scale, places),
        "maximum": round(hi * scale, places),
    }


def number(description, low=None, high=None):
    s = {"type": "number", "description": description}
    if low is not None:
        s["minimum"] = low
    if high is not None:
        s["maximum"] = high
    return s


def text(description, max_length=None):
    s = {"type": "string", "description": description}
    if max_length is not None:
        s["maxLength"] = max_length
    return s


def boolean(description):
    return {"type": "boolean", "description": description}


def array(items, count=None, low=None, high=None, description=None):
    s = {"type": "array", "items": items}
    if description:
        s = {"type": "array", "description": description, "items": items}
    if count is not None:
        s["minItems"] = count
        s["maxItems"] = count
    if low is not None:
        s["minItems"] = low
    if high is not None:
        s["maxItems"] = high
    return s


def ref(name):
    return {"$ref": "#/$defs/" + name}


class Obj:
    """An object's fields in the order the encoder writes them, with the required ones."""

    def __init__(self):
        self.properties = {}
        self.required = []
        self.extra = []  # schemas every object must also satisfy (allOf)

    def add(self, key, schema, required=True):
        self.properties[key] = schema
        if required:
            self.required.append(key)
        return self

    def enum(self, key, texts, description, bits=8, code_high=None):
        """Text and number: the text only for a number that has one."""
        self.add(key, {"type": "string", "description": description + " (the text of "
                       + key + "_code, absent for a number without one)", "enum": texts},
                 required=False)
        self.add(key + "_code", integer(description + ": " + ", ".join(
            "%d %s" % (i, t) for i, t in enumerate(texts)), bits, high=code_high))
        return self

    def switch(self, key, description):
        self.add(key, {"type": "string", "description": description + " (any number but 0 is enabled)",
                       "enum": ["disabled", "enabled"]})
        self.add(key + "_code", integer(description + ": 0 disabled, otherwise enabled"))
        return self

    def also(self, schema):
        self.extra.append(schema)
        return self

    def schema(self, description=None):
        s = {"type": "object"}
        if description:
            s["description"] = description
        s["properties"] = self.properties
        s["required"] = self.required
        if self.extra:
            s["allOf"] = self.extra
        s["unevaluatedProperties"] = False
        return s


# Pieces several messages share.
# Calendar fields in their ranges (the seconds below 60), whether or not the validator
# checks "format".
DATE = r"[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3]):[0-5][0-9]"
ISO_TIME = "^" + DATE + r":[0-5][0-9]\.[0-9]{3}Z$"
MINUTE_TIME = "^" + DATE + "Z$"


def time_field(description="the message's date and time, UTC, to the millisecond; absent "
               "when the date is not a calendar date"):
    return {"type": "string", "format": "date-time", "pattern": ISO_TIME, "description": description}


def minute_time(description):
    return {"type": "string", "pattern": MINUTE_TIME,
            "description": description + ", UTC, to the minute; absent when the date is not a "
            "calendar date"}


MAS_DEG = 1 / 3600000
LAT_WIRE = number("latitude, degrees north (signed milliarcseconds on the wire)",
                  round(-(1 << 31) * MAS_DEG, 6), round(((1 << 31) - 1) * MAS_DEG, 6))
LON_WIRE = number("longitude, degrees east (signed milliarcseconds on the wire)",
                  round(-(1 << 31) * MAS_DEG, 6), round(((1 << 31) - 1) * MAS_DEG, 6))
SVID = integer("satellite identifier (0: none)")
DOP_NAMES = ["GDOP", "HDOP", "PDOP", "TDOP", "VDOP"]

DEFS = {}

DEFS["channel"] = Obj().add("svid", SVID).add(
    "ch_mode", integer("channel mode code", 16)).add(
    "sig_str", integer("signal strength, the wire's count", 16)).add(
    "ch_stat", integer("channel status bits (bit 7 marked x, bit 4 marked u on the position page)")
).schema("one tracking channel")

DEFS["satellite"] = Obj().add("svid", SVID).add(
    "doppler_hz", integer("Doppler, Hz", 16, True)).add(
    "elevation_deg", integer("elevation, degrees", 8, True)).add(
    "azimuth_deg", integer("azimuth, degrees", 16)).add(
    "health", integer("0 healthy, 2 unhealthy, other removed")).schema("one visible satellite")

DEFS["dop_code"] = {
    "description": "the DOP kind by name, or its number when it has none",
    "oneOf": [{"required": ["dop_type"]}, {"required": ["dop_code"]}],
}


def dop_code_fields(o):
    o.add("dop_type", {"type": "string", "enum": DOP_NAMES, "description": "DOP kind"}, False)
    o.add("dop_code", integer("DOP kind without a name (0..4 are GDOP, HDOP, PDOP, TDOP, VDOP)", 16),
          False)
    o.also(ref("dop_code"))


def combinations(places):
    return array(Obj().add("svids", array(SVID, places)).add(
        "dop", scaled("DOP of the combination (tenths on the wire)", 16, False, 0.1)).schema(),
        9, description="the nine satellite combinations and their DOP")


COORDINATE_SYSTEMS = ["geodetic", "local meters", "local feet", "UTM", "SPCS27(NAD27)", "ECEF",
                      "SPCS83(NAD83)"]


def hundredths(description):
    return scaled(description, 32, True, 0.01)


# The link unit's coordinates: one group of names per kind of system. The counts are
# hundredths of metres, or of feet in the local-feet and state-plane systems.
DEFS["unit_coordinates"] = {
    "description": "a link-unit position in the unit's coordinate system",
    "oneOf": [
        {"description": "geodetic, latitude and longitude within their ranges",
         "properties": {"coordinate_system_code": {"const": 0},
                        "lat_deg": number("latitude, degrees north", -90, 90),
                        "lon_deg": number("longitude, degrees east", -180, 180),
                        "height_m": hundredths("height, metres (hundredths on the wire)")},
         "required": ["lat_deg", "lon_deg", "height_m"]},
        {"description": "local meters or UTM",
         "properties": {"coordinate_system_code": {"enum": [1, 3]},
                        "northing_m": hundredths("northing, metres (hundredths on the wire)"),
                        "easting_m": hundredths("easting, metres (hundredths on the wire)"),
                        "height_m": hundredths("height, metres (hundredths on the wire)")},
         "required": ["northing_m", "easting_m", "height_m"]},
        {"description": "local feet and the state-plane systems",
         "properties": {"coordinate_system_code": {"enum": [2, 4, 6]},
                        "northing_ft": hundredths("northing, feet (hundredths on the wire)"),
                        "easting_ft": hundredths("easting, feet (hundredths on the wire)"),
                        "height_ft": hundredths("height, feet (hundredths on the wire)")},
         "required": ["northing_ft", "easting_ft", "height_ft"]},
        {"description": "ECEF",
         "properties": {"coordinate_system_code": {"const": 5},
                        "x_m": hundredths("X, metres (hundredths on the wire)"),
                        "y_m": hundredths("Y, metres (hundredths on the wire)"),
                        "z_m": hundredths("Z, metres (hundredths on the wire)")},
         "required": ["x_m", "y_m", "z_m"]},
        {"description": "geodetic counts outside the latitude and longitude ranges, or a "
                        "system the unit has not named: the counts as they came",
         "properties": {"coordinate_system_code": {"not": {"enum": [1, 2, 3, 4, 5, 6]}},
                        "coord_1": integer("first coordinate, the wire's count", 32, True),
                        "coord_2": integer("second coordinate, the wire's count", 32, True),
                        "coord_3": integer("third coordinate, the wire's count", 32, True)},
         "required": ["coord_1", "coord_2", "coord_3"]},
    ],
}


def unit_coordinates(o):
    o.enum("coordinate_system", COORDINATE_SYSTEMS, "the link unit's coordinate system")
    o.also(ref("unit_coordinates"))


def position(channels):
    o = Obj()
    o.add("time", time_field(), False)
    o.add("lat_deg", LAT_WIRE).add("lon_deg", LON_WIRE)
    o.add("height_m", hundredths("height above the ellipsoid, metres (centimetres on the wire)"))
    o.add("height_msl_m", hundredths("height above mean sea level, metres (centimetres on the wire)"))
    o.add("north_m", number("metres north of the reference point"))
    o.add("east_m", number("metres east of the reference point"))
    o.add("vertical_m", number("metres above the reference point"))
    o.add("velocity_m_s", scaled("speed, m/s (0.01 m/s on the wire)", 16, False, 0.01))
    o.add("heading_deg", scaled("heading, degrees true (0.1 degree on the wire)", 16, False, 0.1))
    o.add("dop", scaled("DOP (tenths on the wire)", 16, False, 0.1))
    o.add("dop_type", {"type": "string", "enum": ["PDOP", "HDOP"], "description": "the DOP's kind"})
    o.add("no_vis_sat", integer("satellites visible"))
    o.add("no_tracked", integer("satellites tracked"))
    o.add("rcvr_status", integer("receiver status bits: 0x80 propagated, 0x40 poor geometry, "
                                 "0x20 3-D fix, 0x10 2-D fix, 0x04 differential, 0x02 "
                                 "insufficient satellites, 0x01 bad almanac"))
    o.add("channels", array(ref("channel"), channels))
    return o


def ranges(channels):
    o = Obj()
    o.add("local_time_s", number("receiver local time, GPS seconds (whole seconds in 24 bits and "
                                 "nanoseconds in 32)", 0, 16777215 + 4.294967295))
    o.add("channels", array(Obj().add("svid", SVID).add(
        "range_mode", integer("range mode code")).add(
        "transmit_time_s", number("transmit time, GPS seconds", 0)).add(
        "icp_cycles", number("integrated carrier phase, cycles (1/65536 cycle on the wire)",
                             -32768, 32768)).add(
        "raw_code_phase", integer("raw code phase, the wire's 24-bit count", 24)).add(
        "code_disc", integer("code discriminator, the wire's count", 16, True)).schema(),
        channels))
    return o


def extended(channels):
    o = Obj()
    for key in ["gdop", "pdop", "hdop", "vdop", "tdop"]:
        o.add(key, scaled(key.upper() + " (tenths on the wire)", 16, False, 0.1))
    o.add("magvar_deg", scaled("magnetic variation, degrees (0.1 degree on the wire)", 16, True, 0.1))
    for key, what in [("v_north_m_s", "north"), ("v_east_m_s", "east"), ("v_up_m_s", "up")]:
        o.add(key, scaled("velocity " + what + ", m/s (0.1 m/s on the wire)", 16, True, 0.1))
    o.add("aodd_s", scaled("age of differential data, s (0.1 s on the wire)", 16, False, 0.1))
    for axis in "xyz":
        o.add("ecef_%s_m" % axis, hundredths("ECEF %s, metres (centimetres on the wire)" % axis.upper()))
    o.add("ure", array(integer("user range error index (63: no value)"), channels,
                       description="user range error index of each channel"))
    o.add("a_inv", array(scaled("element (tenths on the wire)", 16, True, 0.1), 10,
                         description="a11 a12 a13 a14 a22 a23 a24 a33 a34 a44"))
    o.add("clock_bias_m", scaled("clock bias, metres (0.1 m on the wire)", 16, True, 0.1))
    o.add("offset_m_s", scaled("clock drift, m/s (0.1 m/s on the wire)", 16, False, 0.1))
    return o


def dop_table(places):
    o = Obj()
    dop_code_fields(o)
    o.add("valid_count", integer("combinations that are valid"))
    o.add("selection", integer("4 best of 4, otherwise N of N in view"))
    o.add("combinations", combinations(places))
    return o


def selection(places):
    o = Obj()
    o.add("time", minute_time("the planning time"), False)
    o.add("satellites", array(ref("satellite"), low=0, high=12))
    dop_code_fields(o)
    o.add("combinations", combinations(places))
    return o


def single(key, schema):
    return Obj().add(key, schema)


def datum():
    return (Obj().add("datum_number", integer("datum number (50 and 51 the operator's own)"))
            .add("datum_sma_m", number("semi-major axis, metres", 0, 16777216 + 65.535))
            .add("datum_inv_flattening", number("inverse flattening", 0, 65536 + 4.294967295))
            .add("datum_dx_m", scaled("dx, metres (0.1 m on the wire)", 16, True, 0.1))
            .add("datum_dy_m", scaled("dy, metres (0.1 m on the wire)", 16, True, 0.1))
            .add("datum_dz_m", scaled("dz, metres (0.1 m on the wire)", 16, True, 0.1)))


def dop_threshold():
    return (Obj().add("dop_threshold", scaled("DOP threshold (tenths on the wire)", 16, False, 0.1))
            .add("dop_threshold_kind", integer("0 3-D to 2-D, 1 2-D to 0-D", 16)))


def almanac_summary(which):
    return Obj().add("valid", integer("non-zero: an almanac is present")).add(
        "wna", integer("almanac week number modulo 256")).add(
        "toa_s", integer("time of almanac, s (4096 s on the wire)", low=0, high=255 * 4096)).add(
        "sat_count", integer("satellites in the almanac")).add(
        "svids", array(integer("SVID", low=1, high=32), low=0, high=32,
                       description="the SVIDs in the almanac")).schema("the " + which + " almanac")


def words(count):
    return array(integer("24-bit data word", 24), count, description="the data words, first first")


def self_test():
    return Obj().add("result_word", integer("a set bit is a failed check", 16)).add(
        "passed", boolean("no check failed"))


LOGIC_STATES = ["null", "search", "reacquire", "track"]
LOGIC_MODES = ["S1", "S2", "S3", "R1", "R2", "R3"]


def logic_common():
    o = Obj()
    o.enum("application", ["air", "handheld", "land", "marine", "static"], "application type")
    o.enum("select_logic", ["automatic", "manual", "highest elevation"], "satellite selection logic")
    o.add("velocity_m_s", array(integer("m/s", 16, True), 3, description="velocity components, m/s"))
    o.add("osc_estimate_hz", integer("oscillator estimate, Hz", 16, True))
    o.enum("osc_recalc", ["no", "yes"], "oscillator recalculation")
    o.enum("ph1_search", ["enabled", "disabled"], "phase 1 search")
    return o


def logic_1():
    o = logic_common()
    c = Obj().add("svid", SVID)
    c.enum("state", LOGIC_STATES, "tracking state").enum("mode", LOGIC_MODES, "search mode")
    c.add("offset", integer("offset", 16, True)).add("doppler_estimate", integer("Doppler estimate", 16, True))
    o.add("channels", array(c.schema(), 6))
    return o


def logic_2():
    o = logic_common()
    c = Obj().add("channel", integer("channel, 0-based")).add("svid", SVID)
    c.enum("state", LOGIC_STATES, "tracking state").enum("mode", LOGIC_MODES, "search mode")
    c.enum("pattern", ["off", "on"], "pattern")
    c.add("step", integer("step")).add("offset", integer("offset", 16, True))
    c.add("doppler_estimate", integer("Doppler estimate", 16, True))
    c.add("code_range", integer("code range", 32, True))
    c.add("code_position_estimate", integer("code position estimate", 32, True))
    o.add("channels", array(c.schema(), 2))
    return o


def name_block(o, number_key, name_key, what):
    o.add(number_key, integer(what + " number", 16))
    o.add(name_key, text(what + " name (12 characters on the wire, without the blanks that pad it)", 12))
    return o


def navigation(full):
    o = Obj()
    angle = lambda what: scaled(what + ", degrees (0.01 degree on the wire)", 16, False, 0.01)
    if full:
        o.add("cmg_deg", angle("course made good"))
    o.add("dmg_m", hundredths("distance made good, metres (0.01 m on the wire)"))
    o.add("smg_m_s", hundredths("speed made good, m/s (0.01 m/s on the wire)"))
    if full:
        o.add("atd_m", hundredths("along-track distance, metres (0.01 m on the wire)"))
    o.add("xte_m", hundredths("cross-track error, metres (0.01 m on the wire)"))
    if full:
        o.add("dtk_deg", angle("desired track"))
    o.add("rng_m", scaled("range to the waypoint, metres (0.01 m on the wire)", 32, False, 0.01))
    o.add("brg_deg", angle("bearing to the waypoint"))
    o.add("cog_deg", angle("course over ground"))
    o.add("sog_m_s", hundredths("speed over ground, m/s (0.01 m/s on the wire)"))
    o.add("steer_deg", scaled("steering, degrees (0.01 degree on the wire)", 16, True, 0.01))
    if full:
        o.add("wcv_m_s", hundredths("waypoint closure velocity, m/s (0.01 m/s on the wire)"))
        o.add("pca_m", hundredths("point of closest approach, metres (0.01 m on the wire)"))
        o.add("ttg_s", integer("time to go, s, signed (negative past the waypoint); absent when "
                               "the receiver has none (-1 on the wire)", 32, True), False)
    return o


def zone(o, key, description):
    """A zone: its name where it is a state-plane zone with one, and its number."""
    o.add(key, text("the state-plane zone's name (absent for a UTM zone, another system or "
                    "a zone without a name)"), False)
    o.add(key + "_code", integer(description))
    return o


def position_quality(o):
    o.add("position_quality", integer("bit 7 differential, bit 6 age at or above the maximum, "
                                      "bits 5..4 age class, bits 3..0 DOP class"))
    o.add("differential", boolean("differential fix (else autonomous)"))
    o.add("diff_age_over_max", boolean("age of the differential data at or above the maximum"))
    o.enum("diff_age", ["up to 10 s", "10 to 30 s", "30 to 60 s", "over 60 s"],
           "age class of the differential data", code_high=3)
    o.add("dop_class", integer("DOP class", low=0, high=15))


def unit_position(destination):
    o = Obj()
    if destination:
        o.add("destination_id", integer("destination identifier", 16))
    unit_coordinates(o)
    zone(o, "zone", "UTM or state-plane zone")
    o.add("status", integer("receiver status bits"))
    position_quality(o)
    return o


def unit_extended(destination):
    o = Obj()
    if destination:
        o.add("destination_id", integer("destination identifier", 16))
    unit_coordinates(o)
    zone(o, "zone", "UTM or state-plane zone")
    o.add("velocity_m_s", scaled("speed, m/s (0.01 m/s on the wire)", 16, False, 0.01))
    o.add("heading_deg", scaled("heading, degrees (0.1 degree on the wire)", 16, False, 0.1))
    o.add("svids", array(SVID, 6, description="the satellite of each channel"))
    o.add("status", integer("receiver status bits"))
    position_quality(o)
    o.add("control_event", integer("control/event byte"))
    return o


def ports(item):
    return Obj().add("ports", array(item.schema(), 4, description="ports A to D"))


def port():
    return Obj().add("port", {"type": "string", "enum": ["A", "B", "C", "D"], "description": "the port"})


DIFF_FORMATS = ["none", "RTCM-104", "Dravolex", "ASCII"]


def unit_solution():
    o = Obj()
    o.add("time", time_field(), False)
    unit_coordinates(o)
    o.add("height_msl_m", hundredths("height above mean sea level, metres (centimetres on the wire)"))
    o.add("velocity_m_s", scaled("speed, m/s (0.01 m/s on the wire)", 16, False, 0.01))
    o.add("heading_deg", scaled("heading, degrees (0.1 degree on the wire)", 16, False, 0.1))
    o.add("dop", scaled("DOP (tenths on the wire)", 16, False, 0.1))
    o.add("dop_type", {"type": "string", "enum": ["PDOP", "HDOP"], "description": "the DOP's kind"})
    o.add("no_vis_sat", integer("satellites visible"))
    o.add("no_tracked", integer("satellites tracked"))
    o.add("status", integer("receiver status bits"))
    o.add("status_word", integer("status word", 16))
    o.add("channels", array(ref("channel"), 6))
    return o


def event_report():
    o = Obj()
    o.add("time", time_field("the event's date and time, UTC, to the millisecond; absent when the "
                             "date is not a calendar date"), False)
    unit_coordinates(o)
    zone(o, "event_zone", "UTM or state-plane zone of the event position")
    return o


def event_output():
    o = Obj()
    o.enum("event_output_mode", ["disabled", "enabled by time, active high",
                                 "enabled by position, active high", "enabled by time, active low",
                                 "enabled by position, active low"], "event output mode")
    o.add("time", time_field("the trigger time (modes 1 and 3), UTC; absent when the date is not a "
                             "calendar date"), False)
    o.add("eo_lat_deg", LAT_WIRE, False).add("eo_lon_deg", LON_WIRE, False)
    o.add("eo_radius_m", integer("trigger radius, metres (modes 2 and 4)", 16), False)
    o.also({"if": {"properties": {"event_output_mode_code": {"enum": [2, 4]}}},
            "then": {"required": ["eo_lat_deg", "eo_lon_deg", "eo_radius_m"]},
            "else": {"not": {"anyOf": [{"required": ["eo_lat_deg"]}, {"required": ["eo_radius_m"]}]}}})
    return o


def control_output():
    o = Obj()
    o.add("control_output_number", integer("the control output"))
    o.enum("control_output_mode", ["low level", "high level", "low level at specified time",
                                   "high level at specified time",
                                   "low level within specified range of position",
                                   "high level within specified range of position"],
           "control output mode")
    o.add("time", time_field("the trigger time (modes 2 and 3), UTC, whole seconds; absent when "
                             "the date is not a calendar date"), False)
    o.add("co_lat_deg", LAT_WIRE, False).add("co_lon_deg", LON_WIRE, False)
    o.add("co_radius_m", integer("trigger radius, metres (modes 4 and 5)", 16), False)
    o.also({"if": {"properties": {"control_output_mode_code": {"enum": [4, 5]}}},
            "then": {"required": ["co_lat_deg", "co_lon_deg", "co_radius_m"]},
            "else": {"not": {"anyOf": [{"required": ["co_lat_deg"]}, {"required": ["co_radius_m"]}]}}})
    return o


def payload():
    return Obj().add("payload", {"type": "string", "pattern": "^([0-9a-f]{2})*$",
                                 "description": "the payload bytes in lower-case hex: a message "
                                 "whose layout the console does not know"})


# The JSON of each decoder column name of src/link/messages.def, as functions of the
# row (Be and Cb share a decoder but not their objects).
def by_decoder(name, row_id):
    u8 = lambda d: integer(d)
    u16 = lambda d: integer(d, 16)
    table = {
        "time_answer": lambda: Obj().add("hour", u8("hour")).add("minutes", u8("minutes")).add(
            "seconds", number("seconds", 0, 255)),
        "gmt_correction": lambda: Obj().add("gmt_hours", integer("hours, signed", 8, True)).add(
            "gmt_minutes", u8("minutes")),
        "date_answer": lambda: Obj().add("month", u8("month")).add("day", u8("day")).add("year", u16("year")),
        "latitude_answer": lambda: single("lat_deg", LAT_WIRE),
        "longitude_answer": lambda: single("lon_deg", LON_WIRE),
        "height_answer": lambda: single("height_m", hundredths(
            "height above the ellipsoid, metres (centimetres on the wire)")),
        "mask_angle": lambda: single("mask_angle_deg", u8("elevation mask, degrees")),
        "select_mode": lambda: single("select_mode", u16("0 automatic, 1 manual, other highest elevation")),
        "manual_select": lambda: single("manual_select", array(SVID, 8,
                                        description="the SVID asked for on channels 1 to 8")),
        "dop_type": lambda: (lambda o: (dop_code_fields(o), o)[1])(Obj()),
        "dop_hysteresis": lambda: single("dop_hysteresis", scaled("DOP hysteresis (tenths on the wire)",
                                                                  16, False, 0.1)),
        "dop_threshold_3d_to_2d": dop_threshold,
        "dop_threshold_2d_to_0d": dop_threshold,
        "ignore_list": lambda: single("ignored_svids", array(integer("SVID", low=1, high=32), low=0,
                                                             high=32, description="the SVIDs ignored")),
        "almanac_update": lambda: single("almanac_update", u16("0 no update, 1 update")),
        "datum": datum,
        "user_datum": datum,
        "ionospheric_correction": lambda: single("ionospheric_correction", u16("0 disabled, 1 enabled")),
        "fix_type": lambda: single("fix_type", u16("0 best 4, otherwise N in view")),
        "position_hold_position": lambda: Obj().add("hold_lat_deg", LAT_WIRE).add(
            "hold_lon_deg", LON_WIRE).add("hold_height_m", hundredths(
                "hold height, metres (centimetres on the wire)")).add(
            "hold_height_type", u8("0 GPS height, other MSL")),
        "position_hold": lambda: single("position_hold", u16("0 disabled, 1 enabled")),
        "altitude_hold_height": lambda: Obj().add("altitude_hold_height_m", hundredths(
            "altitude hold height, metres (centimetres on the wire)")).add(
            "altitude_hold_height_type", u8("0 GPS height, other MSL")),
        "altitude_hold": lambda: single("altitude_hold", u16("0 disabled, 1 enabled")),
        "utc_correction": lambda: single("utc_correction", u16("0 disabled, 1 enabled")),
        "epoch_offset": lambda: single("epoch_offset", u16("epoch offset, milliseconds")),
        "pps_offset": lambda: single("pps_offset_ns", integer("one PPS offset, ns", 32)),
        "pps_delay": lambda: single("pps_delay_ns", integer("one PPS delay, ns", 32)),
        "ephemeris_hold": lambda: single("ephemeris_hold", u16("0 disabled, 1 enabled")),
        "application_type": lambda: single("application_type", u8("0 air, 1 hand, 2 land, 3 marine, 4 static")),
        "delay_thresholds": lambda: Obj().add("fix_delay_threshold", u8("position fix delay threshold")).add(
            "correction_delay_threshold", u8("correction output delay threshold")),
        "output_alignment": lambda: single("output_alignment", u8("1 enabled, otherwise disabled")),
        "high_res_mask": lambda: single("high_res_mask_deg", scaled(
            "elevation mask, degrees (0.1 degree on the wire)", 16, False, 0.1)),
        "raim_isolation": lambda: single("raim_isolation", u16("0 disabled, 1 enabled")),
        "flight_phase": lambda: single("flight_phase", u16("0 en route, 1 terminal, other approach")),
        "raim_alarm_limit": lambda: single("raim_alarm_limit", scaled(
            "RAIM alarm limit (tenths on the wire)", 16, False, 0.1)),
        "differential_timeout": lambda: single("differential_timeout", u8("differential time-out")),
        "position_6": lambda: position(6),
        "position_8": lambda: position(8),
        "visible_satellites": lambda: single("satellites", array(ref("satellite"), low=0, high=12)),
        "dop_table_6": lambda: dop_table(6),
        "dop_table_8": lambda: dop_table(8),
        "almanac_status": lambda: Obj().add("ram", almanac_summary("RAM")).add(
            "eeprom", almanac_summary("EEPROM")),
        "subframe": (lambda: single("rate", u8("the output rate asked for"))) if row_id == "Be" else (
            lambda: Obj().add("subframe", u8("subframe number")).add("page", u8("page number")).add(
                "words", words(8))),
        "ephemeris": lambda: Obj().add("svid", u8("the SVID the message names")).add(
            "words", {**words(24), "description": "the ephemeris, 24 data words, first first; "
                      "absent for an SVID above 37"}, False),
        "range_data_6": lambda: ranges(6),
        "range_data_8": lambda: ranges(8),
        "leap_second": lambda: single("leap_code", u16("0 none, 1 add, 2 remove, 3 unknown")),
        "extended_solution_6": lambda: extended(6),
        "extended_solution_8": lambda: extended(8),
        "self_test": self_test,
        "selection_6": lambda: selection(6),
        "selection_8": lambda: selection(8),
        "corrections": lambda: Obj().add("time_reference_s", number(
            "time reference, GPS seconds (0.1 s on the wire)", 0, 1677721.5)).add(
            "second_part", u16("1: continues the previous message for channels 7 and 8")).add(
            "entries", array(Obj().add("svid", SVID).add("prc_m", scaled(
                "pseudorange correction, metres (0.01 m on the wire)", 24, True, 0.01)).add(
                "prrc_m_s", scaled("pseudorange rate correction, m/s (0.001 m/s on the wire)", 16, True,
                                   0.001)).add("iode", u8("issue of data, ephemeris")).schema(), 6)),
        "receiver_mode": lambda: Obj().enum("mode", ["idle", "position fix"], "operating mode"),
        "almanac_subframe_received": lambda: Obj().add("subframe", u8("subframe number")).add(
            "page", u8("page number")),
        "identification": lambda: single("text", text("the identification text, without trailing "
                                                      "blanks and NULs", 287)),
        "beacon_status": lambda: Obj().add("good_bit_rate_pct", u8("good bit rate, percent")).add(
            "search_mode", {"type": "string", "enum": ["automatic", "fixed"],
                            "description": "search mode (any number but 0 is fixed)"}).add(
            "search_mode_code", u8("0 automatic, otherwise fixed")).add(
            "blanking_count", u8("data blanking count")).add(
            "signal_strength_db_uv_m", integer("signal strength, dB uV/m", 16, True)).add(
            "snr_db", integer("signal to noise ratio, dB", 8, True)).add(
            "beacon_frequency_khz", scaled("frequency, kHz (0.1 kHz on the wire)", 16, False, 0.1)).add(
            "bit_rate_bps", u8("bit rate, bps")).add(
            "lock_status", {"type": "string", "enum": ["search", "acquire", "lock"],
                            "description": "lock status (2 and above are lock)"}).add(
            "lock_status_code", u8("0 search, 1 acquire, otherwise lock")).add(
            "last_rtcm_type", u8("type of the last RTCM message")),
        "beacon_answer": lambda: Obj().add("answer_command", text("the command letter answered", 1)).add(
            "answer_param1", u16("parameter 1")).add("answer_param2", u8("parameter 2")),
        "requested_position": lambda: unit_position(True),
        "requested_extended_position": lambda: unit_extended(True),
        "position_answer": lambda: unit_position(False),
        "extended_position_answer": lambda: unit_extended(False),
        "mail": lambda: Obj().add("mail_destination", u16("destination")).add(
            "mail_text", text("the message, up to CR or NUL", 40)),
        "unit_id": lambda: single("unit_id", u16("the unit's identifier")),
        "diff_correction": lambda: Obj().switch("diff_correction", "differential correction"),
        "link_alarm": lambda: Obj().enum("link_alarm_mode", ["disabled", "enabled",
                                                             "enabled, corrections stopped"],
                                         "data link alarm").add("link_alarm_time_s", u8("alarm time, s")),
        "differential_input": lambda: ports(port().enum("diff_format", DIFF_FORMATS, "differential format")
                                            .add("dip_id", u16("unit identifier accepted"))),
        "software_version": lambda: Obj().add("sw_version_major", u8("major")).add(
            "sw_version_minor", u8("minor")),
        "control_port": lambda: Obj().add("control_port", {"type": "string", "enum": ["A", "B"],
                                                           "description": "active control port"}).add(
            "control_port_code", u8("0 port A, otherwise B")),
        "port_config": lambda: ports(port().add("port_config", u8(
            "bits 6..4 baud code, bit 3 eight data bits, bit 2 two stop bits, bits 1..0 parity")).add(
            "baud", {"type": "integer", "enum": [300, 1200, 2400, 4800, 9600, 19200],
                     "description": "line rate, bits per second; absent for baud codes 6 and 7"},
            False).add("data_bits", integer("data bits", low=7, high=8)).add(
            "stop_bits", integer("stop bits", low=1, high=2)).enum(
            "parity", ["none", "odd", "even"], "parity", code_high=3)),
        "radio_delay": lambda: single("radio_delay_ms", u16("radio delay, milliseconds")),
        "transmit_channel": lambda: Obj().enum("transmit_channel_mode", ["disabled", "enabled"],
                                               "transmit channel mode").enum(
            "receive_transmit", ["1/1", "1/2", "2/1", "2/2"], "receive/transmit channels"),
        "coordinate_system": lambda: Obj().enum("coordinate_system", COORDINATE_SYSTEMS,
                                                "the link unit's coordinate system"),
        "reference_point": lambda: Obj().add("ref_lat_deg", LAT_WIRE).add("ref_lon_deg", LON_WIRE).add(
            "ref_height_m", hundredths("the unit's reference height, metres (0.01 m on the wire)")),
        "event_input": lambda: Obj().enum("event_input", ["disabled", "enabled, output on request",
                                                          "enabled, output on receipt"], "event input"),
        "event_report": event_report,
        "event_output": event_output,
        "control_output": control_output,
        "output_format": lambda: ports(port().enum("output_format", [
            "no output", "P/S short", "P/S extended", "P/C sts./sts.", "P/C status", "P/C sts. ASCII",
            "NMEA", "Loran", "datapoints", "datapts. ASCII", "post data"], "position output format").add(
            "output_rate", u8("output rate"))),
        "nmea_formats": lambda: Obj().add("nmea_formats", array(
            {"type": "string", "enum": ["GGA", "GLL", "RMC", "GSA"]}, low=0, high=4,
            description="the sentences on")).add("nmea_formats_code", u8(
                "bit 7 GGA, bit 6 GLL, bit 5 RMC, bit 4 GSA")),
        "diff_output": lambda: ports(port().enum("diff_format", DIFF_FORMATS, "differential format").add(
            "sdop_rate", u8("differential output rate"))),
        "range_output": lambda: ports(port().enum("srop_format", ["no output", "range", "range ASCII",
                                                                  "ASCII"], "range output format").add(
            "srop_rate", u8("range output rate"))),
        "seop_format": lambda: ports(port().enum("seop_format", ["polled", "continuous"],
                                                 "ephemeris output")),
        "saop_format": lambda: ports(port().enum("saop_format", ["polled", "continuous"],
                                                 "almanac output")),
        "full_solution": unit_solution,
        "link_unit_self_test": lambda: self_test().add("board_byte", u8("the unit's board checks")),
        "height_reference": lambda: Obj().enum("height_reference", ["mean sea level", "ellipsoid"],
                                               "height reference"),
        "utm_zone": lambda: single("utm_zone", u8("UTM zone")),
        "state_plane_zone": lambda: zone(Obj(), "state_plane_zone", "state-plane zone index, named "
                                         "in the datum of the system in force (NAD83 in "
                                         "SPCS83, NAD27 otherwise)"),
        "antenna_height": lambda: single("antenna_height_m", u8("antenna height, metres")),
        "magnetic_variance": lambda: single("magnetic_variance_deg", integer(
            "magnetic variance, degrees", 8, True)),
        "call_sign": lambda: single("call_sign", text("radio call sign, without padding blanks", 8)),
        "call_sign_transmittal": lambda: Obj().switch("call_sign_transmittal", "call sign transmittal"),
        "factory_test": lambda: Obj().add("frequency_offset", u16("frequency offset")).add(
            "warp_word", u8("warp word")).add("step_size", u16("step size")),
        "satellite_offset": lambda: Obj().add("offset_channel", u8("channel (0: no answer)")).add(
            "offset_svid", u8("SVID")).add("offset_value", u16("offset")),
        "channel_logic_1": logic_1,
        "channel_logic_2": logic_2,
        "waypoint": lambda: (lambda o: o.add("time", minute_time("the waypoint's stamp"), False).add(
            "wp_lat_deg", LAT_WIRE).add("wp_lon_deg", LON_WIRE).add("wp_height_m", hundredths(
                "height, metres (0.01 m on the wire)")).enum("wp_height_type", ["GPS", "MSL"],
                                                              "height type (any number but 0 is MSL)",
                                                              code_high=1).add(
            "wp_datum", u8("datum")).add("wp_range_m", scaled("range, metres (0.01 m on the wire)", 32,
                                                              False, 0.01)).add(
            "wp_bearing_deg", scaled("bearing, degrees (0.01 degree on the wire)", 16, False, 0.01)).add(
            "wp_status", u8("status")))(name_block(Obj(), "wp_number", "wp_name", "waypoint")),
        "leg": lambda: name_block(name_block(Obj(), "wp_number", "wp_name", "start waypoint"),
                                  "end_number", "end_name", "end waypoint"),
        "deleted_waypoint": lambda: name_block(Obj(), "wp_number", "wp_name", "waypoint"),
        "route_waypoint": lambda: name_block(name_block(Obj(), "wp_number", "wp_name", "waypoint"),
                                             "route_number", "route_name", "route"),
        "inserted_waypoint": lambda: name_block(name_block(name_block(Obj(), "wp_number", "wp_name",
                                                                      "waypoint").enum(
            "order", ["before", "after"], "insertion order (any number but 0 is after)", code_high=1),
            "reference_number", "reference_name", "reference waypoint"), "route_number", "route_name",
            "route"),
        "route": lambda: name_block(Obj(), "route_number", "route_name", "route").add(
            "time", minute_time("the route's stamp"), False).add("points", array(
                name_block(Obj(), "number", "name", "waypoint").schema(), 25,
                description="the route's 25 waypoint places")),
        "deleted_route": lambda: name_block(Obj(), "route_number", "route_name", "route"),
        "library_status": lambda: Obj().add("wp_capacity", u16("waypoint capacity")).add(
            "wp_used", u16("waypoints used")).add("route_capacity", u16("route capacity")).add(
            "route_used", u16("routes used")).enum("organization", ["by number", "by name"],
                                                  "organization (any number but 0 is by name)",
                                                  code_high=1).add(
            "next_wp", u16("next waypoint number")).add("next_route", u16("next route number")).enum(
            "nvm_state", ["normal", "interrupted"], "memory state (any number but 0 is interrupted)",
            code_high=1),
        "full_navigation": lambda: navigation(True),
        "navigation": lambda: navigation(False),
        "none": payload,
    }
    # Echoes whose decoder stores nothing, in the layout of the commands that asked for them.
    echoes = {
        "Pc": lambda: Obj().add("mail_destination", u16("destination")).add(
            "user_message_mode", u8("user message mode: 0 a, 1 b, 2 d (255 in a query)")).add(
            "user_message_text", text("the user message, up to CR or NUL, without the blanks "
                                      "that pad it (40 bytes on the wire)", 40)),
        "Pd": lambda: Obj().add("mail_destination", u16("destination")).enum(
            "transmit_channel_mode", ["disabled", "enabled"], "transmit channel mode").enum(
            "receive_transmit", ["1/1", "1/2", "2/1", "2/2"], "receive/transmit channels"),
    }
    if name == "none" and row_id in echoes:
        return echoes[row_id]()
    return table[name]()


def message_rows():
    rows = []
    pattern = re.compile(r"^RX_MESSAGE\((\w\w),\s*(\d+),\s*(\w+),\s*(\w+),")
    with open(os.path.join(ROOT, "src", "link", "messages.def")) as f:
        for line in f:
            m = pattern.match(line)
            if m:
                rows.append((m.group(1), int(m.group(2)), m.group(3), m.group(4)))
    return rows


def schema():
    rows = message_rows()
    defs = {}
    dispatch = []
    for row_id, length, editions, decoder in rows:
        o = by_decoder(decoder, row_id)
        # "id" first, as the encoder writes it.
        o.properties = {"id": {"const": row_id}, **o.properties}
        o.required = ["id"] + o.required
        programs = "every program" if editions == "both" else "not the six-channel program"
        defs[row_id] = o.schema("message %s (%d-byte frame, %s)" % (row_id, length, programs))
        dispatch.append({"if": {"properties": {"id": {"const": row_id}}, "required": ["id"]},
                         "then": {"$ref": "#/$defs/" + row_id}})
    defs.update(DEFS)
    return {
        "$schema": "https://json-schema.org/draft/2020-12/schema",
        "$id": "urn:rxconsole:messages",
        "title": "rxconsole message objects",
        "description": "One JSON object per decoded message, as rxlog --json writes them and the "
                       "console publishes them: \"id\" (the two identifier letters) first, then the "
                       "message's values under the data model's names with the unit in the name, "
                       "enumerations as text (where the pages show one) and as number (NAME_code), "
                       "times in ISO 8601 UTC.",
        "type": "object",
        "properties": {"id": {"enum": [r[0] for r in rows], "description": "the message identifier"}},
        "required": ["id"],
        "allOf": dispatch,
        "$defs": defs,
    }


def main():
    text = json.dumps(schema(), indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        with open(OUTPUT) as f:
            if f.read() != text:
                print("%s is not what %s writes: run it" % (OUTPUT, sys.argv[0]), file=sys.stderr)
                return 1
        return 0
    with open(OUTPUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
