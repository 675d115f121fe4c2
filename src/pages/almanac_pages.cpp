#include "pages/almanac_pages.h"

#include <ctime>

#include "link/message_table.h"
#include "pages/page_frame.h"

namespace rx {

namespace {

constexpr int kAlmanacStatusTitle = 2;  // "* Almanac Status *"
constexpr int kAlmanacDataTitle = 3;    // "* Almanac Data *"
constexpr int kEphemerisTitle = 4;      // "* Ephemeris Data *"

// Rows of the two almanac blocks in the right pane.
constexpr int kRamRow = 1;
constexpr int kEepromRow = 10;
constexpr int kToaColumn = 25;
constexpr int kSvidRowOffset = 5;  // first SVID row below the block's title row
constexpr int kSvidRows = 3;
constexpr int kSvidsPerRow = 11;
constexpr int kBlankRowsWithoutAlmanac = 7;

constexpr const char* kBlankRow = "                                       \r\n";  // 39 blanks

// An almanac lies at most 253 weeks (under five years) before today.
constexpr int kAlmanacYearsBack = 5;

// Data words per row before a line break.
constexpr size_t kSubframeWordsInFirstRow = 5;
constexpr size_t kEphemerisWordsPerRow = 5;

void write_blank_rows(Screen& screen, int count) {
  for (int k = 0; k < count; ++k) screen.write(kBlankRow);
}

void write_data_word(Screen& screen, const uint8_t* bytes) {
  for (size_t k = 0; k < kDataWordBytes; ++k) screen.write(byte_to_hex(bytes[k]).view());
}

// The SVIDs of the almanac, eleven to a row behind three blanks; returns the number of
// rows started after the first.
int write_svid_list(Screen& screen, const AlmanacSummary& summary) {
  int breaks = 0;
  int written = 0;
  screen.write("   ");
  for (size_t svid = 0; svid < summary.in_almanac.size(); ++svid) {
    if (summary.in_almanac[svid] == 0) continue;
    screen.printf("%2d ", static_cast<int>(svid));
    ++written;
    if (written == kSvidsPerRow || written == 2 * kSvidsPerRow) {
      screen.write("\r\n   ");
      ++breaks;
    }
  }
  return breaks;
}

// The date of an almanac. almanac_epoch_to_date places the almanac week between 253
// weeks before and 2 weeks after today's week, but dates that week with today's year as
// its hint, which puts an almanac from before January of last year one 1024-week
// rollover into the future. Such a date is taken back to the same week before today.
CalendarTime almanac_date(uint8_t wna, uint32_t toa, const CalendarTime& today) {
  CalendarTime date = almanac_epoch_to_date(wna, static_cast<uint16_t>(toa), today);
  if (date.year > today.year + 1) {
    const GpsTime week = date_to_gps_time(date);
    date = gps_time_to_date(week.week, week.seconds,
                            static_cast<uint16_t>(today.year - kAlmanacYearsBack));
  }
  return date;
}

// The block of one almanac from (1, top): its state, week, time and date of almanac,
// satellite count and SVID rows. Returns false when there is no almanac.
bool write_summary(Screen& screen, const char* label, int top, const AlmanacSummary& summary,
                   const CalendarTime& today) {
  screen.gotoxy(1, top);
  screen.write(label);
  if (summary.valid == 0) {
    screen.write("No almanac    ");
    screen.write("\r\n");
    write_blank_rows(screen, kBlankRowsWithoutAlmanac);
    return false;
  }
  screen.write("Valid almanac");
  screen.write("\r\n");
  screen.printf("   WNA %5d", summary.wna);
  screen.gotoxy(kToaColumn, top + 1);
  screen.printf("TOA %5u\r\n", static_cast<unsigned>(summary.toa));
  const CalendarTime date = almanac_date(summary.wna, summary.toa, today);
  screen.printf("   Date-Time  %2d/%2d/%4d %2d:%02d:%02d\r\n", date.month, date.day, date.year,
                date.hour, date.minutes, static_cast<int>(date.seconds));
  screen.printf("   Number of available sats %5d\r\n", summary.sat_count);
  screen.write("   Sat ID's in almanac:\r\n");
  write_blank_rows(screen, kSvidRows);
  screen.gotoxy(1, top + kSvidRowOffset);
  return true;
}

CalendarTime midnight(uint16_t year, uint8_t month, uint8_t day) {
  CalendarTime date;
  date.year = year;
  date.month = month;
  date.day = day;
  return date;
}

// The calendar date of this computer.
CalendarTime system_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return midnight(1980, 1, 6);
  return midnight(static_cast<uint16_t>(local.tm_year + 1900),
                  static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday));
}

}  // namespace

CalendarTime almanac_reference_date(const PositionStatus& position, const CalendarTime& fallback) {
  const bool known = position.year >= 1980 && position.month >= 1 && position.month <= 12 &&
                     position.day >= 1 &&
                     position.day <= days_in_month(position.month, position.year);
  if (known) return midnight(position.year, position.month, position.day);
  return midnight(fallback.year, fallback.month, fallback.day);
}

void show_almanac_status_page(PageContext& context, const CalendarTime& today) {
  begin_right_page(context, msg::Bd);
  Screen& screen = context.screen;
  const AlmanacStatus& status = context.model.almanac_status;
  const CalendarTime reference = midnight(today.year, today.month, today.day);

  if (write_summary(screen, "RAM ALMANAC STATUS: ", kRamRow, status.ram, reference)) {
    const int breaks = status.ram.sat_count != 0 ? write_svid_list(screen, status.ram) : 0;
    // Down to the row after the SVID rows, however many the list took.
    for (int k = breaks; k < kSvidRows; ++k) screen.write("\r\n");
    screen.write("\r\n");
  }

  if (write_summary(screen, "EEPROM ALMANAC STATUS: ", kEepromRow, status.eeprom, reference)) {
    if (status.eeprom.sat_count != 0) {
      write_svid_list(screen, status.eeprom);
    } else {
      write_blank_rows(screen, kSvidRows);
    }
  }

  end_right_page(context, kAlmanacStatusTitle);
}

void show_almanac_status_page(PageContext& context) {
  const CalendarTime today = almanac_reference_date(context.model.position, system_date());
  show_almanac_status_page(context, today);
}

void show_almanac_data_page(PageContext& context) {
  begin_right_page(context, msg::Cb);
  Screen& screen = context.screen;
  const SubframeRecord& record = context.model.subframe;

  screen.printf("Subframe %2u Page %2u\r\n", static_cast<unsigned>(record.subframe),
                static_cast<unsigned>(record.page));
  for (size_t k = 0; k < record.words.size(); ++k) {
    write_data_word(screen, record.words[k].data());
    screen.write(k + 1 == kSubframeWordsInFirstRow ? "\r\n" : " ");
  }

  end_right_page(context, kAlmanacDataTitle);
}

void show_ephemeris_page(PageContext& context) {
  begin_right_page(context, msg::Bf);
  Screen& screen = context.screen;
  const EphemerisStore& store = context.model.ephemeris;

  screen.printf("SVID %2d: \r\n", store.current_svid);
  // The decoder keeps current_svid inside the store; a value beyond it shows no words.
  if (store.current_svid < store.ephemeris.size()) {
    const EphemerisBlock& block = store.ephemeris[store.current_svid];
    for (size_t k = 0; k < kEphemerisWords; ++k) {
      write_data_word(screen, block.data() + k * kDataWordBytes);
      screen.write((k + 1) % kEphemerisWordsPerRow == 0 ? "\r\n" : " ");
    }
  }

  end_right_page(context, kEphemerisTitle);
}

}  // namespace rx
