// A video file written by the ffmpeg program from raw frames, in the format
// the file's extension names: .mp4 (H.264), .webm (VP9) or .gif (one palette
// made from the whole video). The frames go to a hidden file beside the
// output (.NAME.partial-PID), which takes the output's name only once ffmpeg
// has finished well: a failure, or a VideoFile dropped before finish(),
// leaves no video behind, half-written or otherwise.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/gauge_image.h"

namespace bench::flights {

// One line: what could not be done, and why.
class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// In the order of their extensions: .mp4, .webm, .gif.
enum class VideoFormat { mp4, webm, gif };

// The format the file's extension names (any case). Throws VideoError for
// any other name, as output_extension.h words it.
VideoFormat video_format(const std::filesystem::path& file);

class VideoFile {
 public:
  // Throws VideoError when the extension names no format, ffmpeg is not on
  // the PATH, or nothing can be written where the output goes.
  VideoFile(std::filesystem::path output, double rate);
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;
  ~VideoFile();

  // The next frame; the first sets the video's size and starts ffmpeg. Every
  // frame must be that size. Throws VideoError when ffmpeg has failed.
  void add(const render::GaugeImage& picture);
  // Waits for ffmpeg and puts the video in place. Throws VideoError when
  // ffmpeg failed or no frame was added.
  void finish();

 private:
  void start(int width, int height);
  [[noreturn]] void fail_with_ffmpeg_errors(int status);
  int wait_for_ffmpeg();
  void abandon();

  std::filesystem::path output_;
  std::filesystem::path partial_;
  VideoFormat format_;
  double rate_;
  std::filesystem::path ffmpeg_;
  pid_t pid_ = -1;
  int frames_in_ = -1;  // our end of ffmpeg's standard input
  int errors_ = -1;     // what ffmpeg says on its standard error
  int width_ = 0;
  int height_ = 0;
  long long frames_ = 0;
  bool finished_ = false;
  std::vector<uint8_t> frame_;
};

}  // namespace bench::flights
