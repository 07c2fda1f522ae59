#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool have_program(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct ProbeRun {
  int rc = -1;
  std::string log;
  std::filesystem::path dir;
};

ProbeRun run_probe(const std::string& env) {
  ProbeRun r;
  r.dir = std::filesystem::temp_directory_path() / ("tarvik-gpu-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(std::hash<std::string>{}(env) % 1000));
  std::filesystem::create_directories(r.dir);
  std::string cmd = "env -u QT_QPA_PLATFORM -u TARVIK_RENDERER -u TARVIK_GPU_BACKEND QT_QPA_PLATFORM=xcb " + env +
                    " xvfb-run -a -s '-screen 0 640x480x24' '" + TARVIK_UI_GPU_PROBE + "' '" + r.dir.string() +
                    "' > '" + (r.dir / "out.txt").string() + "' 2>&1";
  r.rc = std::system(cmd.c_str());
  std::ifstream in(r.dir / "log.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  r.log = ss.str();
  return r;
}

// Under Xvfb with Mesa's software OpenGL: a primitive that fills its clip red shows
// exactly there, between what was painted before and after it, and the calls run
// prepare, render, trim; an entry not prepared in a frame goes at that frame's trim.
TEST(GpuRenderer, APrimitiveFillsItsClipInLayerOrderAndTheTrimSequenceHolds) {
  if (!have_program("xvfb-run") || !have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ProbeRun r = run_probe("");
  ASSERT_EQ(r.rc, 0) << r.log;
  ASSERT_NE(r.log.find("kind gpu"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("frame 1\nprepare 7\nrender 7 found clip 100,40 20x30\ntrim 7 kept\nframe 2\ntrim 7 dropped\n"),
            std::string::npos)
      << r.log;
  QImage shot((r.dir / "frame.png").string().c_str());
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(200, 150));
  auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
  EXPECT_EQ(at(105, 45), QColor(Qt::red));
  EXPECT_EQ(at(118, 68), QColor(Qt::red));
  EXPECT_EQ(at(125, 55), QColor(Qt::black));  // the primitive's bounds go on, its clip does not
  EXPECT_EQ(at(100, 35), QColor(Qt::black));
  EXPECT_EQ(at(111, 51), QColor(Qt::green));  // painted after it, so on top
  EXPECT_EQ(at(30, 30), QColor(Qt::blue));
  EXPECT_NE(r.log.find("samples 4"), std::string::npos) << r.log;
  std::filesystem::remove_all(r.dir);
}

TEST(GpuRenderer, ForcingTheSoftwareRendererReportsTheSoftwareKind) {
  if (!have_program("xvfb-run") || !have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ProbeRun r = run_probe("TARVIK_RENDERER=software");
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_NE(r.log.find("kind software"), std::string::npos) << r.log;
  std::filesystem::remove_all(r.dir);
}

}  // namespace
