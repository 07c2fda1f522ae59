#include "tarvik/backend/launch/output_readers.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarvik/platform/storage.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

using ::testing::ElementsAre;

UniqueFd open_log(const std::filesystem::path& p) {
  return open_no_follow(p, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600).value();
}

TEST(OutputReader, CutsLinesCapsLongOnesAndRedacts) {
  testing::TempDir dir;
  OutputReaderContext context;
  context.run_log = std::make_shared<Locked<RunLogWriter>>(RunLogWriter(open_log(dir / "run.log")));
  std::vector<SecretBuffer> secrets;
  secrets.emplace_back(std::string("secret-secret-secret"));
  context.redactor = redact_secrets(std::move(secrets)).value();
  std::vector<std::string> live;
  context.capture_game_output = [&](const std::filesystem::path&, bool err, const std::string& line) {
    live.push_back((err ? "E:" : "O:") + line);
  };

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd read_end(fds[0]);
  std::string input = "first\r\n" + std::string(16384, 'a') + "\n" + std::string(16385, 'b') +
                      "\nsecret-secret-secret here\nlast without line feed";
  std::thread writer([&input, w = UniqueFd(fds[1])] {
    std::string_view rest(input);
    while (!rest.empty()) {
      ssize_t n = ::write(w.get(), rest.data(), rest.size());
      if (n <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  });
  std::promise<void> done;
  auto finished = done.get_future();
  run_output_reader(std::move(read_end), "stderr", true, context, std::move(done));
  writer.join();
  EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::ready);

  EXPECT_THAT(live, ElementsAre("E:first", "E:" + std::string(16384, 'a'), "E:[Overlong diagnostic line omitted.]",
                                "E:[REDACTED] here", "E:last without line feed"));
  EXPECT_EQ(testing::read_file(dir / "run.log"),
            "[stderr] first\n[stderr] " + std::string(16384, 'a') +
                "\n[stderr] [Overlong diagnostic line omitted.]\n[stderr] [REDACTED] here\n"
                "[stderr] last without line feed\n");
}

TEST(RunLog, HeadGoesToTheFileThenTheLatestTail) {
  testing::TempDir dir;
  RunLogWriter log(open_log(dir / "run.log"));
  const std::string line(1000, 'h');
  std::size_t head_lines = 0;
  while ((head_lines + 1) * 1001 <= RunLogWriter::kHeadBytes) {
    ASSERT_TRUE(log.append(line + "\n").ok());
    ++head_lines;
  }
  EXPECT_FALSE(log.truncated());
  // From the first write that does not fit, everything goes to the tail, of which only the
  // latest 512 KiB stay, from the first full line on.
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(log.append("tail " + std::to_string(i) + std::string(300, '.') + "\n").ok());
  EXPECT_TRUE(log.truncated());
  std::string head = testing::read_file(dir / "run.log");
  // Whole writes only, up to the last one that still fitted.
  EXPECT_LE(head.size(), RunLogWriter::kHeadBytes);
  EXPECT_GT(head.size() + 310, RunLogWriter::kHeadBytes);
  EXPECT_TRUE(head.ends_with(".\n"));

  ASSERT_TRUE(log.finish().ok());
  ASSERT_TRUE(log.append("ignored\n").ok());
  ASSERT_TRUE(log.finish().ok());
  std::string all = testing::read_file(dir / "run.log");
  const std::string marker = "\n[Tarvik: middle of diagnostic output omitted; recent output follows.]\n";
  ASSERT_EQ(all.substr(head.size(), marker.size()), marker);
  std::string tail = all.substr(head.size() + marker.size());
  EXPECT_LE(tail.size(), RunLogWriter::kTailBytes);
  EXPECT_TRUE(tail.starts_with("tail ")) << tail.substr(0, 20);
  EXPECT_TRUE(tail.ends_with("tail 1999" + std::string(300, '.') + "\n"));
  EXPECT_EQ(all.find("ignored"), std::string::npos);
}

TEST(NativeProcesses, PipesAreTakenOnceAndClosedRegistriesRefuse) {
  NativeProcessRegistry registry;
  ChildCommand cmd;
  cmd.program = "/bin/true";
  cmd.stdout_mode = ChildStream::Pipe;
  auto first = spawn_in_job_object(registry, cmd);
  auto second = spawn_in_job_object(registry, cmd);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->registry_id, 1u);
  EXPECT_EQ(second->registry_id, 2u);
  EXPECT_TRUE(take_process_stdout(*first->process).ok());
  auto again = take_process_stdout(*first->process);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "Native process state is unavailable.");
  EXPECT_FALSE(take_process_stderr(*first->process).ok());  // never piped
  EXPECT_EQ(wait_native_process(*first->process).value(), 0);

  registry.close_and_end_all();
  auto refused = spawn_in_job_object(registry, cmd);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, std::errc::interrupted);

  NativeProcessRegistry broken;
  broken.mark_poisoned_for_tests();
  auto poisoned = spawn_in_job_object(broken, cmd);
  ASSERT_FALSE(poisoned.ok());
  EXPECT_EQ(poisoned.error().message, "Native process state is unavailable.");
}

}  // namespace
}  // namespace tarvik
