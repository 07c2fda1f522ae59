#include "tarvik/testing/fixture_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "tarvik/unique_fd.h"

#include "tarvik/http/http_client.h"

namespace tarvik::testing {
namespace {

TEST(FixtureServer, ScriptedAnswersCountsAndEveryDefaultHostIsRouted) {
  FixtureServer fx;
  fx.script("/flaky", {FixtureResponse::with_status(500, "boom"), FixtureResponse::ok("fine")});
  http::HttpPolicy p;
  p.route = fx.route();
  http::HttpClient client(p);
  std::vector<long> statuses;
  for (int i = 0; i < 3; ++i) {
    auto r = client.send(http::get_request("https://meta.example.test/flaky?attempt=" + std::to_string(i)));
    ASSERT_TRUE(r.ok()) << r.error().detail;
    statuses.push_back(r->status);
  }
  EXPECT_EQ(statuses, (std::vector<long>{500, 200, 200}));
  EXPECT_EQ(fx.count("/flaky"), 3);
  EXPECT_EQ(fx.requests("/flaky")[2].query, "attempt=2");

  fx.serve("/ping", "pong");
  for (const auto& host : default_fixture_hosts()) {
    auto r = client.send(http::get_request(fx.url(host, "/ping")));
    ASSERT_TRUE(r.ok()) << host << ": " << r.error().detail;
    EXPECT_EQ(r->body, "pong") << host;
  }
  EXPECT_EQ(fx.count("/unknown"), 0);
  auto missing = client.send(http::get_request(fx.url("localhost", "/unknown")));
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(fx.total_count(), 3 + static_cast<int>(default_fixture_hosts().size()) + 1);
}

TEST(FixtureServer, PlainHttpFixtureIsReachableDirectly) {
  FixtureServer::Options o;
  o.https = false;
  FixtureServer fx(o);
  fx.serve("/a", "b");
  auto r = http::HttpClient().send(http::get_request(fx.direct_url("/a")));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->body, "b");
  EXPECT_TRUE(fx.ca_file().empty());
}

int local_port(int fd, bool peer = false) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
               : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return r == 0 && a.sin_family == AF_INET ? ntohs(a.sin_port) : -1;
}

// The descriptor of this process whose connection runs from `port` to `peer_port`.
std::optional<int> find_connection(int port, int peer_port) {
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return std::nullopt;
  std::optional<int> found;
  while (dirent* e = ::readdir(d)) {
    int fd = std::atoi(e->d_name);
    if (e->d_name[0] == '.' || fd == ::dirfd(d)) continue;
    if (local_port(fd) == port && local_port(fd, true) == peer_port) found = fd;
  }
  ::closedir(d);
  return found;
}

// The accept queue limit of the loopback listener on `port`, as the kernel reports it.
std::optional<unsigned> listen_backlog(int port) {
  UniqueFd nl(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!nl) return std::nullopt;
  struct {
    nlmsghdr head;
    inet_diag_req_v2 req;
  } msg{};
  msg.head.nlmsg_len = sizeof msg;
  msg.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  msg.head.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  msg.req.sdiag_family = AF_INET;
  msg.req.sdiag_protocol = IPPROTO_TCP;
  msg.req.idiag_states = 1u << 10;  // listening
  if (::send(nl.get(), &msg, sizeof msg, 0) < 0) return std::nullopt;
  alignas(nlmsghdr) char buf[32768];
  for (;;) {
    ssize_t n = ::recv(nl.get(), buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    for (auto* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
      if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) return std::nullopt;
      const auto* m = reinterpret_cast<const inet_diag_msg*>(reinterpret_cast<const char*>(h) + NLMSG_HDRLEN);
      if (ntohs(m->id.idiag_sport) == port) return m->idiag_wqueue;
    }
  }
}

TEST(FixtureServer, AcceptedConnectionsSendWithoutDelayAndBurstsQueue) {
  FixtureServer::Options o;
  o.https = false;
  FixtureServer fx(o);
  EXPECT_EQ(listen_backlog(fx.port()), static_cast<unsigned>(FixtureServer::kListenBacklog));

  UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(fx.port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client.get(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  // The fixture's accept loop picks the connection up on its own thread.
  std::optional<int> accepted;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(accepted = find_connection(fx.port(), local_port(client.get()))) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(accepted.has_value());
  int nodelay = 0;
  socklen_t len = sizeof nodelay;
  ASSERT_EQ(::getsockopt(*accepted, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
  EXPECT_NE(nodelay, 0);
}

}  // namespace
}  // namespace tarvik::testing
