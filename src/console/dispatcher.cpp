// The dispatcher: prompts waiting for a line, function keys, typed frames, keywords.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "commands/arguments.h"
#include "commands/command_context.h"
#include "commands/handlers.h"
#include "commands/link_unit_handlers.h"
#include "console/completion.h"
#include "console/console.h"
#include "console/function_keys.h"
#include "console/help.h"
#include "console/ntrip_pages.h"
#include "decode/model_requests.h"
#include "link/transmitter.h"
#include "pages/alert_pages.h"
#include "pages/beacon_pages.h"
#include "pages/sky_plot_page.h"
#include "pages/track_page.h"
#include "screen/regions.h"
#include "session/correction_forwarder.h"
#include "session/publisher.h"
#include "session/record_command.h"
#include "session/serving.h"

namespace rx {

namespace {

// Record word of each request identifier, for the rate memory of the function keys.
struct RateMemory {
  int16_t message;
  int16_t word;
};

// A word may stand in several rows: a rate sent with Bc or Ec lands under rec::dop. Da has no row
// of its own, because remember_request_rate looks it up as Db.
constexpr RateMemory kRateMemory[] = {
    {msg::Ba, rec::pos}, {msg::Bb, rec::vis}, {msg::Bc, rec::dop}, {msg::Bd, rec::als},
    {msg::Be, rec::alm}, {msg::Bg, rec::rng}, {msg::Bh, rec::cor}, {msg::Bi, rec::eph},
    {msg::Bk, rec::ext}, {msg::Db, rec::bcn}, {msg::Ea, rec::ps8}, {msg::Ec, rec::dop},
    {msg::Eg, rec::rg8}, {msg::Ek, rec::et8},
};

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
  // Without this test the iterator arithmetic below would step in front of the start of a shorter
  // name.
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) {
                      // The casts matter for bytes above 127: where char is signed they would
                      // reach tolower as negative values, which it does not accept.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // With equal sizes the suffix is the whole name, so the suffix comparison becomes a full one.
  return a.size() == b.size() && ends_with_ignoring_case(a, b);
}

// File names are matched without regard to case, as they were typed on a system without
// case: when the name as given does not exist, take the one file of its directory whose
// last component matches without regard to case.
std::filesystem::path resolve_run_file(const std::filesystem::path& directory,
                                       std::string_view name) {
  std::filesystem::path path(name);
  if (path.is_relative()) path = directory / path;
  // The overloads taking an error code do not throw when the path or its directory cannot be read.
  // The directory loop then sees no entries and the path as typed is returned, so that the caller
  // reports the failed open.
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  std::filesystem::path parent = path.parent_path();
  std::filesystem::path found;
  int matches = 0;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    if (equal_ignoring_case(entry.path().filename().string(), path.filename().string())) {
      found = entry.path();
      ++matches;
    }
  }
  // Two matches, such as "Setup.txt" and "SETUP.TXT" for a typed "setup.txt", are ambiguous: the
  // typed path goes back unchanged rather than either of them. Only the last component is matched
  // this way; the directories before it must be typed in their true case.
  return matches == 1 ? found : path;
}

// The file name typed after `run`: the rest of the line as given, so that "/" and the
// case of directories stay as typed. Empty when there is none, or more than one word.
std::string_view run_argument(std::string_view line) {
  constexpr std::string_view kKeyword = "run";
  if (line.size() < kKeyword.size()) return {};
  // The first three characters are dropped without being compared, so the caller must already know
  // that the line starts with the keyword. "run: a.txt\r\n" becomes ": a.txt\r\n", then
  // "a.txt\r\n" after the separators, then "a.txt". The result is a view into the caller's line
  // and lives only as long as that line.
  line.remove_prefix(kKeyword.size());
  const size_t start = line.find_first_not_of(" :,");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  line = line.substr(0, line.find_first_of("\r\n"));
  const size_t end = line.find_last_not_of(' ');
  // The npos case occurs for a line like "run \r\n": the carriage return counts as the start of
  // the argument, and cutting at it leaves nothing.
  line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  if (line.find(' ') != std::string_view::npos) return {};
  return line;
}

}  // namespace

ResponseWriter& Console::begin_response() {
  response_.begin();
  response_has_text_ = true;
  // Tells dispatch_command that the line being dispatched has an answer, whose extent it must
  // return.
  dispatch_answered_ = true;
  return response_;
}

// Unlike begin_response, this leaves dispatch_answered_ alone: wiping an old answer at the start
// of a dispatch must not pass for an answer to the new line.
void Console::clear_response() {
  response_.begin();
  response_has_text_ = false;
}

void Console::show_response(std::string_view text, bool from_first_column) {
  ResponseWriter& out = begin_response();
  if (from_first_column) out.gotoxy(1, 1);
  out.write(text);
}

// Yields the length of the frame left in the transmit buffer, 0 for none, and the extent of the
// answer if begin_response was called on the way. The flag is reset first, since dispatch_line has
// many exits and none of them reports an answer itself.
Console::Dispatched Console::dispatch_command() {
  dispatch_answered_ = false;
  const uint16_t length = dispatch_line();
  if (!dispatch_answered_) return Dispatched{length, std::nullopt};
  return Dispatched{length, response_.extent()};
}

// The order of the tests is the rule here: leftovers of the previous line are cleared first, then
// a pending prompt claims the line as its text, then come function keys, typed frames and finally
// keywords. Marks set during this dispatch, such as illegal_command, last until the next one
// clears them.
uint16_t Console::dispatch_line() {
  CommandWords& words = input_.words;
  state_.illegal_hint.clear();
  if (state_.illegal_command || state_.response_to_clear) {
    clear_response();
    state_.response_to_clear = false;
    state_.bad_data_shown = false;
    state_.illegal_command = false;
  }

  if (state_.event_description_pending) {
    recorder_.write_event_description(words.line());
    state_.event_description_pending = false;
    // The description must not be looked up as a keyword, so word 0 is overwritten. The length is
    // given explicitly because a view made from the bare literal would end at its first NUL.
    words.set_word(0, std::string_view("\0\0", 2));
  } else if (state_.mail_prompt_pending || state_.user_message_prompt_pending) {
    // If both prompts were pending, the line would go to the mail text, and word 0 below would be
    // chosen by the same test.
    std::array<char, 41>& text =
        state_.mail_prompt_pending ? state_.mail_message_text : state_.user_message_text;
    text.fill('\0');
    std::string_view line = input_.command_line;
    // At most 40 characters are copied into the 41 zeroed ones, so the text stays terminated by a
    // NUL; a longer line is cut.
    std::copy_n(line.begin(), std::min<size_t>(40, line.size()), text.begin());
    // Putting the keyword back sends the line through the lookup to command_mail or command_umpx.
    // Their pending flag is still set at that point, which is how they know that the text has
    // arrived.
    words.set_word(0, state_.mail_prompt_pending ? "mail" : "umpx");
  }

  // A function key arrives as a word holding a NUL and then the scan code. A key that makes a
  // request rewrites word 0 as "@@..." and returns 0, so control must run on into the typed-frame
  // test below. A key that only draws leaves the NUL in place and ends at the test after that.
  if (!words.word(0).empty() && words.first(0) == '\0' && words.word(0).size() > 1) {
    uint16_t n = dispatch_function_key(static_cast<uint8_t>(words.word(0)[1]));
    if (n > 0) return n;
  }

  if (words.first(0) == '@') {
    // The hex text is turned into a frame in the transmit buffer; a length of 0 means that it
    // could not be, and marks the line as illegal.
    uint16_t n = frame_from_hex_text(words.word(0), link_.transmit_buffer);
    if (n == 0) state_.illegal_command = true;
    return n;
  }
  if (words.first(0) == '\0') return 0;

  int16_t code = edition_.keywords.lookup(words.word(0));
  return dispatch_keyword(code);
}

// Works by side effect: it changes the display and, for keys that send something, replaces words 0
// and 1 by a typed frame. The caller has to look at word 0 afterwards to build that frame, as
// dispatch_line and command_page both do.
uint16_t Console::dispatch_function_key(uint8_t scan) {
  const FunctionKey* key = nullptr;
  for (const FunctionKey& k : kFunctionKeys) {
    if (k.scan == scan) key = &k;
  }
  if (!key) return 0;
  // Any channel count other than 6 takes the 8-channel columns of the key table.
  const bool six = state_.channel_count == 6;
  CommandWords& words = input_.words;

  DisplayRequest shown;
  if (key->mode != kUnchanged) shown.mode = key->mode;
  int16_t page = six ? key->page_6 : key->page_8;
  // The self-test key does not ask for its page again while the right pane already shows msg::RA.
  if (page != kUnchanged &&
      !(key->action == KeyAction::self_test && display_.right_page == msg::RA)) {
    shown.right_page = page;
  }
  apply_display_request(display_, shown);
  if (key->title != kNoTitle) show_page_title(screen_, titles_, key->title, true);

  switch (key->action) {
    case KeyAction::sky_plot: {
      PageContext context = page_context();
      show_sky_plot_page(context, SkySource::visibility);
      // The page is drawn at once from what the model holds, and the key then also sends its
      // request.
      [[fallthrough]];
    }
    case KeyAction::request: {
      const std::string& rate =
          state_.request_rates[static_cast<size_t>(six ? key->rate_word_6 : key->rate_word_8)];
      // The remembered rate is already hex text, so it can be appended as it is: identifier Bb
      // with rate "05" gives "@@Bb05".
      std::string frame = std::string("@@") + (six ? key->id_6 : key->id_8) + rate;
      words.set_word(0, frame);
      // Replaces whatever followed the first word, for example the key name after `page`.
      words.set_word(1, "\r");
      return 0;  // goes on as a typed frame
    }
    case KeyAction::self_test:
      words.set_word(0, std::string("@@") + (six ? key->id_6 : key->id_8));
      words.set_word(1, "\r");
      return 0;
    case KeyAction::alert_page: {
      // Flipped before drawing, so that repeated presses alternate between the two forms of the
      // page.
      state_.show_selection_sub_page = !state_.show_selection_sub_page;
      PageContext context = page_context();
      show_alert_planning_page(context, six ? 6 : 8);
      break;
    }
    case KeyAction::event_mark: {
      bool prompt = false;
      RecordResponse response = recorder_.record_event_mark(model_.position, pc_date(), prompt);
      if (!response.message.empty()) show_response(response.message, response.from_first_column);
      if (prompt) {
        select_region(screen_, ScreenRegion::command_area);
        screen_.write("Enter Event Description: ");
        // The prompt is 25 characters long, so typing starts in column 26.
        state_.cursor_column = 26;
        state_.cursor_row = 1;
        // From here the next dispatched line is taken whole as the description, whatever it
        // contains.
        state_.event_description_pending = true;
      }
      break;
    }
    case KeyAction::beacon_directory: {
      PageContext context = page_context();
      show_beacon_directory_page(context);
      break;
    }
    case KeyAction::track_page: {
      // The fixes are already in the model: the page needs no request to fill.
      PageContext context = page_context();
      show_track_page(context);
      break;
    }
    case KeyAction::none:
      break;
  }
  return 0;
}

// Reads the frame out of the transmit buffer, so it must run while the frame just built is still
// there. Bytes 0 and 1 are "@@", 2 and 3 the identifier, and 4 the first payload byte.
void Console::remember_request_rate(uint16_t length) {
  // Only a payload byte is a rate: a request without payload ("@@Bb") has its checksum
  // there, and leaves the remembered rate as it was.
  constexpr uint16_t kBareFrameLength = 7;  // "@@", identifier, checksum, CR LF
  // A bare frame has 2 + 2 + 1 + 2 = 7 bytes. With a rate it has 8 or more, and only then is byte
  // 4 payload.
  if (length <= kBareFrameLength) return;
  uint8_t first = link_.transmit_buffer[2];
  uint8_t second = link_.transmit_buffer[3];
  // Da shares the remembered rate of Db, the identifier that has a row in the table.
  if (first == 'D' && second == 'a') second = 'b';
  int16_t index = edition_.receiver.messages.lookup(first, second);
  for (const RateMemory& m : kRateMemory) {
    // A word that the recorder's table lacks is skipped, even when its message matches.
    if (m.message == index && recorder_.words().present(m.word)) {
      // Kept as hex text, the form in which dispatch_function_key appends it to a request.
      state_.request_rates[static_cast<size_t>(m.word)] =
          byte_to_hex(link_.transmit_buffer[4]).view();
    }
  }
}

// The handler sees only the context and writes its frame through the writer into the transmit
// buffer. What it wants changed in the console comes back in the context and is carried over here
// once it has returned. A keyword without a handler sends nothing.
uint16_t Console::run_handler(int16_t code) {
  CommandHandler handler = keyword_handler(code);
  if (!handler) return 0;
  FrameWriter writer(link_.transmit_buffer);
  CommandContext context{input_.words, settings_, model_, writer};
  // These views cover all 40 characters, including the NULs that pad a shorter text.
  context.mail_message_text = std::string_view(state_.mail_message_text.data(), 40);
  context.user_message_text = std::string_view(state_.user_message_text.data(), 40);
  uint16_t n = handler(context);
  input_.argument_notes = context.notes;
  // Set but not cleared here, so a mark made earlier in the same dispatch survives; clearing is
  // left to dispatch_line.
  if (context.illegal_command) state_.illegal_command = true;
  apply_model_request(context.model_request, model_);
  if (context.show_reference_point) {
    show_reference_point_line(settings_.reference, begin_response());
  }
  return n;
}

// The console's own commands: one row each, carried out by the console rather than by a
// handler of commands/. The words of every other keyword go to its handler.
const Console::OwnCommand Console::kOwnCommands[] = {
    {kw::kQuit, &Console::command_quit},   {kw::kCid, &Console::command_cid},
    {kw::kDos, &Console::command_dos},     {kw::kCom, &Console::command_com},
    {kw::kPub, &Console::command_pub},     {kw::kServe, &Console::command_serve},
    {kw::kRun, &Console::command_run},     {kw::kRecord, &Console::command_record},
    {kw::kPause, &Console::command_pause}, {kw::kDsp6, &Console::command_dsp6},
    {kw::kHelp, &Console::command_help},   {kw::kUmpx, &Console::command_umpx},
    {kw::kMail, &Console::command_mail},   {kw::kPage, &Console::command_page},
    {kw::kNtrip, &Console::command_ntrip},
};

bool Console::carries_out(int16_t keyword) {
  for (const OwnCommand& own : kOwnCommands) {
    if (own.keyword == keyword) return true;
  }
  return false;
}

uint16_t Console::dispatch_keyword(int16_t code) {
  const CommandWords& words = input_.words;
  if (code == kNoKeyword) {
    // A NUL or carriage return in front means that nothing was typed, which is not an error.
    if (words.first(0) != '\0' && words.first(0) != '\r') {
      state_.illegal_command = true;
      state_.illegal_hint = nearest_keywords_hint(edition_.keywords, words.word(0));
    }
    return 0;
  }
  // The table is searched before the handlers, so its row wins for a keyword that has both. That
  // is the case for umpx and mail, whose methods call run_handler themselves once their text is
  // in.
  for (const OwnCommand& own : kOwnCommands) {
    if (own.keyword == code) return (this->*own.run)();
  }
  return run_handler(code);
}

uint16_t Console::command_quit() {
  end_program(true, 0);
  return 0;
}

uint16_t Console::command_cid() {
  draw_region(screen_, ScreenRegion::left_pane);
  PageContext context = page_context();
  show_banner(context);
  return 0;
}

uint16_t Console::command_com() {
  // Ports are counted from 0 inside and from 1 for the user: serial_port 0 prints as 1.
  begin_response().printf("Comport = %i\n", state_.serial_port + 1);
  return 0;
}

uint16_t Console::command_pub() {
  show_response(platform_.publisher ? platform_.publisher->report() : std::string(kPublishingOff));
  return 0;
}

uint16_t Console::command_serve() {
  show_response(platform_.serving ? platform_.serving->report() : std::string(kServingOff));
  return 0;
}

uint16_t Console::command_pause() {
  // A negative pause is none; a longer one than a century waits a century (the sum with
  // the clock must not overflow).
  constexpr long kLongestPause = 100L * 366 * 24 * 3600;
  const long seconds =
      std::clamp(args::integer(input_.words, 1, input_.argument_notes), 0L, kLongestPause);
  // Stored as a moment rather than a duration: a pause of 10 begun at second 1000 ends at 1010.
  state_.pause_until = platform_.clock.calendar_seconds() + seconds;
  return 0;
}

// The user message and the mail ask for their text first; the line that answers the
// prompt comes back as the keyword and goes to its handler.
uint16_t Console::command_umpx() {
  if (!state_.user_message_prompt_pending) return start_message_prompt(false);
  // Dropped before the handler runs, so that the next line is read as a command again whatever the
  // handler makes of this one.
  state_.user_message_prompt_pending = false;
  return run_handler(kw::kUmpx);
}

uint16_t Console::command_mail() {
  if (!state_.mail_prompt_pending) return start_message_prompt(true);
  state_.mail_prompt_pending = false;
  return run_handler(kw::kMail);
}

uint16_t Console::start_message_prompt(bool mail) {
  show_command_prompt(screen_);
  select_region(screen_, ScreenRegion::command_area);
  if (mail) {
    screen_.write("Enter Mail Message: ");
    // One column past the 20 characters of the prompt; the shorter prompt below has 15 and gives
    // 16.
    state_.cursor_column = 21;
    state_.mail_prompt_pending = true;
  } else {
    screen_.write("Enter Message: ");
    state_.cursor_column = 16;
    state_.user_message_prompt_pending = true;
  }
  state_.cursor_row = 1;
  if (mail) return 0;
  // The user message's arguments are read now; its frame goes after the message line.
  FrameWriter writer(link_.transmit_buffer);
  CommandContext context{input_.words, settings_, model_, writer};
  // The message is typed as a line of its own, with its own words, so the arguments have to be
  // used before it arrives. The results in the context are carried over as in run_handler.
  uint16_t n = handle_umpx_arguments(context);
  input_.argument_notes = context.notes;
  apply_model_request(context.model_request, model_);
  if (context.illegal_command) state_.illegal_command = true;
  return n;
}

uint16_t Console::command_ntrip() {
  CorrectionForwarder* corrections = platform_.corrections;
  if (corrections == nullptr) {
    show_response(std::string(kNtripOff));
    return 0;
  }
  // Without an argument the word is empty and matches none of the three tests, so the command just
  // reports.
  const std::string_view word = input_.words.argument_count() > 0 ? input_.words.word(1) : "";
  if (word == "off") corrections->set_enabled(false);
  if (word == "on") corrections->set_enabled(true);
  if (word == "table") show_source_table();
  // The report comes last so that it reflects a switch made by this same line. The clock's
  // nanoseconds are passed on as seconds.
  show_response(
      corrections->report(static_cast<double>(platform_.clock.realtime_nanoseconds()) * 1e-9));
  return 0;
}

void Console::show_source_table() {
  if (platform_.corrections == nullptr) return;
  apply_display_request(display_, {mode::help, kSourceTableRightPage, {}});
  draw_source_table(platform_.corrections->sources(), model_.position, screen_);
}

// Alone, the command steps through the group pages; with a word it tries a group first and then a
// keyword, so a group wins over a keyword of the same name.
uint16_t Console::command_help() {
  const CommandWords& words = input_.words;
  const HelpBook book(edition_.keywords, edition_.eight_channel());
  const size_t count = book.pages().size();
  std::optional<size_t> page;
  if (words.argument_count() == 0) {
    const bool shown = display_.display_mode == mode::help &&
                       display_.right_page == kHelpRightPage && display_.help_page >= 0;
    // Wraps after the last page: with 5 pages and index 4 showing, (4 + 1) % 5 is 0. When a
    // keyword's page or something else is showing, it starts at 0.
    page = shown ? (static_cast<size_t>(display_.help_page) + 1) % count : 0;
  } else {
    page = book.group_page(words.word(1));
  }
  std::optional<HelpPage> keyword_page;
  if (!page) keyword_page = book.keyword_page(words.word(1));
  if (!page && !keyword_page) {
    begin_response().printf("help: no keyword or group '%.12s'; help alone lists the groups",
                            std::string(words.word(1)).c_str());
    // Has the next dispatched line wipe this message.
    state_.response_to_clear = true;
    return 0;
  }
  // The index -1 marks a keyword's page, which has no place among the group pages. Both the bare
  // command and page_help test for it.
  apply_display_request(
      display_, {mode::help, kHelpRightPage, page ? static_cast<int16_t>(*page) : int16_t{-1}});
  if (page) {
    draw_help_page(book.pages()[*page], *page + 1, count, screen_);
  } else {
    draw_help_page(*keyword_page, 0, 0, screen_);
  }
  return 0;
}

// `page KEY` is the function key itself, for terminals that cannot send it: the key's
// request goes on as the typed frame it makes.
uint16_t Console::command_page() {
  const FunctionKey* key = function_key_named(input_.words.word(1));
  if (key == nullptr) {
    begin_response().printf("page: no key '%.12s'; help keys lists them with their words",
                            std::string(input_.words.word(1)).c_str());
    state_.response_to_clear = true;
    return 0;
  }
  dispatch_function_key(key->scan);
  CommandWords& words = input_.words;
  // Keys that only draw leave the word `page` here, and there is no frame to build.
  if (words.first(0) != '@') return 0;
  const uint16_t n = frame_from_hex_text(words.word(0), link_.transmit_buffer);
  if (n == 0) state_.illegal_command = true;
  return n;
}

// Returns false, with nothing touched, when the help pages are not showing, so that the caller can
// tell that the key was not used.
bool Console::page_help(int step) {
  if (display_.display_mode != mode::help || display_.right_page != kHelpRightPage) {
    return false;
  }
  const HelpBook book(edition_.keywords, edition_.eight_channel());
  const auto count = static_cast<int>(book.pages().size());
  // From one keyword's page, PgDn goes to the first page and PgUp to the last.
  const int from = display_.help_page >= 0 ? display_.help_page : (step > 0 ? -1 : 0);
  // In C++ the remainder of a negative number is negative, hence the second round: from page 0 of
  // 6 with step -1, -1 % 6 is -1, adding 6 gives 5, and 5 % 6 stays 5.
  const int page = ((from + step) % count + count) % count;
  apply_display_request(display_, {{}, {}, static_cast<int16_t>(page)});
  draw_help_page(book.pages()[static_cast<size_t>(page)], static_cast<size_t>(page) + 1,
                 static_cast<size_t>(count), screen_);
  // Drawing the page moved the cursor; this puts it back where the user was typing.
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
  return true;
}

uint16_t Console::command_record() {
  const CommandWords& words = input_.words;
  // The full program takes the 8-channel variant when the first argument holds an 8.
  const bool eight = edition_.eight_channel() && words.word(1).find('8') != std::string_view::npos;
  RecordResponse response =
      record_command(recorder_, words, pc_date(), eight, !edition_.receiver.logs.extended_log,
                     model_.link_unit.coordinate_system);
  if (response.illegal) state_.illegal_command = true;
  if (!response.message.empty()) show_response(response.message, response.from_first_column);
  // Must follow show_response, which starts the answer afresh and would lose the note. A second
  // argument starting with c gets no note.
  if (!response.illegal && words.first(2) != 'c') note_other_channel_word(words.word(1));
  return 0;
}

// Some data come in one message from 6-channel receivers and in another from 8-channel
// ones, each recorded by its own word: a file opened for the other kind never gets a row.
void Console::note_other_channel_word(std::string_view word) {
  struct ChannelWords {
    int16_t six;
    int16_t eight;
    const char* data;
  };
  constexpr ChannelWords kChannelWords[] = {
      {rec::pos, rec::ps8, "positions"},
      {rec::rng, rec::rg8, "ranges"},
      {rec::ext, rec::et8, "solutions"},
  };
  const RecordWord* entry = recorder_.words().find(word);
  if (entry == nullptr) return;
  for (const ChannelWords& pair : kChannelWords) {
    // Recording rec::pos with 8 channels makes six_word true, and the note then names the word for
    // rec::ps8. A channel count other than 6 or 8 gives no note.
    const bool six_word = entry->code == pair.six && state_.channel_count == 8;
    const bool eight_word = entry->code == pair.eight && state_.channel_count == 6;
    if (!six_word && !eight_word) continue;
    // begin_response is avoided because it would start over the answer that command_record may
    // just have shown; the note goes on the row below it.
    response_.select();
    response_has_text_ = true;
    response_.gotoxy(1, 2);
    response_.printf("%s records %d-channel %s; this receiver has %d channels: use record %s",
                     entry->word, six_word ? 6 : 8, pair.data, state_.channel_count,
                     recorder_.words().at(six_word ? pair.eight : pair.six).word);
    state_.response_to_clear = true;
  }
}

uint16_t Console::command_dsp6() {
  const char first = input_.words.first(1);
  FrameWriter writer(link_.transmit_buffer);
  if (first == '1') {
    if (recorder_.is_recording(rec::dsp)) {
      begin_response().printf("%s is already open for recording.\r\n",
                              recorder_.words().at(rec::dsp).file_name.c_str());
      // With the file already open no frame is sent either; the message is the whole effect.
      return 0;
    }
    RecordResponse response = recorder_.open_new(rec::dsp, pc_date());
    if (!response.message.empty()) show_response(response.message, response.from_first_column);
    return encode_dsp(settings_, writer, 1);
  }
  if (first == '0') {
    RecordResponse response = recorder_.close(rec::dsp);
    if (!response.message.empty()) show_response(response.message, response.from_first_column);
    return encode_dsp(settings_, writer, 0);
  }
  return 0;
}

uint16_t Console::command_run() {
  std::string name(run_argument(input_.line_as_given));
  if (name.empty()) return 0;
  // Only one file is open at a time: a run inside a command file replaces that file, and its
  // remaining lines are not read. The depth therefore counts the length of the chain, which stops
  // two files that run each other from going on forever. A typed run starts a new chain at 0.
  if (input_.line_from_file) {
    if (input_.run_depth >= InputState::kRunDepthLimit) {
      // The running file is ended as well, so that its later lines do not carry on after the
      // refusal.
      end_command_file();
      begin_response().printf("%s not run: command files nested deeper than %d", name.c_str(),
                              InputState::kRunDepthLimit);
      state_.response_to_clear = true;
      return 0;
    }
    ++input_.run_depth;
  } else {
    input_.run_depth = 0;
  }
  // Comes before the new file is opened, so the old one is over even if the new one cannot be
  // opened. Ending it also writes its playback summary.
  if (input_.run_file) end_command_file();
  const std::filesystem::path path = resolve_run_file(directory_, name);
  // The last component's extension chooses the kind of file.
  const std::string last = std::filesystem::path(name).filename().string();
  const bool binary = last.size() >= 4 && ends_with_ignoring_case(last, ".bin");
  const bool frames = last.size() >= 4 && ends_with_ignoring_case(last, ".all");
  // Non-blocking, so that a FIFO cannot hold the console in open().
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  // The check is made on the open descriptor, not on the path, so the type and the size used below
  // belong to the very file that will be read.
  const bool regular = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  // On success the stream owns the descriptor, and the fclose in end_command_file closes both. If
  // fdopen fails the descriptor is still ours and is closed below.
  if (regular) input_.run_file = fdopen(fd, binary ? "rb" : "r");
  if (!input_.run_file) {
    if (fd >= 0) ::close(fd);
    ResponseWriter& out = begin_response();
    // A failed fdopen on a regular file falls in the other branch, together with a failed open.
    if (fd >= 0 && !regular) {
      out.printf("%s is not a regular file", name.c_str());
    } else {
      out.printf("Could not open %s for reading.\r\n", name.c_str());
    }
    input_.run_file_name.clear();
    state_.response_to_clear = true;
    return 0;
  }
  input_.run_file_name = name;
  const auto size = static_cast<uintmax_t>(status.st_size);
  link_.byte_playback = binary;
  // The counter has 32 bits, so a file of 3 GB is counted as 2147483647 bytes rather than wrapping
  // to a negative number.
  link_.playback_remaining = static_cast<int32_t>(std::min<uintmax_t>(size, INT32_MAX));
  state_.command_file_active = true;
  if (frames) link_.loopback_mode = true;
  // Only the two playback kinds are tallied; a plain command file ends without a summary.
  if (binary || frames) start_playback_tally(last, frames);
  return 0;
}

// May be called with no file open. For a playback it also turns the tally into the text that
// show_playback_summary displays later, so the order is first this, then that.
void Console::end_command_file() {
  if (input_.run_file) std::fclose(input_.run_file);
  input_.run_file = nullptr;
  state_.command_file_active = false;
  link_.byte_playback = false;
  if (!playback_.active) return;
  // A frames file is fed to the decoders only while it runs: afterwards commands go to
  // the receiver again, rather than being answered by the console itself.
  if (playback_.frames_file) {
    link_.loopback_mode = false;
    link_.loopback_length = 0;
  }
  // The first part takes at most 74 characters, with a name cut at 30 and two counts of 10 digits.
  // The time part adds at most 38, so both fit with their NUL.
  char line[120];
  const PlaybackTally& t = playback_;
  int n = std::snprintf(line, sizeof line, "Played %.30s: %u %s, %u bad, ", t.name.c_str(),
                        t.frames, t.frames == 1 ? "frame" : "frames", t.bad);
  if (t.timed) {
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                  "receiver time %02u:%02u:%02u to %02u:%02u:%02u", t.first_time[0],
                  t.first_time[1], t.first_time[2], t.last_time[0], t.last_time[1], t.last_time[2]);
  } else {
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "no receiver time");
  }
  playback_summary_ = line;
  // Last, because t refers to this same object.
  playback_ = PlaybackTally{};
}

void Console::start_playback_tally(const std::string& name, bool frames_file) {
  playback_ = PlaybackTally{};
  playback_.active = true;
  playback_.frames_file = frames_file;
  playback_.name = name;
}

void Console::count_playback_frame(const ReceiveResult& result) {
  if (!playback_.active) return;
  if (!result.frame_ok) {
    // A result with no bytes received is not a bad frame, merely nothing to count.
    if (result.received_count > 0) ++playback_.bad;
    return;
  }
  ++playback_.frames;
  if (result.message_index != msg::Ba && result.message_index != msg::Ea) return;
  // The time is taken from the model, so this frame must already have been decoded into it.
  const PositionStatus& p = model_.position;
  const std::array<uint8_t, 3> time{p.hour, p.minutes,
                                    static_cast<uint8_t>(std::clamp(p.seconds, 0.0, 59.0))};
  // Only the first timed frame sets the start; every timed frame moves the end.
  if (!playback_.timed) playback_.first_time = time;
  playback_.last_time = time;
  playback_.timed = true;
}

// From column 11 of the response line (behind "Response: "), or from column 1 of the
// row below a line already shown (`below`); a line too long for its row goes on below,
// under its start, after its last comma that fits.
void Console::show_playback_summary(bool below) {
  if (playback_summary_.empty()) return;
  const int column = below ? 1 : 11;
  int row = below ? 2 : 1;
  // From column 11 this leaves 69 characters and from column 1 it leaves 79, so column 80 stays
  // free either way.
  const size_t room = static_cast<size_t>(80 - column);
  std::string_view text = playback_summary_;
  // With a line already on the first row, starting a new response would lose it.
  if (!below) begin_response();
  response_.select();
  response_has_text_ = true;
  response_.gotoxy(column, row);
  if (text.size() > room) {
    // The blank that ends the first part is dropped.
    size_t cut = text.rfind(", ", room - 1);
    if (cut != std::string_view::npos) ++cut;
    if (cut == std::string_view::npos) cut = text.rfind(' ', room);
    const bool at_blank = cut != std::string_view::npos;
    if (!at_blank) cut = room;
    response_.write(text.substr(0, cut));
    text.remove_prefix(cut + (at_blank ? 1 : 0));
    response_.gotoxy(column, ++row);
  }
  response_.write(text.substr(0, room));
  // Emptied once shown, so that a second call does nothing.
  playback_summary_.clear();
  // A bad-data line the playback ended with is replaced (or followed) by the summary,
  // which the next valid frame must not clear.
  state_.bad_data_shown = false;
  state_.response_to_clear = true;
  select_region(screen_, ScreenRegion::command_area);
  screen_.gotoxy(state_.cursor_column, state_.cursor_row);
}

uint16_t Console::command_dos() {
  platform_.terminal.suspend();
  std::string error = platform_.shell.run_command_processor();
  // Runs whether or not the shell started, and before anything is drawn, since both branches below
  // write to the screen.
  platform_.terminal.resume();
  if (error.empty()) {
    draw_region(screen_, ScreenRegion::left_pane);
    draw_region(screen_, ScreenRegion::right_pane);
    draw_region(screen_, ScreenRegion::command_area);
    // The shell may have left anything on the screen, so the response line is redrawn along with
    // the panes.
    response_.redraw();
    response_has_text_ = false;
  } else {
    begin_response().printf("Can't execute shell: %s \r", error.c_str());
  }
  return 0;
}

CalendarTime Console::pc_date() {
  LocalTime now = platform_.clock.local_time();
  CalendarTime t;
  t.year = static_cast<uint16_t>(now.year);
  t.month = static_cast<uint8_t>(now.month);
  t.day = static_cast<uint8_t>(now.day);
  t.hour = static_cast<uint8_t>(now.hour);
  t.minutes = static_cast<uint8_t>(now.minute);
  t.seconds = now.second;
  return t;
}

}  // namespace rx
