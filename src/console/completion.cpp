#include "console/completion.h"

#include <algorithm>
#include <system_error>

#include "console/function_keys.h"
#include "console/help.h"

namespace rx {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Typed words are taken without regard to case, as the line is folded to lower case
// before it is dispatched (and file names are found so by `run`).
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// The words of the line before the one being completed.
std::vector<std::string_view> words_before(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// The files of the directory that `word` names up to its last "/", whose names begin
// with the rest of it; directories end in "/". Hidden ones only when asked for by a
// leading dot.
std::vector<std::string> file_candidates(std::string_view word,
                                         const std::filesystem::path& directory) {
  const size_t slash = word.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : word.substr(0, slash + 1);
  const std::string_view prefix = word.substr(folder.size());
  std::filesystem::path where(folder);
  if (folder.empty()) {
    where = directory;
  } else if (where.is_relative()) {
    where = directory / where;
  }
  // A directory of very many files is not read to its end for one key.
  constexpr size_t kMostEntries = 10000;
  std::vector<std::string> found;
  std::error_code error;
  size_t seen = 0;
  for (std::filesystem::directory_iterator it(where, error), end; !error && it != end;
       it.increment(error)) {
    if (++seen > kMostEntries) break;
    const std::string name = it->path().filename().string();
    if (name.starts_with('.') && !prefix.starts_with('.')) continue;
    if (!starts_with_ignoring_case(name, prefix)) continue;
    std::error_code type_error;
    const bool is_directory = it->is_directory(type_error);
    found.push_back(std::string(folder) + name + (is_directory ? "/" : ""));
  }
  return found;
}

size_t common_prefix(const std::vector<std::string>& words) {
  size_t n = words.front().size();
  for (const std::string& w : words) {
    size_t k = 0;
    while (k < n && k < w.size() && w[k] == words.front()[k]) ++k;
    n = k;
  }
  return n;
}

}  // namespace

std::string nearest_keywords_hint(const KeywordTable& keywords, std::string_view word) {
  // The response line holds 70 characters behind "Response: ", the illegal-command
  // text takes 34 of them.
  constexpr size_t kRoom = 70 - 34;
  const std::vector<int16_t> nearest = keywords.nearest(word, 3);
  if (nearest.empty()) return {};
  const std::string_view first = kFullKeywordTable[nearest[0]].keyword;
  const std::string tail = "?  help " + std::string(first);
  std::string hint = "  did you mean " + std::string(first);
  for (size_t i = 1; i < nearest.size(); ++i) {
    const std::string more = std::string(i + 1 == nearest.size() ? " or " : ", ") +
                             kFullKeywordTable[nearest[i]].keyword;
    if (hint.size() + more.size() + tail.size() > kRoom) break;
    hint += more;
  }
  return hint + tail;
}

Completion complete_word(std::string_view typed, size_t cursor, const KeywordTable& keywords,
                         const std::filesystem::path& directory) {
  cursor = std::min(cursor, typed.size());
  const size_t space = typed.substr(0, cursor).rfind(' ');
  Completion result;
  result.word_start = space == std::string_view::npos ? 0 : space + 1;
  const std::string_view word = typed.substr(result.word_start, cursor - result.word_start);
  result.word = std::string(word);
  if (cursor < typed.size() && typed[cursor] != ' ') return result;  // inside a word

  const std::vector<std::string_view> before = words_before(typed.substr(0, result.word_start));
  const std::string first = before.empty() ? std::string() : lowered(before[0]);
  std::vector<std::string> candidates;
  bool files = false;
  const auto add_keywords = [&] {
    for (const KeywordRow& row : kFullKeywordTable) {
      if (keywords.contains(row.code) && starts_with_ignoring_case(row.keyword, word)) {
        candidates.emplace_back(row.keyword);
      }
    }
  };
  if (before.empty()) {
    if (word.empty()) return result;  // a list of every keyword is what help is for
    add_keywords();
  } else if (before.size() == 1 && first == "run") {
    files = true;
    candidates = file_candidates(word, directory);
  } else if (before.size() == 1 && first == "help") {
    add_keywords();
    for (std::string_view name : help_group_names()) {
      if (starts_with_ignoring_case(name, word)) candidates.emplace_back(name);
    }
  } else if (before.size() == 1 && first == "page") {
    for (const FunctionKey& key : kFunctionKeys) {
      if (starts_with_ignoring_case(key.word, word)) candidates.emplace_back(key.word);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  if (candidates.empty()) return result;
  if (candidates.size() == 1) {
    const std::string& only = candidates.front();
    result.word = only + (files ? "" : " ");
    return result;
  }
  const size_t shared = common_prefix(candidates);
  if (shared > word.size()) {
    result.word = candidates.front().substr(0, shared);
  } else {
    result.candidates = std::move(candidates);
  }
  return result;
}

}  // namespace rx
