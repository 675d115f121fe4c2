/*
 * Serves one byte stream to many non-blocking TCP connections from the caller's thread. service()
 * accepts, reads and flushes; broadcast() runs it first, then writes straight to a connection or
 * queues behind its backlog, which keeps the bytes in order. A failed read or write ends in
 * close_client(), which moves the last client into the freed slot, so loops over clients_ stay on
 * the same index after a removal. BroadcastInput callbacks run inside those loops while references
 * into clients_ are held, so they must not call service() or broadcast().
 */
#include "platform/broadcast_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace rx {

// Does not call client_gone(), so input_ may be destroyed before the server.
BroadcastServer::~BroadcastServer() {
  for (Client& c : clients_) ::close(c.fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

// Tries the resolved addresses in turn and keeps the first that binds and listens. When none does,
// the reason returned is that of the last failure.
std::string BroadcastServer::listen(const std::string& host, const std::string& service) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) return host + ":" + service + ": " + ::gai_strerror(status);
  std::string reason = "no address";
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      continue;
    }
    // With service "0" the system picks the port, so the number is read back from the socket.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
      port_ = bound.ss_family == AF_INET6
                  ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                  : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    }
    listen_fd_ = fd;
    break;
  }
  ::freeaddrinfo(found);
  if (listen_fd_ < 0) return host + ":" + service + ": " + reason;
  clients_.reserve(kMaxClients);
  return {};
}

void BroadcastServer::accept_waiting() {
  if (listen_fd_ < 0) return;
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN: none waiting (or a connection that went at once)
    // Above the limit a connection is taken and closed at once; left waiting, it would keep the
    // listening socket readable and poll() would return without pause.
    if (clients_.size() >= kMaxClients) {
      ::close(fd);
      continue;
    }
    Client c;
    c.fd = fd;
    c.id = next_id_++;
    c.backlog.reserve(kClientBacklog);
    // Queued, not sent: the flush in service() writes it, and whatever remains holds later
    // messages behind it.
    c.backlog.assign(greeting_.begin(), greeting_.end());
    clients_.push_back(std::move(c));
    ++counts_.accepted;
  }
}

bool BroadcastServer::drain_input(Client& client) {
  uint8_t scratch[512];
  for (;;) {
    const ssize_t n = ::recv(client.fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) {
      // The bytes are read even without input_, as the end of the stream is only seen behind them.
      if (input_)
        input_->client_bytes(client.id, std::span<const uint8_t>(scratch, static_cast<size_t>(n)));
      continue;
    }
    // Zero is the peer's end of stream, so a client that shuts down only its sending side is
    // closed too.
    if (n == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

// Sends from the front until the socket is full, then erases what went: of 1000 bytes held with
// 600 taken, 400 stay for the next call. MSG_NOSIGNAL turns a write to a closed connection into an
// error instead of SIGPIPE.
bool BroadcastServer::flush(Client& client) {
  size_t done = 0;
  while (done < client.backlog.size()) {
    const ssize_t n = ::send(client.fd, client.backlog.data() + done, client.backlog.size() - done,
                             MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  client.backlog.erase(client.backlog.begin(),
                       client.backlog.begin() + static_cast<std::ptrdiff_t>(done));
  return true;
}

void BroadcastServer::close_client(size_t i) {
  ::close(clients_[i].fd);
  // Must come before the slot is overwritten, as the id is read from it.
  if (input_) input_->client_gone(clients_[i].id);
  clients_[i] = std::move(clients_.back());
  clients_.pop_back();
}

void BroadcastServer::service() {
  accept_waiting();
  for (size_t i = 0; i < clients_.size();) {
    if (!drain_input(clients_[i]) || !flush(clients_[i])) {
      close_client(i);
    } else {
      ++i;
    }
  }
}

void BroadcastServer::poll_fds(std::vector<pollfd>& fds) const {
  if (listen_fd_ >= 0) fds.push_back({listen_fd_, POLLIN, 0});
  for (const Client& c : clients_) {
    // POLLOUT is asked for only with bytes held; an idle socket is nearly always writable and
    // would wake poll() at once.
    fds.push_back({c.fd, static_cast<short>(POLLIN | (c.backlog.empty() ? 0 : POLLOUT)), 0});
  }
}

void BroadcastServer::broadcast(std::span<const uint8_t> message) {
  // Newcomers are taken in and backlogs shortened before the room for this message is judged.
  service();
  if (clients_.empty() || message.empty()) return;
  ++counts_.messages;
  for (size_t i = 0; i < clients_.size();) {
    Client& c = clients_[i];
    // Behind what is held already, or the part of the message the connection does not
    // take at once, the message waits whole in the backlog, or is lost when it does
    // not fit there.
    size_t done = 0;
    bool gone = false;
    if (c.backlog.empty()) {
      while (done < message.size()) {
        const ssize_t n =
            ::send(c.fd, message.data() + done, message.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
          done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          // Only a full socket buffer keeps the client; another failure closes it.
          gone = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
          break;
        }
      }
    }
    if (gone) {
      close_client(i);
      continue;
    }
    // With 65,500 bytes held, a 100-byte message would make 65,600, over the 65,536 limit, and is
    // dropped. When done > 0 the backlog was empty, and the rest is held whatever its length.
    const size_t rest = message.size() - done;
    if (rest == 0) {
      ++counts_.sent;
    } else if (done > 0 || c.backlog.size() + rest <= kClientBacklog) {
      // A message begun on the connection is always finished, so that none is cut.
      c.backlog.insert(c.backlog.end(), message.begin() + static_cast<std::ptrdiff_t>(done),
                       message.end());
      // Queued counts as sent, even if the client leaves before it is written.
      ++counts_.sent;
    } else {
      ++counts_.dropped;
    }
    ++i;
  }
}

bool parse_listen_address(std::string_view url, std::string& host, std::string& service,
                          std::string& error) {
  constexpr std::string_view kScheme = "tcp://";
  if (url.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
      })) {
    error = "'" + std::string(url) + "' is not tcp://[ADDR]:PORT";
    return false;
  }
  std::string_view rest = url.substr(kScheme.size());
  std::string_view address;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      error = "'" + std::string(url) + "': an IPv6 address needs its closing ]";
      return false;
    }
    address = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    // The last colon starts the port; without one, rest keeps the whole text and fails the port
    // check below.
    const size_t colon = rest.rfind(':');
    address = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
    rest = colon == std::string_view::npos ? rest : rest.substr(colon);
  }
  if (address.find_first_of("[]") != std::string_view::npos) {
    error = "'" + std::string(url) + "': a bracket inside the address";
    return false;
  }
  if (rest.empty() || rest.front() != ':') {
    error = "'" + std::string(url) + "' names no port (tcp://[ADDR]:PORT)";
    return false;
  }
  rest.remove_prefix(1);
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
  // The end check refuses trailing text such as "80x"; port 0 is accepted.
  if (ec != std::errc() || end != rest.data() + rest.size() || port > 65535) {
    error = "'" + std::string(url) + "': the port is not 0..65535";
    return false;
  }
  host = address.empty() ? "127.0.0.1" : std::string(address);
  service = std::to_string(port);
  return true;
}

}  // namespace rx
