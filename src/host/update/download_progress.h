// DownloadProgress: the percentages an installer's download reports. The total is the length
// the server announced (0 when it announced none, and then nothing is reported); each piece
// adds to what was received, and the percentage is min(100, round(received / total × 100)),
// reported only when it differs from the last one. Pure.
#ifndef QUELVO_HOST_UPDATE_DOWNLOAD_PROGRESS_H_
#define QUELVO_HOST_UPDATE_DOWNLOAD_PROGRESS_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace quelvo::host {

class DownloadProgress {
 public:
  // The download's headers arrived; `announced` is their length, or 0 (or less) for none.
  void start(int64_t announced) { total_ = std::max<int64_t>(0, announced); }

  // A piece of `bytes` arrived: the new percentage, when there is a new one to report.
  std::optional<int> add(int64_t bytes) {
    received_ += bytes;
    if (total_ == 0) return std::nullopt;
    const double share = static_cast<double>(received_) / static_cast<double>(total_) * 100.0;
    const int percent = static_cast<int>(std::min(100.0, std::round(share)));
    if (percent == last_) return std::nullopt;
    last_ = percent;
    return percent;
  }

  int64_t total() const { return total_; }
  int64_t received() const { return received_; }

 private:
  int64_t total_ = 0;
  int64_t received_ = 0;
  int last_ = -1;
};

}  // namespace quelvo::host

#endif  // QUELVO_HOST_UPDATE_DOWNLOAD_PROGRESS_H_
