#include "record/log_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace rx {

void WriteErrors::note(std::string_view file_name, int error_number) {
  std::string text(file_name);
  text += ": ";
  text += std::strerror(error_number);
  pending_.push_back(std::move(text));
}

std::string WriteErrors::take() {
  if (pending_.empty()) return {};
  std::string first = std::move(pending_.front());
  pending_.pop_front();
  return first;
}

int LogFile::open(const std::filesystem::path& path, std::string_view name, const char* mode,
                  Kind kind, WriteErrors& errors) {
  close();
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) return errno != 0 ? errno : EIO;
  file_ = f;
  kind_ = kind;
  name_ = name;
  errors_ = &errors;
  error_noted_ = false;
  return 0;
}

int LogFile::create(const std::filesystem::path& path, std::string_view name, Kind kind,
                    WriteErrors& errors) {
  // "x": fail instead of truncating a file that appeared since the name was chosen;
  // "e": the shell started by the console does not inherit the descriptor.
  return open(path, name, "wbxe", kind, errors);
}

int LogFile::open_append(const std::filesystem::path& path, std::string_view name,
                         WriteErrors& errors) {
  return open(path, name, "abe", Kind::text, errors);
}

void LogFile::note_error(int error_number) {
  if (error_noted_ || errors_ == nullptr) return;
  error_noted_ = true;
  errors_->note(name_, error_number != 0 ? error_number : EIO);
}

void LogFile::write_bytes(const char* bytes, size_t count) {
  if (file_ == nullptr || count == 0) return;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) {
    note_error(errno);
    std::clearerr(file_);
  }
}

void LogFile::text(std::string_view piece) {
  if (kind_ == Kind::binary) {
    write_bytes(piece.data(), piece.size());
    return;
  }
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      write_bytes(piece.data(), piece.size());
      return;
    }
    write_bytes(piece.data(), end);
    write_bytes("\r\n", 2);
    piece.remove_prefix(end + 1);
  }
}

void LogFile::print(const char* format, ...) {
  if (file_ == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(scratch_.data(), scratch_.size(), format, args);
  va_end(args);
  if (length >= 0 && static_cast<size_t>(length) >= scratch_.size()) {
    scratch_.resize(static_cast<size_t>(length) + 1);
    length = std::vsnprintf(scratch_.data(), scratch_.size(), format, again);
  }
  va_end(again);
  if (length > 0) text(std::string_view(scratch_.data(), static_cast<size_t>(length)));
}

void LogFile::put(uint8_t byte) {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fputc(byte, file_) == EOF) {
    note_error(errno);
    std::clearerr(file_);
  }
}

void LogFile::flush() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0) {
    note_error(errno);
    std::clearerr(file_);
  }
}

void LogFile::close() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fclose(file_) != 0) note_error(errno);
  file_ = nullptr;
  name_.clear();
}

}  // namespace rx
