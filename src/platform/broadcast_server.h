#pragma once
// A TCP server that hands the same messages to every connected client, for programs
// that read a stream (NMEA consumers, say): clients connect and leave at any time; each
// message reaches a client whole or not at all, and a client that reads too slowly
// loses messages (counted) without holding up the caller, who never blocks. What
// clients send is read and thrown away. No thread: the caller's broadcast() also takes
// new connections and goes on with what earlier writes left.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct pollfd;

namespace rx {

// Told what each client sends, as it comes, and when a client has gone.
class BroadcastInput {
 public:
  virtual void client_bytes(uint64_t client, std::span<const uint8_t> bytes) = 0;
  virtual void client_gone(uint64_t client) = 0;

 protected:
  ~BroadcastInput() = default;
};

struct BroadcastCounts {
  uint64_t messages = 0;  // broadcast() calls with at least one client
  uint64_t sent = 0;      // messages handed whole to a client's connection
  uint64_t dropped = 0;   // messages a client lost for reading too slowly
  uint64_t accepted = 0;  // connections taken
};

class BroadcastServer {
 public:
  // Bytes held per client beyond what its connection takes at once.
  static constexpr size_t kClientBacklog = 64 * 1024;
  static constexpr size_t kMaxClients = 64;

  BroadcastServer() = default;
  ~BroadcastServer();
  BroadcastServer(const BroadcastServer&) = delete;
  BroadcastServer& operator=(const BroadcastServer&) = delete;

  // Listens on HOST:SERVICE (a name, an IPv4 address or an IPv6 address without
  // brackets). Returns an empty string or the reason it cannot.
  std::string listen(const std::string& host, const std::string& service);
  bool listening() const { return listen_fd_ >= 0; }
  // The port it listens on (useful with service "0").
  int port() const { return port_; }

  // Takes waiting connections, then gives `message` to every client.
  void broadcast(std::span<const uint8_t> message);
  void broadcast(std::string_view text) {
    broadcast(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // Takes waiting connections, reads what clients sent and notices those that left,
  // without a message.
  void service();
  // Sent to every client first, when its connection is taken.
  void set_greeting(std::string_view text) { greeting_ = text; }
  // Where what clients send goes (nullptr: thrown away).
  void set_input(BroadcastInput* input) { input_ = input; }
  // Appends the listening socket and every client's connection, for poll().
  void poll_fds(std::vector<pollfd>& fds) const;

  size_t client_count() const { return clients_.size(); }
  const BroadcastCounts& counts() const { return counts_; }

 private:
  struct Client {
    int fd = -1;
    uint64_t id = 0;
    std::vector<uint8_t> backlog;  // reserved once, never grown past kClientBacklog
  };
  void accept_waiting();
  // Writes what the backlog holds; false when the client has gone.
  bool flush(Client& client);
  // Reads and drops what the client sent; false when it has closed.
  bool drain_input(Client& client);
  void close_client(size_t i);

  int listen_fd_ = -1;
  int port_ = 0;
  std::vector<Client> clients_;
  BroadcastCounts counts_;
  std::string greeting_;
  BroadcastInput* input_ = nullptr;
  uint64_t next_id_ = 1;
};

// Reads "tcp://[ADDR]:PORT" (ADDR a name, an IPv4 address or [IPv6]; the loopback
// address when ADDR is left out: "tcp://:10110"). False with a reason otherwise.
bool parse_listen_address(std::string_view url, std::string& host, std::string& service,
                          std::string& error);

}  // namespace rx
