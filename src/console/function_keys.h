#pragma once
// The function keys: one row per key, with what it shows and what it asks the receiver
// for. The dispatcher acts on the rows; the help page lists them.
#include <array>
#include <cstdint>

#include "pages/sky_plot_page.h"
#include "pages/track_page.h"
#include "record/recorder.h"
#include "screen/regions.h"

namespace rx {

// What a function key does besides setting the display mode.
enum class KeyAction : uint8_t {
  request,
  self_test,
  alert_page,
  event_mark,
  beacon_directory,
  track_page,
  none
};

inline constexpr int kNoTitle = -1;
inline constexpr int kClearOnly = kPageTitleCount;  // no title there: the pane is only cleared

struct FunctionKey {
  uint8_t scan;
  const char* name;        // as the operator presses it
  int16_t mode;            // -1: unchanged
  int16_t page_6, page_8;  // right_page for 6 / 8 channels; -1: unchanged
  int title;               // title index; kNoTitle: none, kClearOnly: clear the pane only
  KeyAction action;
  const char* id_6;  // identifier requested, 6 / 8 channels
  const char* id_8;
  int16_t rate_word_6, rate_word_8;  // record word whose last_rate goes with it
  const char* help;                  // what the key shows, for the help page
};

inline constexpr int kFunctionKeyCount = 18;

// clang-format off
inline constexpr std::array<FunctionKey, kFunctionKeyCount> kFunctionKeys = {{
    {0x3B, "F1", 0, 37, 37, 0, KeyAction::request, "Bb", "Bb", rec::vis, rec::vis, "visible satellites"},
    {0x3C, "F2", 1, 38, 62, 1, KeyAction::request, "Bc", "Ec", rec::dop, rec::dop, "DOP table"},
    {0x3D, "F3", 2, 39, 39, 2, KeyAction::request, "Bd", "Bd", rec::als, rec::als, "almanac status"},
    {0x3E, "F4", 3, 40, 40, 3, KeyAction::request, "Be", "Be", rec::alm, rec::alm, "almanac data"},
    {0x3F, "F5", 4, 41, 41, 4, KeyAction::request, "Bi", "Bi", rec::eph, rec::eph, "ephemeris"},
    {0x40, "F6", 5, 42, 63, 5, KeyAction::request, "Bg", "Eg", rec::rng, rec::rg8, "satellite ranges"},
    {0x41, "F7", 6, 43, 43, 6, KeyAction::request, "Bh", "Bh", rec::cor, rec::cor, "pseudorange corrections"},
    {0x42, "F8", 7, 49, 65, 7, KeyAction::self_test, "Ca", "Fa", rec::non, rec::non, "self-test"},
    {0x43, "F9", 8, 52, 66, kNoTitle, KeyAction::alert_page, "", "", rec::non, rec::non, "alert planning, two views"},
    {0x44, "F10", -1, -1, -1, kNoTitle, KeyAction::event_mark, "", "", rec::non, rec::non, "event mark and description"},
    {0x54, "Shift+F1", 9, 46, 64, 9, KeyAction::request, "Bk", "Ek", rec::ext, rec::et8, "extension data"},
    {0x5E, "Ctrl+F1", 10, 59, 59, 10, KeyAction::request, "Da", "Da", rec::bcn, rec::bcn, "beacon status"},
    {0x5F, "Ctrl+F2", 11, 60, 60, kNoTitle, KeyAction::beacon_directory, "", "", rec::non, rec::non, "beacon directory"},
    {0x60, "Ctrl+F3", 12, 125, 125, 12, KeyAction::none, "", "", rec::non, rec::non, "navigation data"},
    {0x61, "Ctrl+F4", 13, -1, -1, kClearOnly, KeyAction::none, "", "", rec::non, rec::non, "channel control logic 1"},
    {0x62, "Ctrl+F5", 14, -1, -1, kClearOnly, KeyAction::none, "", "", rec::non, rec::non, "channel control logic 2"},
    {0x63, "Ctrl+F6", kSkyPlotMode, kSkyPlotPage, kSkyPlotPage, kSkyPlotTitle, KeyAction::request, "Bb", "Bb", rec::vis, rec::vis, "sky plot"},
    // The track page clears the pane and writes its title itself.
    {0x64, "Ctrl+F7", kTrackMode, -1, -1, kNoTitle, KeyAction::track_page, "", "", rec::non, rec::non, "track of the last fixes"},
}};
// clang-format on

}  // namespace rx
