// The launcher as the window tests run it: the same program, except that before anything else it
// points the service host names at the tests' loopback fixtures and trusts their certificate
// authority. The shipped `tarvik` has no such route.
//   TARVIK_TEST_CONNECT_TO  "host:port:connect-host:connect-port" entries, one per line
//   TARVIK_TEST_CA_FILE     a PEM bundle of the fixtures' authorities
#include <pthread.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "startup/run_main.h"
#include "tarvik/http/http_client.h"

int main(int argc, char** argv) {
  ::pthread_setname_np(::pthread_self(), "main");
  tarvik::http::ConnectionRoute route;
  if (const char* entries = std::getenv("TARVIK_TEST_CONNECT_TO")) {
    std::istringstream lines(entries);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) route.connect_to.push_back(line);
  }
  if (const char* ca = std::getenv("TARVIK_TEST_CA_FILE")) route.ca_file = ca;
  if (!route.connect_to.empty() || !route.ca_file.empty()) tarvik::http::set_test_connection_route(route);
  return tarvik::app::run_main(argc, argv);
}
