// Writes what the man pages and the bash completion are made from: the rows of each
// program's --help (as scdoc) and a completion script built from the same rows. Run by
// the build, not installed.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/usage.h"
#include "record/record_words.h"
#include "sim/options.h"
#include "tools/rxlog.h"
#include "tools/station_config.h"

namespace {

// One table of programs and their usage rows feeds both outputs: main prints one section of one
// program through print_man_rows, while write_completion turns the option rows of all of them into
// shell functions. A row's name is plain text that is taken apart by its last blank, its ", "
// separators and a bracket. The kinds that value_completion returns end up in the generated
// _rx_option_kind, and the case labels in _rx_complete must match them. The spans only view rows
// that are owned elsewhere.
struct ProgramRows {
  const char* program;
  std::span<const rx::UsageRow> options;
  std::span<const rx::UsageRow> environment;
  std::span<const rx::UsageRow> keys;
};

// The order here is the order of the case branches and of the names on the script's last line. An
// empty span marks a section the program doesn't have.
std::vector<ProgramRows> programs() {
  return {
      {"rxconsole", rx::console_option_rows(), rx::console_environment_rows(),
       rx::console_key_rows()},
      {"rxconsole6", rx::console_option_rows(), rx::console_environment_rows(),
       rx::console_key_rows()},
      {"rxlog", rx::rxlog_option_rows(), rx::rxlog_environment_rows(), {}},
      {"rxsim", rx::sim::kOptionRows, {}, {}},
      {"rxstation", rx::station_option_rows(), rx::station_environment_rows(), {}},
  };
}

// The words that rxlog --record takes: the recordable words that a capture can give.
std::string capture_record_words() {
  std::string words;
  // A row's index is the code of its word, which is what lets it be compared with the constants of
  // rx::rec.
  for (size_t code = 0; code < rx::kRecordWordRows.size(); ++code) {
    const rx::RecordWordRow& row = rx::kRecordWordRows[code];
    const auto c = static_cast<int16_t>(code);
    if (!row.recordable || c == rx::rec::bin || c == rx::rec::evt) continue;
    if (!words.empty()) words += ' ';
    words += row.word;
  }
  return words;
}

// What completes the value of an option, from the placeholder its row names: files,
// folders, the record words or the alternatives written a|b.
std::string value_completion(std::string_view placeholder) {
  // The optional form arrives with its brackets on, because completion_table passes on everything
  // from the '['.
  if (placeholder == "FILE" || placeholder == "[=FILE]") return "file";
  if (placeholder == "DIR") return "dir";
  if (placeholder == "WORDS") return "words";
  if (placeholder.find('|') != std::string_view::npos) {
    std::string words(placeholder);
    // compgen -W splits its list at blanks, so "a|b" leaves here as "list:a b".
    for (char& c : words) c = c == '|' ? ' ' : c;
    return "list:" + words;
  }
  return "none";  // a number, a URL: nothing to offer
}

// One row's names ("-r, --record WORDS") as "NAME KIND" lines, KIND "flag" for an
// option without a value.
void completion_table(std::FILE* out, std::span<const rx::UsageRow> rows) {
  for (const rx::UsageRow& row : rows) {
    std::string_view text = row.name;
    std::string_view placeholder;
    const size_t blank = text.rfind(' ');
    // The last word is a placeholder only if it doesn't start with '-': "-r, --record WORDS" gives
    // WORDS, while in "-r, --record" the last blank merely separates two names. A placeholder must
    // therefore be a single word.
    if (blank != std::string_view::npos && text[blank + 1] != '-') {
      placeholder = text.substr(blank + 1);
      text = text.substr(0, blank);
    }
    std::string_view json_style;
    while (!text.empty()) {
      const size_t comma = text.find(", ");
      std::string_view name = text.substr(0, comma);
      // Without a further comma the rest becomes empty, which ends the loop after this name.
      text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 2);
      // All names of a row share its placeholder, so -r and --record both get the kind "words"; a
      // bracket replaces it for its own name only.
      std::string_view own = placeholder;
      if (const size_t bracket = name.find('['); bracket != std::string_view::npos) {
        json_style = name.substr(bracket);  // --json[=FILE]
        name = name.substr(0, bracket);
        own = json_style;
      }
      // The name is a view into the row's text with no terminator of its own, hence the explicit
      // length.
      std::fprintf(out, "      %.*s) kind='%s' ;;\n", static_cast<int>(name.size()), name.data(),
                   own.empty() ? "flag" : value_completion(own).c_str());
    }
  }
}

void write_completion(std::FILE* out) {
  std::fprintf(out,
               "# bash completion of the receiver console's programs; made by the build\n"
               "# from the rows of their --help.\n"
               "_rx_record_words='%s'\n\n",
               capture_record_words().c_str());
  std::fputs(
      "# The kind of value that option $1 of program $2 takes (flag when none).\n"
      "_rx_option_kind() {\n"
      "  local kind=unknown\n"
      "  case $2 in\n",
      out);
  for (const ProgramRows& p : programs()) {
    std::fprintf(out, "  %s)\n    case $1 in\n", p.program);
    completion_table(out, p.options);
    std::fputs("    esac ;;\n", out);
  }
  std::fputs("  esac\n  printf '%s' \"$kind\"\n}\n\n", out);
  std::fputs("_rx_options() {\n  case $1 in\n", out);
  for (const ProgramRows& p : programs()) {
    std::string names;
    // Names are split as in completion_table, and the two must stay in step, or an option would be
    // offered without its kind being known.
    for (const rx::UsageRow& row : p.options) {
      std::string_view text = row.name;
      const size_t blank = text.rfind(' ');
      if (blank != std::string_view::npos && text[blank + 1] != '-') text = text.substr(0, blank);
      while (!text.empty()) {
        const size_t comma = text.find(", ");
        std::string_view name = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 2);
        // With no bracket, find gives npos and the whole name is kept.
        name = name.substr(0, name.find('['));
        if (!names.empty()) names += ' ';
        names += name;
      }
    }
    // fprintf needs %%s to write the shell's own %s; the fputs calls write theirs unescaped.
    std::fprintf(out, "  %s) printf '%%s' '%s' ;;\n", p.program, names.c_str());
  }
  std::fputs("  esac\n}\n\n", out);
  // The kinds flag and unknown match no label, so control goes on to option names or files. For a
  // comma list such as "pos,al", done keeps "pos,", only "al" is matched, and -P puts the prefix
  // back; nospace lets another comma follow.
  std::fputs(
      "_rx_complete() {\n"
      "  local program=${1##*/} cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
      "  [[ $COMP_CWORD -gt 0 ]] && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  COMPREPLY=()\n"
      "  local kind\n"
      "  kind=$(_rx_option_kind \"$prev\" \"$program\")\n"
      "  case $kind in\n"
      "    file) COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames; return ;;\n"
      "    dir) COMPREPLY=($(compgen -d -- \"$cur\")); compopt -o filenames; return ;;\n"
      "    words)\n"
      "      local done=\n"
      "      [[ $cur == *,* ]] && done=${cur%,*},\n"
      "      COMPREPLY=($(compgen -P \"$done\" -W \"$_rx_record_words\" -- \"${cur##*,}\"))\n"
      "      compopt -o nospace\n"
      "      return ;;\n"
      "    list:*) COMPREPLY=($(compgen -W \"${kind#list:}\" -- \"$cur\")); return ;;\n"
      "    none) return ;;\n"
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$(_rx_options \"$program\")\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  case $program in\n"
      "    rxlog) COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames ;;\n"
      "    rxsim | rxstation) COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames ;;\n"
      "  esac\n"
      "}\n",
      out);
  // A program added to programs() is registered here by itself, but file arguments are offered
  // only to those named in the fixed text above.
  std::fputs("complete -F _rx_complete", out);
  for (const ProgramRows& p : programs()) std::fprintf(out, " %s", p.program);
  std::fputs("\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "completion") == 0) {
    write_completion(stdout);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: rx_docs PROGRAM options|environment|keys | rx_docs completion\n");
    return 2;
  }
  for (const ProgramRows& p : programs()) {
    if (std::strcmp(argv[1], p.program) != 0) continue;
    const std::string_view part = argv[2];
    const auto rows = part == "options"       ? p.options
                      : part == "environment" ? p.environment
                      : part == "keys"        ? p.keys
                                              : std::span<const rx::UsageRow>();
    // An empty span can't tell an unknown part from an empty section, so the name decides: "rxsim
    // keys" exits with 0, while a misspelt part leaves the loop for the error below and exits with
    // 2.
    if (part != "options" && part != "environment" && part != "keys") break;
    rx::print_man_rows(stdout, rows);
    return 0;
  }
  std::fprintf(stderr, "rx_docs: no such program or part: %s %s\n", argv[1], argv[2]);
  return 2;
}
