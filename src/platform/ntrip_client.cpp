/*
 * Keeps a connection to an NTRIP caster on a thread of its own and hands the received bytes to the
 * caller through a ring buffer. The thread loops in run(): each session() connects with libcurl,
 * sends a request and reads the answer, which turns out to be a stream, a source table or a
 * refusal, and then a growing pause follows. Caller and thread share the status, sources, position
 * sentence and ring under one mutex. One eventfd tells the caller that bytes or a new state are
 * there, another ends the thread's waits when the client is destroyed. Address and source-table
 * parsing stand apart as plain functions.
 */
#include "platform/ntrip_client.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>
#include <thread>

namespace rx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFirstRetrySeconds = 1;
constexpr int kLastRetrySeconds = 30;
constexpr size_t kStreamBuffer = 65536;  // what waits for the caller
constexpr size_t kHeadLimit = 16384;     // a status line and headers longer than this are not NTRIP
// A table that grows past this is closed at that point, and the lines that came are still parsed.
constexpr size_t kTableLimit = 1 << 20;

// Takes three bytes at a time as 24 bits and writes them as four digits of 6 bits. A short last
// group is filled with zero bits and padded: "ab" has n = 2, so v is 0x616200, digits 0 to 2 are
// written and the fourth place is '=', giving "YWI=".
std::string base64(std::string_view in) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    const size_t n = std::min<size_t>(3, in.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<uint8_t>(in[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

// A text shorter than the prefix does not match. The casts matter: tolower is undefined for a
// negative char, and the bytes come from the network.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Takes '\r' off the end as well, so a line cut at '\n' loses its carriage return. A '\n' itself
// stays, which is why request() strips line ends separately.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Chunked transfer coding taken off a body, a piece at a time.
class Dechunker {
 public:
  // Appends the data of `in` to `out`; false once the last chunk has come or the coding
  // is broken.
  bool take(std::string_view in, std::string& out) {
    // Goes byte by byte and keeps its state in members, so a chunk size, a chunk or its line end
    // may be split between two calls at any point. Data decoded before a false return is already
    // in `out`, and callers must still use it.
    for (char c : in) {
      switch (state_) {
        case State::size:
          if (c == '\n') {
            if (!digits_) return broken();
            // A chunk of size 0 is the last one. Entering data only with a size above 0 keeps the
            // countdown there from wrapping below zero.
            state_ = remaining_ == 0 ? State::done : State::data;
            if (state_ == State::done) return false;
          } else if (c == ';' || c == '\r' || c == ' ') {
            // What follows the size up to the line's end, such as a chunk extension, is passed
            // over.
            skipping_ = true;
          } else if (!skipping_) {
            const int d =
                std::isxdigit(static_cast<unsigned char>(c))
                    ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                   : (std::tolower(c) - 'a' + 10))
                    : -1;
            // Tested before the multiplication, so the size stays below about 2^44 and cannot
            // overflow size_t on a 64-bit system. A size line "1a" counts 1, then 1 * 16 + 10 = 26
            // bytes.
            if (d < 0 || remaining_ > (size_t{1} << 40)) return broken();
            remaining_ = remaining_ * 16 + static_cast<size_t>(d);
            digits_ = true;
          }
          break;
        case State::data:
          out += c;
          if (--remaining_ == 0) state_ = State::data_end;
          break;
        case State::data_end:
          if (c == '\n') {
            // remaining_ is already 0 here, since that is what ended the data, so only the two
            // flags need a reset before the next size line.
            state_ = State::size;
            digits_ = skipping_ = false;
          } else if (c != '\r') {
            return broken();
          }
          break;
        case State::done:
          return false;
      }
    }
    return true;
  }
  bool failed() const { return failed_; }

 private:
  enum class State { size, data, data_end, done };
  bool broken() {
    failed_ = true;
    return false;
  }
  State state_ = State::size;
  size_t remaining_ = 0;
  bool digits_ = false;
  bool skipping_ = false;
  bool failed_ = false;
};

// The public methods run on the caller's thread, the private ones on thread_, apart from wake(),
// which read() calls too. The mutex is not recursive, so set_state() and deliver(), which lock it
// themselves, must be called without it held.
class CurlNtripClient final : public NtripClient {
 public:
  explicit CurlNtripClient(NtripSettings settings)
      : settings_(std::move(settings)),
        endpoint_(ntrip_endpoint(settings_.address)),
        wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
        stop_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    status_.state = "connecting to " + endpoint_;
    // Started in the body, once every member is set, because run() uses them from its first step.
    thread_ = std::thread([this] { run(); });
  }
  ~CurlNtripClient() override {
    // The flag is set before the descriptor is written, so a wait that wakes up finds it true. The
    // join comes before the closes, as the thread polls and writes both descriptors until it ends.
    stopping_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stop_fd_, &one, sizeof one);
    thread_.join();
    ::close(wake_fd_);
    ::close(stop_fd_);
  }

  int wake_fd() const override { return wake_fd_; }

  // Copies out up to out.size() of the oldest bytes and returns how many; 0 is normal, since a
  // change of state wakes the caller too.
  size_t read(std::span<uint8_t> out) override {
    uint64_t count = 0;
    // The wake count is cleared before the buffer is looked at. The other way round, bytes
    // delivered between the two steps would lose their wake and lie there until the next delivery.
    [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    const size_t taken = std::min(out.size(), buffered_);
    for (size_t i = 0; i < taken; ++i) out[i] = buffer_[(start_ + i) % buffer_.size()];
    start_ = (start_ + taken) % buffer_.size();
    buffered_ -= taken;
    // When `out` was too small for everything, the descriptor is made readable again, so a caller
    // that reads once per wake still gets the rest.
    if (buffered_ > 0) wake();
    return taken;
  }

  void set_position_sentence(std::string_view sentence) override {
    std::lock_guard lock(mutex_);
    sentence_.assign(sentence);
  }

  NtripStatus status() const override {
    std::lock_guard lock(mutex_);
    NtripStatus s = status_;
    if (!s.connected && retry_at_) {
      // Rounded up and held at 1 or more: with 2.1 s left the caller sees 3, and a retry time just
      // reached or passed shows 1, not 0.
      const auto left = std::chrono::ceil<std::chrono::seconds>(*retry_at_ - Clock::now());
      s.retry_seconds = static_cast<int>(std::max<int64_t>(left.count(), 1));
    }
    return s;
  }

  std::vector<NtripSource> sources() const override {
    std::lock_guard lock(mutex_);
    return sources_;
  }

 private:
  // The eventfd adds up its writes, so several wakes before a read() count as one. It is
  // non-blocking, so neither side can hang on it.
  void wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }

  void set_state(std::string state, bool connected) {
    std::lock_guard lock(mutex_);
    status_.state = std::move(state);
    status_.connected = connected;
    if (connected) retry_at_.reset();
    wake();
  }

  void deliver(std::string_view bytes) {
    if (bytes.empty()) return;
    std::lock_guard lock(mutex_);
    status_.bytes += bytes.size();
    for (char c : bytes) {
      // A full ring gives up its oldest byte for the new one, so a slow caller loses old data and
      // the connection is never held up. With start_ at 65535 the next start is (65535 + 1) %
      // 65536 = 0.
      if (buffered_ == buffer_.size()) {  // the oldest byte goes
        start_ = (start_ + 1) % buffer_.size();
        --buffered_;
        ++status_.dropped;
      }
      buffer_[(start_ + buffered_) % buffer_.size()] = static_cast<uint8_t>(c);
      ++buffered_;
    }
    wake();
  }

  // Waits on the stop descriptor and, if given, a socket; false once stopping.
  bool wait(int socket, short events, int timeout_ms, bool& ready) {
    // The stop descriptor is written once and not read, so it stays readable and ends every later
    // wait at once. With socket -1 only the first entry is polled, which makes this a sleep that
    // can be interrupted.
    std::array<pollfd, 2> fds{{{stop_fd_, POLLIN, 0}, {socket, events, 0}}};
    const int n = ::poll(fds.data(), socket >= 0 ? 2 : 1, timeout_ms);
    ready = n > 0 && socket >= 0 && fds[1].revents != 0;
    // A timeout also returns true, with ready false; callers simply try their operation again.
    return !stopping_;
  }

  void run() {
    int retry_seconds = kFirstRetrySeconds;
    while (!stopping_) {
      const bool streamed = session();
      if (stopping_) break;
      // A session that streamed puts the pause back to the first value, so a broken stream is
      // retried after 1 s, while refusals and source tables let it grow.
      if (streamed) retry_seconds = kFirstRetrySeconds;
      {
        std::lock_guard lock(mutex_);
        status_.connected = false;
        // Only the flag and the retry time change here; the text that session() left in
        // status_.state stays, so the caller can show the reason during the pause.
        retry_at_ = Clock::now() + std::chrono::seconds(retry_seconds);
      }
      wake();
      bool ready = false;
      if (!wait(-1, 0, retry_seconds * 1000, ready)) break;
      // Without a stream the pauses run 1, 2, 4, 8, 16, 30, 30 seconds: 32 is cut to the limit.
      retry_seconds = std::min(retry_seconds * 2, kLastRetrySeconds);
    }
  }

  // Builds the whole request. An empty mountpoint gives "GET / ", which asks the caster for its
  // source table.
  std::string request() const {
    const NtripAddress& a = settings_.address;
    std::string r = "GET /" + a.mountpoint + " HTTP/1.1\r\n";
    // The endpoint up to its first '/' is host and port, with the brackets of an IPv6 address. The
    // host cannot hold a '/' itself when it comes from parse_ntrip_address(), which cuts there.
    r += "Host: " + endpoint_.substr(0, endpoint_.find('/')) + "\r\n";
    r += "Ntrip-Version: Ntrip/2.0\r\n";
    r += "User-Agent: " + settings_.user_agent + "\r\n";
    if (!settings_.user.empty())
      r += "Authorization: Basic " + base64(settings_.user + ":" + settings_.password) + "\r\n";
    {
      std::lock_guard lock(mutex_);
      // The sentence's own line end must go: followed by the header's "\r\n" it would make a blank
      // line and end the headers before "Connection: close".
      std::string_view s = trimmed(sentence_);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
      if (!s.empty()) r += "Ntrip-GGA: " + std::string(s) + "\r\n";
    }
    r += "Connection: close\r\n\r\n";
    return r;
  }

  // Sends all of `bytes`; false when the connection failed or the client stops.
  bool send_all(CURL* easy, int socket, std::string_view bytes) {
    // libcurl may take only part of the bytes, so the view moves on by what was sent. When the
    // socket is full, the wait lasts at most a second before the next try.
    while (!bytes.empty()) {
      size_t sent = 0;
      const CURLcode rc = curl_easy_send(easy, bytes.data(), bytes.size(), &sent);
      if (rc == CURLE_AGAIN) {
        bool ready = false;
        if (!wait(socket, POLLOUT, 1000, ready)) return false;
        continue;
      }
      if (rc != CURLE_OK) return false;
      bytes.remove_prefix(sent);
    }
    return true;
  }

  // A value other than 0 makes curl_easy_perform give up.
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlNtripClient*>(self)->stopping_ ? 1 : 0;
  }

  // Connects; the easy handle then holds the connection.
  bool connect(CURL* easy) {
    const NtripAddress& a = settings_.address;
    const bool v6 = a.host.find(':') != std::string::npos;
    // The mountpoint is left out, because libcurl only opens the connection; request() asks for
    // the mountpoint later.
    const std::string url =
        "http://" + (v6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port) + "/";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // With this option curl_easy_perform returns once connected, without sending a request. The
    // HTTP and ICY talk is then done by hand with curl_easy_send and curl_easy_recv.
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    // Keeps libcurl from using signals for its timeouts, which would not be fit for a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The thread waits in the connect; the progress callback ends it when the client stops.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlNtripClient::progress);
    const CURLcode result = curl_easy_perform(easy);
    // Looked at before the result, so that an abort caused by stopping is not reported as a failed
    // connection.
    if (stopping_) return false;
    if (result != CURLE_OK) {
      set_state("cannot connect to " + endpoint_.substr(0, endpoint_.find('/')) + ": " +
                    curl_easy_strerror(result),
                false);
      return false;
    }
    return true;
  }

  // One connection, until it ends; true when a stream flowed.
  bool session() {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
      set_state("cannot start a connection", false);
      return false;
    }
    // The handle owns the socket, so converse() must be over before the cleanup, which then runs
    // whether or not the connection succeeded.
    const bool streamed = connect(easy) && converse(easy);
    curl_easy_cleanup(easy);
    return streamed;
  }

  // Runs one connection as a small state machine: `body` starts at head and moves to stream,
  // chunked or table once the headers are judged. The lambdas handle a piece of each kind and
  // return false when nothing more is wanted. The result is true only when a stream had begun,
  // which run() uses to reset its pause.
  bool converse(CURL* easy) {
    const std::string host = endpoint_.substr(0, endpoint_.find('/'));
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket);
    if (socket == CURL_SOCKET_BAD || !send_all(easy, socket, request())) {
      if (!stopping_) set_state(host + " closed the connection at once", false);
      return false;
    }
    enum class Body { head, stream, chunked, table };
    Body body = Body::head;
    std::string head;
    std::string table;
    std::string piece;
    Dechunker dechunker;
    bool chunked = false;
    bool is_table = false;
    bool streamed = false;
    auto last_data = Clock::now();
    // Already due, so the first pass of the loop after the stream begins sends the sentence.
    auto next_sentence = Clock::now();
    std::array<char, 4096> in{};
    const std::string mount = settings_.address.mountpoint;

    // Switches to the stream and returns what of `first` belongs to it. `body` must be set here
    // before stream_piece() looks at it, which holds in stream_piece(begin_stream(rest)) because
    // the argument is worked out first.
    auto begin_stream = [&](std::string_view first) {
      {
        std::lock_guard lock(mutex_);
        ++status_.connections;
        status_.source_table = false;
      }
      set_state("receiving " + endpoint_, true);
      streamed = true;
      body = chunked ? Body::chunked : Body::stream;
      // A caster that sends a blank line after its status line: the stream starts after it.
      if (body == Body::stream && first.substr(0, 2) == "\r\n") first.remove_prefix(2);
      return first;
    };
    auto stream_piece = [&](std::string_view bytes) {
      if (body == Body::stream) {
        deliver(bytes);
        return true;
      }
      piece.clear();
      // The last chunk's data can come in the same piece as the end mark, so `piece` is delivered
      // even when `more` is false.
      const bool more = dechunker.take(bytes, piece);
      deliver(piece);
      return more;
    };
    auto finish_table = [&]() {
      std::vector<NtripSource> list = parse_source_table(table);
      const size_t n = list.size();
      {
        std::lock_guard lock(mutex_);
        sources_ = std::move(list);
        status_.source_table = true;
        // Moves on with each table, even one equal to the last, and changes under the same lock as
        // the list.
        ++status_.source_table_version;
      }
      const std::string count = std::to_string(n) + (n == 1 ? " stream" : " streams");
      set_state(mount.empty()
                    ? host + " sent its source table: " + count
                    : host + " has no mountpoint " + mount + ": its source table lists " + count,
                false);
    };
    // False once the table is whole.
    auto take_table = [&](std::string_view bytes) {
      bool more = true;
      if (chunked) {
        piece.clear();
        more = dechunker.take(bytes, piece);
        table += piece;
      } else {
        table += bytes;
      }
      // The whole table is searched, not just the new piece, so an end mark split between two
      // reads is still found.
      return more && table.find("ENDSOURCETABLE") == std::string::npos &&
             table.size() <= kTableLimit;
    };
    // The status line and headers; what follows them is handed on. At the end of the
    // connection (`closing`), what came is all the headers there are.
    auto take_head = [&](std::string_view bytes, bool closing) -> bool {
      head.append(bytes);
      // A status line cut off before its line end is still judged: "HTTP/1.1 401 Unauthorized"
      // followed by a close is reported as a refused login.
      if (closing && head.find('\n') == std::string::npos && !head.empty()) head += "\r\n";
      for (;;) {
        const size_t eol = head.find('\n');
        if (eol == std::string::npos) {
          if (head.size() > kHeadLimit) {
            set_state(host + " answered something other than NTRIP", false);
            return false;
          }
          return true;
        }
        const std::string_view status_line = trimmed(std::string_view(head).substr(0, eol));
        // An ICY answer has no headers to wait for, so the stream is taken to start right after
        // the status line.
        if (starts_with_nocase(status_line, "ICY 200")) {
          const std::string rest = head.substr(eol + 1);
          head.clear();
          return stream_piece(begin_stream(rest));
        }
        const bool sourcetable = starts_with_nocase(status_line, "SOURCETABLE 200");
        const bool http = starts_with_nocase(status_line, "HTTP/1.");
        if (!sourcetable && !http) {
          set_state(host + " answered something other than NTRIP", false);
          return false;
        }
        // The end lies just past the blank line, 4 characters on for "\r\n\r\n" and 2 for a caster
        // that sends bare line feeds. Until it comes, the head is kept and true asks for more.
        size_t end = head.find("\r\n\r\n") != std::string::npos ? head.find("\r\n\r\n") + 4
                     : head.find("\n\n") != std::string::npos   ? head.find("\n\n") + 2
                                                                : std::string::npos;
        if (end == std::string::npos && closing) end = head.size();
        if (end == std::string::npos) {
          if (head.size() > kHeadLimit) {
            set_state(host + " answered something other than NTRIP", false);
            return false;
          }
          return true;
        }
        int code = sourcetable ? 200 : 0;
        // The code is the three characters after "HTTP/1.1 ", from offset 9. A line too short for
        // them leaves 0, which without a table is turned down as an answer other than 200.
        if (http && status_line.size() >= 12)
          std::from_chars(status_line.data() + 9, status_line.data() + 12, code);
        is_table = sourcetable;
        for (size_t at = eol + 1; at < end;) {
          const size_t next = head.find('\n', at);
          const std::string_view line = trimmed(std::string_view(head).substr(at, next - at));
          if (starts_with_nocase(line, "Content-Type:") &&
              trimmed(line.substr(13)).find("sourcetable") != std::string_view::npos)
            is_table = true;
          if (starts_with_nocase(line, "Transfer-Encoding:") &&
              trimmed(line.substr(18)).find("chunked") != std::string_view::npos)
            chunked = true;
          at = next + 1;
        }
        const std::string rest = head.substr(end);
        head.clear();
        if (code == 401 || code == 403) {
          set_state(host + " refused the login (" + std::string(status_line.substr(9)) + ")",
                    false);
          return false;
        }
        // A 404 that carries a source table goes on to the table below, as its list is more use to
        // the caller than the bare refusal.
        if (code == 404 && !is_table) {
          set_state(host + " has no mountpoint " + mount, false);
          return false;
        }
        if (is_table) {
          body = Body::table;
          // False here can mean that the table came whole with the headers. `body` is then already
          // table, so the main loop finishes it instead of dropping it.
          return take_table(rest);
        }
        if (code != 200) {
          set_state(host + " answered " + std::string(status_line), false);
          return false;
        }
        return stream_piece(begin_stream(rest));
      }
    };

    for (;;) {
      if (stopping_) return streamed;
      // The position sentence, at once and then every few seconds while the stream flows.
      if (body == Body::stream || body == Body::chunked) {
        if (Clock::now() >= next_sentence) {
          std::string sentence;
          {
            std::lock_guard lock(mutex_);
            // Copied so that the lock is not held while sending, which can wait on the network and
            // would block the caller's methods.
            sentence = sentence_;
          }
          if (!sentence.empty()) {
            if (!send_all(easy, socket, sentence)) break;
            std::lock_guard lock(mutex_);
            ++status_.sentences_sent;
          }
          // Moved on even without a sentence, so one set later may wait up to a full interval. An
          // interval of 0 or less counts as 1 s, since otherwise a sentence would go out on every
          // pass.
          next_sentence =
              Clock::now() + std::chrono::seconds(std::max(1, settings_.gga_interval_s));
        }
        if (Clock::now() - last_data > std::chrono::seconds(settings_.idle_timeout_s)) {
          set_state(host + " sent nothing for " + std::to_string(settings_.idle_timeout_s) + " s",
                    false);
          return streamed;
        }
      }
      size_t got = 0;
      const CURLcode rc = curl_easy_recv(easy, in.data(), in.size(), &got);
      if (rc == CURLE_AGAIN) {
        bool ready = false;
        // At most half a second, so that a quiet stream still gets its sentences and its idle
        // check in time.
        if (!wait(socket, POLLIN, 500, ready)) return streamed;
        continue;
      }
      if (rc != CURLE_OK || got == 0) break;  // closed
      last_data = Clock::now();
      const std::string_view bytes(in.data(), got);
      bool more = true;
      switch (body) {
        case Body::head:
          more = take_head(bytes, false);
          break;
        case Body::stream:
        case Body::chunked:
          more = stream_piece(bytes);
          break;
        case Body::table:
          more = take_table(bytes);
          break;
      }
      if (!more && body == Body::table) {
        finish_table();
        // False although the caster answered: no stream flowed, so the pause before the next try
        // keeps growing.
        return false;
      }
      if (!more) {
        // For a chunked body false means the last chunk or broken coding; both leave the loop and
        // are reported as a closed stream.
        if (body == Body::chunked) break;  // the caster ended the stream
        return streamed;
      }
    }
    // A table cut off by the close, without its end mark, is still parsed for the lines that came.
    if (body == Body::table) {
      finish_table();
      return false;
    }
    if (body == Body::head) {
      if (head.empty() || take_head("", true)) {
        set_state(host + " closed the connection without an answer", false);
      }
      if (body == Body::table) finish_table();
      return false;
    }
    set_state(host + " closed the stream", false);
    return streamed;
  }

  // These two do not change after construction, so both threads read them without the lock.
  // endpoint_ is built from settings_ and must stay declared after it.
  const NtripSettings settings_;
  const std::string endpoint_;
  const int wake_fd_;
  const int stop_fd_;
  // Atomic because the thread and the progress callback read it without the mutex.
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  NtripStatus status_;
  std::optional<Clock::time_point> retry_at_;
  std::vector<NtripSource> sources_;
  std::string sentence_;
  std::array<uint8_t, kStreamBuffer> buffer_{};
  // The bytes waiting are the buffered_ ones from start_ on, wrapping at the buffer's end.
  size_t start_ = 0;
  size_t buffered_ = 0;
  std::thread thread_;
};

}  // namespace

// Splits the address at the first '/' and then the part before it into host and port. On failure
// `error` holds the reason and the result is empty; on success `error` is left as it was.
std::optional<NtripAddress> parse_ntrip_address(std::string_view text, std::string& error) {
  constexpr std::string_view kScheme = "ntrip://";
  if (text.substr(0, kScheme.size()) != kScheme) {
    error = "an NTRIP caster is named ntrip://HOST[:PORT]/MOUNTPOINT";
    return std::nullopt;
  }
  text.remove_prefix(kScheme.size());
  NtripAddress a;
  const size_t slash = text.find('/');
  // Without a slash this is the whole text, and the mountpoint stays empty.
  std::string_view authority = text.substr(0, slash);
  if (slash != std::string_view::npos) a.mountpoint = std::string(text.substr(slash + 1));
  if (authority.find('@') != std::string_view::npos) {
    error = "the login goes in RXCONSOLE_NTRIP_USER and RXCONSOLE_NTRIP_PASSWORD, not the address";
    return std::nullopt;
  }
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "an IPv6 address without its closing bracket";
      return std::nullopt;
    }
    a.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "something after the IPv6 address that is not :PORT";
        return std::nullopt;
      }
      port = after.substr(1);
    }
  } else {
    // The last colon splits off the port: "host:2101" gives "host" and "2101". An IPv6 address
    // without brackets, such as 2001:db8::1, leaves colons in the host and is refused below, since
    // its last group could be taken for a port.
    const size_t colon = authority.rfind(':');
    a.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    if (a.host.find(':') != std::string::npos) {
      error = "an IPv6 address goes in brackets: ntrip://[ADDRESS]:PORT/MOUNTPOINT";
      return std::nullopt;
    }
  }
  if (a.host.empty()) {
    error = "the caster's host is missing";
    return std::nullopt;
  }
  if (!port.empty() || authority.find(':') != std::string_view::npos) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character that is not a digit, so the end is compared too:
    // "2101x" is refused, as are 0 and 65536.
    if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || value == 0 ||
        value > 65535) {
      error = "the port is not a number 1..65535";
      return std::nullopt;
    }
    a.port = static_cast<uint16_t>(value);
  }
  for (char c : a.mountpoint) {
    // request() puts the mountpoint straight into its GET line, where a space or line end would
    // break the request. Bytes from 128 up are caught either way: as negative values by the first
    // test where char is signed, by the last where it is not.
    if (c <= ' ' || c == '/' || c == '?' || c == '#' || c >= 127) {
      error = "the mountpoint has a character that is not allowed in it";
      return std::nullopt;
    }
  }
  return a;
}

// Brackets keep the colons of an IPv6 host apart from the port: host ::1, port 2101 and mountpoint
// MP give "[::1]:2101/MP".
std::string ntrip_endpoint(const NtripAddress& a) {
  const bool v6 = a.host.find(':') != std::string::npos;
  return (v6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port) + "/" + a.mountpoint;
}

// Reads the STR lines, one for each stream, and passes over all others, so the end mark and other
// record types need no care.
std::vector<NtripSource> parse_source_table(std::string_view text) {
  std::vector<NtripSource> out;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = trimmed(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.substr(0, 4) != "STR;") continue;
    // Fields are counted after "STR;", so the mountpoint is 0. A short line leaves the rest empty,
    // and what lies past the twelfth is ignored.
    std::array<std::string_view, 12> fields{};
    size_t n = 0;
    line.remove_prefix(4);
    while (n < fields.size()) {
      const size_t semi = line.find(';');
      fields[n++] = line.substr(0, semi);
      if (semi == std::string_view::npos) break;
      line.remove_prefix(semi + 1);
    }
    NtripSource s;
    s.mountpoint = std::string(fields[0]);
    s.identifier = std::string(fields[1]);
    s.format = std::string(fields[2]);
    s.details = std::string(fields[3]);
    // Fields 8 and 9: latitude and longitude in degrees.
    double lat = 0, lon = 0;
    const auto la = std::from_chars(fields[8].data(), fields[8].data() + fields[8].size(), lat);
    const auto lo = std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), lon);
    // A position needs both numbers; 0, 0 is taken as a caster that gave none.
    s.has_position = n > 9 && la.ec == std::errc() && lo.ec == std::errc() && !fields[8].empty() &&
                     !fields[9].empty() && !(lat == 0 && lon == 0);
    if (s.has_position) {
      s.latitude_deg = lat;
      // Some tables count longitude from 0 to 360: 350 becomes -10.
      s.longitude_deg = lon > 180 ? lon - 360 : lon;
    }
    if (!s.mountpoint.empty()) out.push_back(std::move(s));
  }
  return out;
}

// The client begins to connect at once, and destroying it waits for its thread to end.
std::unique_ptr<NtripClient> make_ntrip_client(NtripSettings settings) {
  return std::make_unique<CurlNtripClient>(std::move(settings));
}

}  // namespace rx
