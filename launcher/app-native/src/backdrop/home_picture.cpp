#include "backdrop/home_picture.h"

#include <cmath>
#include <future>
#include <memory>
#include <system_error>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "app/handlers.h"
#include "bridge/bridge.h"
#include "i18n/translation.h"
#include "pictures/qimage_pixels.h"
#include "pictures/resample.h"
#include "tarvik/atomic_file.h"
#include "tarvik/ui/qt/images.h"

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

// The picture's straight RGBA pixels. The header is checked against the decoder's pixel
// cap before anything is decoded; the colours under transparent pixels are kept.
std::optional<QImage> read_straight_rgba(const fs::path& file) {
  const ui::Image handle = ui::Image::from_path(file.string());
  if (!ui::qt::probe_image_size(handle)) return std::nullopt;
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setDecideFormatFromContent(true);
  QImage decoded = reader.read();
  if (decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0) return std::nullopt;
  return decoded.convertToFormat(QImage::Format_RGBA8888);
}

std::optional<std::string> encode_jpeg(const QImage& rgb) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "JPEG");
  writer.setQuality(75);
  if (!writer.write(rgb)) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace

std::pair<int, int> home_picture_size(int width, int height) {
  if (width <= kHomePictureMaxWidth && height <= kHomePictureMaxHeight) return {width, height};
  const double scale = std::min(static_cast<double>(kHomePictureMaxWidth) / width,
                                static_cast<double>(kHomePictureMaxHeight) / height);
  const auto side = [scale](int v) { return std::max(1, static_cast<int>(std::lround(v * scale))); };
  return {side(width), side(height)};
}

std::optional<fs::path> save_home_background(const fs::path& picked, const fs::path& home, std::int64_t now_ms) {
  const fs::path folder = home / "backgrounds";
  auto picture = read_straight_rgba(picked);
  if (!picture) return std::nullopt;
  const int w = picture->width(), h = picture->height();
  const auto [out_w, out_h] = home_picture_size(w, h);
  std::vector<std::uint8_t> pixels = rgba_pixels(*picture);
  if (out_w != w || out_h != h) pixels = resample_rgba(pixels, w, h, out_w, out_h, ResampleFilter::Triangle);
  picture.reset();

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::nullopt;
  const fs::path target = folder / ("home-" + std::to_string(std::max<std::int64_t>(now_ms, 0)) + ".jpg");

  // The alpha channel is dropped, not blended: each pixel keeps its stored colour.
  const QImage rgba(pixels.data(), out_w, out_h, out_w * 4, QImage::Format_RGBA8888);
  const QImage rgb = rgba.convertToFormat(QImage::Format_RGB888);
  auto jpeg = encode_jpeg(rgb);
  if (!jpeg || !write_file_atomically(target, *jpeg).ok()) return std::nullopt;

  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    if (entry == target || !entry.filename().string().starts_with("home-")) continue;
    std::error_code ignored;
    fs::remove(entry, ignored);
  }
  return target;
}

DialogQuestion home_picture_question() {
  DialogQuestion q;
  q.kind = DialogKind::Open;
  q.title = translate_to_string("Choose a picture for Home");
  q.filter = FileTypeFilter{translate_to_string("Picture"), {"*.png", "*.jpg", "*.jpeg", "*.webp"}};
  return q;
}

Json pick_home_picture(FileDialogs& dialogs, const std::function<std::optional<fs::path>()>& home_folder,
                       Clock& clock) {
  const DialogQuestion q = home_picture_question();
  auto answer = std::make_shared<std::promise<std::optional<fs::path>>>();
  auto chosen_future = answer->get_future();
  dialogs.open_file(q.title, q.filter, [answer](std::optional<fs::path> chosen) {
    try {
      answer->set_value(std::move(chosen));
    } catch (const std::future_error&) {
      // Answered once already.
    }
  });
  const std::optional<fs::path> chosen = chosen_future.get();
  if (!chosen) return nullptr;
  const std::optional<fs::path> home = home_folder();
  if (!home) return nullptr;
  auto stored = save_home_background(*chosen, *home, clock.unix_millis());
  if (!stored) return nullptr;
  return Json(stored->string());
}

void add_home_picture_job(JobTable& table, FileDialogs& dialogs) {
  table.add(kPickBackgroundJob, JobEntry{[&dialogs](const Json&, JobContext& context) {
                                           return pick_home_picture(
                                               dialogs, [&context] { return context.bridge.home_folder(); },
                                               default_clock());
                                         },
                                         nullptr});
}

AppTask handle_background_picked(App& app, const Message& message) {
  const Json* path = message.get<Json>();
  if (!path || !path->is_string()) return {};
  std::vector<AppTask> tasks;
  tasks.push_back(app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:backgroundFile", *path})));
  tasks.push_back(app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:background", Json("own")})));
  return AppTask::batch(std::move(tasks));
}

}  // namespace tarvik::app
