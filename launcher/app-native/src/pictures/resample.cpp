#include "pictures/resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik::app {

namespace {

double sinc(double x) {
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double kernel(ResampleFilter filter, double x) {
  x = std::abs(x);
  if (filter == ResampleFilter::Triangle) return x < 1 ? 1 - x : 0;
  return x < 3 ? sinc(x) * sinc(x / 3) : 0;
}

struct Tap {
  int first = 0;
  std::vector<double> weights;
};

// For each output position, the input positions it draws on and their normalised weights.
std::vector<Tap> taps(int in, int out, ResampleFilter filter) {
  const double scale = static_cast<double>(in) / out;
  const double widen = std::max(1.0, scale);
  const double radius = (filter == ResampleFilter::Triangle ? 1.0 : 3.0) * widen;
  std::vector<Tap> result(static_cast<std::size_t>(out));
  for (int o = 0; o < out; ++o) {
    const double centre = (o + 0.5) * scale;
    const int lo = std::max(0, static_cast<int>(std::floor(centre - radius)));
    const int hi = std::min(in - 1, static_cast<int>(std::ceil(centre + radius)));
    Tap& tap = result[static_cast<std::size_t>(o)];
    tap.first = lo;
    double sum = 0;
    for (int i = lo; i <= hi; ++i) {
      const double w = kernel(filter, (i + 0.5 - centre) / widen);
      tap.weights.push_back(w);
      sum += w;
    }
    if (sum == 0) {
      // A position no weight reaches takes the nearest input.
      tap.first = std::clamp(static_cast<int>(centre), 0, in - 1);
      tap.weights.assign(1, 1.0);
      continue;
    }
    for (double& w : tap.weights) w /= sum;
  }
  return result;
}

}  // namespace

std::vector<std::uint8_t> resample_rgba(const std::vector<std::uint8_t>& rgba, int width, int height, int out_width,
                                        int out_height, ResampleFilter filter) {
  if (width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0) return {};
  const auto columns = taps(width, out_width, filter);
  const auto rows = taps(height, out_height, filter);
  // Horizontal pass into doubles, then the vertical pass back to bytes.
  std::vector<double> wide(static_cast<std::size_t>(out_width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < out_width; ++x) {
      const Tap& tap = columns[static_cast<std::size_t>(x)];
      for (int c = 0; c < 4; ++c) {
        double v = 0;
        for (std::size_t k = 0; k < tap.weights.size(); ++k)
          v += tap.weights[k] * rgba[(static_cast<std::size_t>(y) * width + tap.first + k) * 4 + c];
        wide[(static_cast<std::size_t>(y) * out_width + x) * 4 + c] = v;
      }
    }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(out_width) * out_height * 4);
  for (int y = 0; y < out_height; ++y) {
    const Tap& tap = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < out_width; ++x)
      for (int c = 0; c < 4; ++c) {
        double v = 0;
        for (std::size_t k = 0; k < tap.weights.size(); ++k)
          v += tap.weights[k] * wide[((tap.first + k) * out_width + x) * 4 + c];
        out[(static_cast<std::size_t>(y) * out_width + x) * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
  }
  return out;
}

}  // namespace tarvik::app
