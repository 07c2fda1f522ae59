#include "jdk_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tarvik::testing {
namespace fs = std::filesystem;

namespace {

bool is_jdk(const fs::path& home) {
  std::error_code ec;
  return fs::is_regular_file(home / "bin" / "javac", ec) && fs::is_regular_file(home / "lib" / "server" / "libjvm.so", ec);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::optional<Jdk> find_jdk() {
  std::vector<fs::path> candidates;
  if (const char* home = std::getenv("JAVA_HOME"); home && *home) candidates.emplace_back(home);
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
      std::error_code ec;
      fs::path javac = fs::path(dir) / "javac";
      if (fs::exists(javac, ec)) {
        candidates.push_back(fs::canonical(javac, ec).parent_path().parent_path());
        break;
      }
    }
  }
  candidates.emplace_back("/usr/lib/jvm/default-java");
  for (const auto& c : candidates) {
    std::error_code ec;
    fs::path real = fs::canonical(c, ec);
    if (!ec && is_jdk(real)) return Jdk{real};
  }
  return std::nullopt;
}

RunOutput run_program(const fs::path& program, const std::vector<std::string>& args,
                      const std::optional<std::vector<std::string>>& env) {
  char tmpl[] = "/tmp/tarvik-run-XXXXXX";
  fs::path dir = ::mkdtemp(tmpl);
  fs::path out = dir / "out", err = dir / "err";

  std::vector<std::string> argv_s{program.string()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = env ? *env : std::vector<std::string>{};
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  RunOutput result;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), env ? envp.data() : environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    result.err = "spawn failed";
  }
  posix_spawn_file_actions_destroy(&fa);
  result.out += slurp(out);
  result.err += slurp(err);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return result;
}

std::optional<std::string> compile_java(const Jdk& jdk, const fs::path& dir,
                                        const std::map<std::string, std::string>& sources) {
  std::vector<std::string> args{"-d", dir.string()};
  for (const auto& [name, text] : sources) {
    fs::path p = dir / "src" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    args.push_back(p.string());
  }
  RunOutput r = run_program(jdk.javac(), args);
  if (r.exit_code != 0) return r.out + r.err;
  return std::nullopt;
}

const char* const kHelloJava = R"(
public class Hello {
  public static void main(String[] args) {
    System.out.println("args=" + args.length);
    for (String a : args) {
      StringBuilder cps = new StringBuilder();
      a.codePoints().forEach(c -> cps.append(Integer.toHexString(c)).append(' '));
      System.out.println("[" + a + "] " + cps.toString().trim());
    }
  }
}
)";

const char* const kThrowerJava = R"(
public class Thrower {
  public static void main(String[] args) { throw new IllegalStateException("boom"); }
}
)";

const char* const kNoMainJava = R"(
public class NoMain {
  public static void notMain(String[] args) {}
}
)";

const char* const kDottedJava = R"(
package a.b;
public class C {
  public static void main(String[] args) {
    System.out.println("dotted " + String.join("|", args));
  }
}
)";

const char* const kLog4jJava = R"(
public class Log4j {
  public static void main(String[] args) {
    System.out.println("<log4j:Event logger=\"net.minecraft.client.Minecraft\" timestamp=\"1\" level=\"INFO\" thread=\"Render thread\">");
    System.out.println("  <log4j:Message><![CDATA[Setting user: Steve]]></log4j:Message>");
    System.out.println("</log4j:Event>");
    for (String a : args) System.out.println("arg " + a);
    String last = args.length > 0 ? args[args.length - 1] : "none";
    try {
      String cmdline = new String(java.nio.file.Files.readAllBytes(java.nio.file.Paths.get("/proc/self/cmdline")));
      System.out.println("cmdline-has-last-arg=" + cmdline.contains(last));
    } catch (java.io.IOException e) {
      System.out.println("cmdline unreadable");
    }
    System.err.println("\u001b[31mred\u001b[0m accessToken: " + last);
  }
}
)";

}  // namespace tarvik::testing
