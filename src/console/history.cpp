#include "console/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace rx {

namespace {

// The directory of the file, and those above it that are missing, made for the user
// only. Returns a descriptor of the directory (not followed if it is a link), or -1.
int open_directory(const std::filesystem::path& directory) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : directory) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A line of the file: no terminators or other control characters inside it.
std::string clean(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out.push_back(c);
  }
  return out;
}

}  // namespace

CommandHistory::CommandHistory(std::filesystem::path file) : file_(std::move(file)) {
  load();
  shown_ = lines_.size();
}

void CommandHistory::add(std::string_view line) {
  end_recall();
  std::string kept = clean(line);
  if (kept.empty() || (!lines_.empty() && lines_.back() == kept)) return;
  lines_.push_back(std::move(kept));
  if (lines_.size() > kLimit) lines_.erase(lines_.begin());
  shown_ = lines_.size();
  save();
}

std::optional<std::string> CommandHistory::older(std::string_view being_typed) {
  if (!recalling_) {
    being_typed_.assign(being_typed);
    shown_ = lines_.size();
    recalling_ = true;
  }
  if (shown_ == 0) return std::nullopt;
  --shown_;
  return lines_[shown_];
}

std::optional<std::string> CommandHistory::newer() {
  if (!recalling_ || shown_ >= lines_.size()) return std::nullopt;
  ++shown_;
  if (shown_ == lines_.size()) {
    recalling_ = false;
    return being_typed_;
  }
  return lines_[shown_];
}

void CommandHistory::end_recall() {
  recalling_ = false;
  shown_ = lines_.size();
  being_typed_.clear();
}

void CommandHistory::load() {
  if (file_.empty()) return;
  const int directory =
      ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) return;
  const int fd =
      ::openat(directory, file_.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  ::close(directory);
  if (fd < 0) return;
  struct stat status {};
  // A history is a small regular file; anything else is left alone.
  constexpr off_t kMaxSize = 1 << 20;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxSize) {
    ::close(fd);
    return;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = clean(std::string_view(text).substr(start, end - start));
    if (!line.empty()) lines_.push_back(std::move(line));
    start = end + 1;
  }
  if (lines_.size() > kLimit) lines_.erase(lines_.begin(), lines_.end() - kLimit);
}

// Written to a new file beside it, then put in its place in one step, so that a reader
// (another console) sees the old history or the new one, never half of one.
void CommandHistory::save() const {
  if (file_.empty()) return;
  const int directory = open_directory(file_.parent_path());
  if (directory < 0) return;
  const std::string name = file_.filename().string();
  const std::string temporary = name + "." + std::to_string(::getpid()) + ".new";
  ::unlinkat(directory, temporary.c_str(), 0);
  const int fd = ::openat(directory, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    ::close(directory);
    return;
  }
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  bool ok = write_all(fd, text);
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    ::unlinkat(directory, temporary.c_str(), 0);
  }
  ::close(directory);
}

std::filesystem::path history_file_from_environment() {
  std::filesystem::path state;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    state = std::filesystem::path(home) / ".local" / "state";
  }
  return state / "rxconsole" / "history";
}

}  // namespace rx
