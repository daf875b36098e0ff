#include "bench/psnr.h"

#include <cmath>

namespace bench {

double Psnr(const std::vector<std::uint8_t>& bgrx, const std::vector<std::uint8_t>& rgba) {
  double sum = 0;
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const double e = static_cast<double>(rgba[i + c]) - bgrx[i + 2 - c];
      sum += e * e;
    }
  }
  const double mse = sum / (3.0 * static_cast<double>(bgrx.size() / 4));
  return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace bench
