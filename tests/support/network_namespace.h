#pragma once
// A network namespace of the test's own, with its loopback up, in which the test may
// filter packets with nftables: a partition (packets dropped, no reset) between the
// console and a server on 127.0.0.1, and its end. Everything the test starts afterwards
// (servers, the console) runs inside it.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rx::testing {

namespace detail {

inline bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

}  // namespace detail

// Moves the calling process into a new network namespace (and, without root, a user
// namespace that maps the caller to root in it) and sets its loopback up. False when
// the system does not allow it; `why` says what failed.
inline bool enter_network_namespace(std::string& why) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  const int flags = uid == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET;
  if (unshare(flags) != 0) {
    why = "unshare failed";
    return false;
  }
  if (uid != 0) {
    detail::write_file("/proc/self/setgroups", "deny");
    if (!detail::write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !detail::write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      why = "cannot map the user into the namespace";
      return false;
    }
  }
  // Besides the loopback, an address that is not one: name lookups that ask for the
  // families configured (a server's own lookup of 127.0.0.1) find none without it.
  if (std::system("ip link set lo up && ip addr add 10.255.255.1/32 dev lo >/dev/null 2>&1") != 0) {
    why = "cannot set the loopback up";
    return false;
  }
  return true;
}

// Drops every TCP packet to and from `port` on the loopback (no reset, no answer), until
// heal() or the end of the object.
class Partition {
 public:
  explicit Partition(int port) : port_(port) {}
  ~Partition() { heal(); }
  Partition(const Partition&) = delete;
  Partition& operator=(const Partition&) = delete;

  bool cut() {
    const std::string p = std::to_string(port_);
    cut_ =
        run("nft add table inet rx_partition && "
            "nft add chain inet rx_partition out '{ type filter hook output priority 0; }' && "
            "nft add rule inet rx_partition out tcp dport " +
            p + " drop && nft add rule inet rx_partition out tcp sport " + p + " drop");
    return cut_;
  }
  bool heal() {
    if (!cut_) return true;
    cut_ = false;
    return run("nft delete table inet rx_partition");
  }

 private:
  static bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  int port_;
  bool cut_ = false;
};

}  // namespace rx::testing
