// Draws the launcher's own assets folder: the numbered banners (full size and thumbnail),
// one piece of art per game update, the event banners and the server banner. Every
// picture is a calm landscape of blocks whose colours follow from its name, so each one
// differs and the folder is made again the same way on every build.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::uint32_t hash(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

QImage draw(const std::string& name, int width, int height) {
  std::uint32_t h = hash(name);
  const auto next = [&h] { h = h * 1664525u + 1013904223u; return h >> 8; };
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor sky = QColor::fromHsv(static_cast<int>(next() % 360), 90 + static_cast<int>(next() % 80), 200);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, sky.lighter(130));
  g.setColorAt(1, sky.darker(160));
  p.fillRect(image.rect(), g);
  const int block = std::max(4, width / 24);
  const QColor ground = QColor::fromHsv(static_cast<int>(next() % 360), 120, 120);
  for (int x = 0; x < width; x += block) {
    const int rise = static_cast<int>(next() % 4) * block + height / 3;
    for (int y = height - rise; y < height; y += block) {
      const int shade = 100 + static_cast<int>(next() % 40);
      p.fillRect(x, y, block, block, y == height - rise ? ground.lighter(shade) : ground.darker(shade + 20));
    }
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 235, 200));
  p.drawEllipse(QPointF(width * (0.2 + (next() % 60) / 100.0), height * 0.22), height * 0.08, height * 0.08);
  return image;
}

bool save(const QString& folder, const std::string& file, const std::string& name, int w, int h) {
  QDir().mkpath(folder);
  return draw(name, w, h).save(folder + "/" + QString::fromStdString(file), "JPEG", 85);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  bool ok = true;
  // The banners this installation carries, each full size and as a thumbnail.
  const int ranges[][2] = {{1, 1},   {4, 6},   {9, 10},  {14, 27}, {30, 46}, {48, 52}, {54, 54},
                           {57, 63}, {65, 72}, {77, 92}, {94, 95}, {97, 106}, {125, 130}};
  for (const auto& r : ranges) {
    for (int n = r[0]; n <= r[1]; ++n) {
      char file[16];
      std::snprintf(file, sizeof file, "b%03d.jpg", n);
      ok &= save(root + "/banners", file, file, 640, 360);
      ok &= save(root + "/banners/t", file, file, 192, 108);
    }
  }
  const char* art[] = {"anniversary", "ocean-monument", "mineshaft", "winter", "island", "world-color",
                       "aquatic", "village-pillage", "buzzy-bees", "nether", "caves-cliffs-1", "caves-cliffs-2",
                       "wild", "trails-tales", "tricky-trials", "bundles-bravery", "garden-awakens",
                       "spring-to-life", "chase-skies", "copper-age", "mounts-mayhem", "tiny-takeover",
                       "chaos-cubed", "wilderness-bound", "java"};
  for (const char* key : art) {
    ok &= save(root + "/art", std::string(key) + ".jpg", key, 960, 540);
    ok &= save(root + "/art/t", std::string(key) + ".jpg", key, 240, 135);
  }
  for (const char* kind : {"battle-royale", "lava-race", "manhunt", "smp", "squid-game"})
    ok &= save(root + "/events", std::string(kind) + ".jpg", kind, 640, 360);
  ok &= save(root + "/servers", "tarvik.jpg", "tarvik", 640, 360);
  if (!ok) std::fprintf(stderr, "could not write the assets into %s\n", argv[1]);
  return ok ? 0 : 1;
}
