#pragma once
// The function keys: one row per key, with what it shows and what it asks the receiver
// for. The dispatcher acts on the rows; the help page lists them.
#include <array>
#include <cstdint>
#include <string_view>

#include "link/message_table.h"
#include "pages/display.h"
#include "pages/sky_plot_page.h"
#include "pages/track_page.h"
#include "record/recorder.h"
#include "screen/regions.h"

namespace rx {

// What a function key does besides setting the display mode.
enum class KeyAction : uint8_t {
  request,
  sky_plot,  // draws the last live list (or what it waits for) at once, then a request
  self_test,
  alert_page,
  event_mark,
  beacon_directory,
  track_page,
  none
};

inline constexpr int16_t kUnchanged = -1;  // the display mode or right page stays
inline constexpr int kNoTitle = -1;
inline constexpr int kClearOnly = kPageTitleCount;  // no title there: the pane is only cleared

struct FunctionKey {
  uint8_t scan;
  const char* name;        // as the operator presses it
  const char* word;        // what `page` takes for it, on any terminal
  int16_t mode;            // a mode:: value, or kUnchanged
  int16_t page_6, page_8;  // right_page for 6 / 8 channels (a msg:: index), or kUnchanged
  int title;               // title index; kNoTitle: none, kClearOnly: clear the pane only
  KeyAction action;
  const char* id_6;  // identifier requested, 6 / 8 channels
  const char* id_8;
  int16_t rate_word_6, rate_word_8;  // record word whose request rate goes with it
  const char* help;                  // what the key shows, for the help page
};

inline constexpr int kFunctionKeyCount = 18;

// clang-format off
inline constexpr std::array<FunctionKey, kFunctionKeyCount> kFunctionKeys = {{
    {0x3B, "F1", "vis", mode::visible_satellites, msg::Bb, msg::Bb, 0, KeyAction::request, "Bb", "Bb", rec::vis, rec::vis, "visible satellites"},
    {0x3C, "F2", "dop", mode::dop_table, msg::Bc, msg::Ec, 1, KeyAction::request, "Bc", "Ec", rec::dop, rec::dop, "DOP table"},
    {0x3D, "F3", "als", mode::almanac_status, msg::Bd, msg::Bd, 2, KeyAction::request, "Bd", "Bd", rec::als, rec::als, "almanac status"},
    {0x3E, "F4", "alm", mode::almanac_data, msg::Be, msg::Be, 3, KeyAction::request, "Be", "Be", rec::alm, rec::alm, "almanac data"},
    {0x3F, "F5", "eph", mode::ephemeris, msg::Bf, msg::Bf, 4, KeyAction::request, "Bi", "Bi", rec::eph, rec::eph, "ephemeris"},
    {0x40, "F6", "rng", mode::range_data, msg::Bg, msg::Eg, 5, KeyAction::request, "Bg", "Eg", rec::rng, rec::rg8, "ranges"},
    {0x41, "F7", "cor", mode::corrections, msg::Bh, msg::Bh, 6, KeyAction::request, "Bh", "Bh", rec::cor, rec::cor, "corrections"},
    {0x42, "F8", "test", mode::self_test, msg::Ca, msg::Fa, 7, KeyAction::self_test, "Ca", "Fa", rec::non, rec::non, "self-test"},
    {0x43, "F9", "alert", mode::selection, msg::Cd, msg::Fd, kNoTitle, KeyAction::alert_page, "", "", rec::non, rec::non, "alert planning, 2 views"},
    {0x44, "F10", "event", kUnchanged, kUnchanged, kUnchanged, kNoTitle, KeyAction::event_mark, "", "", rec::non, rec::non, "event mark, description"},
    {0x54, "Shift+F1", "ext", mode::extension, msg::Bk, msg::Ek, 9, KeyAction::request, "Bk", "Ek", rec::ext, rec::et8, "extension data"},
    {0x5E, "Ctrl+F1", "bcn", mode::beacon_status, msg::Db, msg::Db, 10, KeyAction::request, "Da", "Da", rec::bcn, rec::bcn, "beacon status"},
    {0x5F, "Ctrl+F2", "bcndir", mode::beacon_directory, msg::Dd, msg::Dd, kNoTitle, KeyAction::beacon_directory, "", "", rec::non, rec::non, "beacon directory"},
    {0x60, "Ctrl+F3", "nav", mode::navigation, msg::Wz, msg::Wz, 12, KeyAction::none, "", "", rec::non, rec::non, "navigation data"},
    {0x61, "Ctrl+F4", "cc1", mode::cc_logic_1, kUnchanged, kUnchanged, kClearOnly, KeyAction::none, "", "", rec::non, rec::non, "channel control logic 1"},
    {0x62, "Ctrl+F5", "cc2", mode::cc_logic_2, kUnchanged, kUnchanged, kClearOnly, KeyAction::none, "", "", rec::non, rec::non, "channel control logic 2"},
    {0x63, "Ctrl+F6", "sky", mode::sky_plot, kSkyPlotPage, kSkyPlotPage, kSkyPlotTitle, KeyAction::sky_plot, "Bb", "Bb", rec::vis, rec::vis, "sky plot"},
    // The track page clears the pane and writes its title itself.
    {0x64, "Ctrl+F7", "track", mode::track, kUnchanged, kUnchanged, kNoTitle, KeyAction::track_page, "", "", rec::non, rec::non, "track of the last fixes"},
}};
// clang-format on

// The key that `page` names: by its name, in any case ("ctrl+f6"), or by its word ("sky").
inline const FunctionKey* function_key_named(std::string_view name) {
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  };
  for (const FunctionKey& key : kFunctionKeys) {
    if (same(name, key.name) || same(name, key.word)) return &key;
  }
  return nullptr;
}

}  // namespace rx
