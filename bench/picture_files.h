#pragma once
// Picture files the picture benchmarks read: a temporary folder for the run and a detailed
// JPEG (a diagonal gradient under coloured blocks), so the file is a realistic size.
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

#include "tarvik/testing/temp_dir.h"

namespace tarvik::bench {

inline const std::filesystem::path& picture_folder() {
  static tarvik::testing::TempDir dir;
  return dir.path();
}

inline std::filesystem::path detailed_jpeg(const std::string& name, int width, int height, int blocks) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, width, height);
  g.setColorAt(0, QColor(40, 90, 160));
  g.setColorAt(1, QColor(220, 150, 60));
  p.fillRect(image.rect(), g);
  for (int i = 0; i < blocks; ++i)
    p.fillRect((i * 97) % width, (i * 53) % height, 40 + i % 80, 30 + i % 60, QColor::fromHsv((i * 37) % 360, 160, 200));
  p.end();
  const std::filesystem::path out = picture_folder() / name;
  image.save(QString::fromStdString(out.string()), "JPEG", 90);
  return out;
}

}  // namespace tarvik::bench
