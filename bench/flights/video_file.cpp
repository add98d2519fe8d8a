/*
 * Pipes raw frames into an ffmpeg child process and moves its result into place at the end. The
 * constructor checks all it can before any work and claims the partial file; the first add starts
 * ffmpeg, and finish closes its input, waits, and renames. pid_ tells whether a child is running:
 * start sets it, and wait_for_ffmpeg or abandon puts it back to -1 once the child is reaped.
 * Failures while encoding or renaming go through abandon, which the destructor also calls unless
 * finish got to its end.
 */
#include "flights/video_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "flights/rgba_frame.h"
#include "model/unwritable_file.h"
#include "render/output_extension.h"

// POSIX leaves it to the program to declare this; start passes it on so that ffmpeg gets the
// bench's own environment.
extern char** environ;

namespace bench::flights {
namespace {

// Walks PATH in order, first match wins. An empty entry means the current folder, as in a shell:
// "/usr/bin::/opt" tries /usr/bin, then ".", then /opt.
std::optional<std::filesystem::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (true) {
    const size_t colon = std::min(folders.find(':'), folders.size());
    const std::filesystem::path folder = colon == 0 ? "." : std::filesystem::path(folders.substr(0, colon));
    const std::filesystem::path candidate = folder / name;
    // Folders usually pass the X_OK test as well, so they are ruled out separately.
    if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
    if (colon == folders.size()) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

// What ffmpeg is told after its input: the encoder, and how to write the file.
std::vector<std::string> output_arguments(VideoFormat format) {
  // H.264 and VP9 in 4:2:0 need even sides: an odd one gets a black line.
  const std::string even_sides = "pad=ceil(iw/2)*2:ceil(ih/2)*2";
  // Each case names its container with -f, because the partial file's name ends in .partial-PID
  // and gives ffmpeg no extension to go by.
  switch (format) {
    // A 101x75 frame is padded to 102x76. faststart moves the index to the front of the file, so
    // that a player can begin before it has the whole of it.
    case VideoFormat::mp4:
      return {"-vf", even_sides, "-c:v",    "libx264",   "-preset",    "veryfast", "-crf",
              "20",  "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f",       "mp4"};
    // For VP9, a bit rate of 0 makes -crf a constant-quality setting rather than a cap on top of a
    // target rate.
    case VideoFormat::webm:
      return {"-vf",  even_sides, "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
              "-b:v", "0",        "-crf", "32",         "-pix_fmt",  "yuv420p",  "-f",        "webm"};
    case VideoFormat::gif:
      // The frames are split in two: palettegen must see all of one copy before it gives out the
      // palette that paletteuse applies to the other. A loop count of 0 repeats for ever.
      return {"-filter_complex",
              "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=bayer",
              "-loop",
              "0",
              "-f",
              "gif"};
  }
  return {};
}

// Resetting to -1 makes a second close harmless; otherwise it could hit a descriptor number opened
// since for something else.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

VideoFormat video_format(const std::filesystem::path& file) {
  try {
    // The position in this list becomes the enum value, so the two orders must stay the same:
    // .webm is 1, VideoFormat::webm.
    return static_cast<VideoFormat>(render::expect_extension(file, "a video file", {".mp4", ".webm", ".gif"}));
  } catch (const render::OutputNameError& error) {
    throw VideoError(error.what());
  }
}

// A constructor that throws gets no destructor call, so the partial file is made last, after
// everything else that can fail.
VideoFile::VideoFile(std::filesystem::path output, double rate) : output_(std::move(output)), rate_(rate) {
  format_ = video_format(output_);
  const auto ffmpeg = find_program("ffmpeg");
  if (!ffmpeg)
    throw VideoError("ffmpeg is not on the PATH: videos are made by the ffmpeg program (Debian package ffmpeg)");
  ffmpeg_ = *ffmpeg;
  // Checked now, since the rename onto a folder would fail only after the whole video was encoded.
  if (std::filesystem::is_directory(output_))
    throw VideoError(fmt::format("{}: is a folder, not a video file", output_.string()));
  std::filesystem::path folder = output_.parent_path();
  if (folder.empty()) folder = ".";
  // In the output's own folder, so that the final rename stays within one file system; the process
  // number keeps two benches writing the same video apart.
  partial_ = folder / fmt::format(".{}.partial-{}", output_.filename().string(), ::getpid());
  // Made now, so that a folder that cannot be written to is told before any work.
  const int file = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0)
    throw VideoError(fmt::format("{}: cannot be written: {}", output_.string(), model::why_not_writable(output_, errno)));
  ::close(file);
}

VideoFile::~VideoFile() {
  if (!finished_) abandon();
}

// Can run twice, as when the destructor follows a failure: descriptors and pid_ are -1 by then,
// and removing an absent file does nothing.
void VideoFile::abandon() {
  close_fd(frames_in_);
  // The test matters: kill with a pid of -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  close_fd(errors_);
  // The overload with an error code does not throw, as the destructor needs.
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

void VideoFile::start(int width, int height) {
  width_ = width;
  height_ = height;
  // A socket rather than a pipe: a write after ffmpeg has gone then fails
  // with EPIPE (MSG_NOSIGNAL) instead of killing the bench with SIGPIPE.
  int sockets[2];
  // Close-on-exec keeps our end out of ffmpeg. If the child held a copy of it, closing ours would
  // not end its input and wait_for_ffmpeg would hang.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
    throw VideoError(fmt::format("ffmpeg could not be started: socketpair: {}", std::strerror(errno)));
  frames_in_ = sockets[0];
  // A file in memory takes whatever ffmpeg says without blocking it, where a pipe that is read
  // only after the exit could fill up.
  errors_ = ::memfd_create("ffmpeg-errors", MFD_CLOEXEC);
  if (errors_ < 0) {
    ::close(sockets[1]);
    throw VideoError(fmt::format("ffmpeg could not be started: memfd_create: {}", std::strerror(errno)));
  }

  // What stands before -i describes the raw input and must match the frames sent; what follows
  // applies to the output. -y is needed because the constructor has already created the partial
  // file.
  std::vector<std::string> arguments = {ffmpeg_.string(),
                                        "-hide_banner",
                                        "-loglevel",
                                        "error",
                                        "-nostats",
                                        "-y",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        "rgba",
                                        "-video_size",
                                        fmt::format("{}x{}", width, height),
                                        "-framerate",
                                        fmt::format("{}", rate_),
                                        "-i",
                                        "pipe:0",
                                        "-threads",
                                        "2"};
  for (std::string& argument : output_arguments(format_)) arguments.push_back(std::move(argument));
  arguments.push_back(partial_.string());
  // Points into the strings of `arguments`, which must not change from here until the spawn.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
  const int spawned = ::posix_spawn(&pid_, ffmpeg_.c_str(), &actions, nullptr, argv.data(), environ);
  // The bench's copy of ffmpeg's end is closed next: while it stayed open, a send after ffmpeg's
  // exit would not fail.
  posix_spawn_file_actions_destroy(&actions);
  ::close(sockets[1]);
  // posix_spawn returns the error number rather than setting errno, and leaves the pid unspecified
  // on failure, hence the reset.
  if (spawned != 0) {
    pid_ = -1;
    throw VideoError(fmt::format("ffmpeg ({}) could not be started: {}", ffmpeg_.string(), std::strerror(spawned)));
  }
}

void VideoFile::add(const render::GaugeImage& picture) {
  if (pid_ < 0) start(picture.width(), picture.height());
  // The raw stream has no marks between frames: one of another size would shift every frame after
  // it.
  if (picture.width() != width_ || picture.height() != height_)
    throw VideoError(fmt::format("frame {} is {}x{} pixels, the video {}x{}", frames_, picture.width(),
                                 picture.height(), width_, height_));
  rgba_frame(picture, frame_);
  size_t sent = 0;
  // A send may take just part of the frame, so the loop goes on from where it stopped;
  // fail_with_ffmpeg_errors does not return, so a negative count never reaches the sum.
  while (sent < frame_.size()) {
    const ssize_t written = ::send(frames_in_, frame_.data() + sent, frame_.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail_with_ffmpeg_errors(wait_for_ffmpeg());
    sent += static_cast<size_t>(written);
  }
  ++frames_;
}

int VideoFile::wait_for_ffmpeg() {
  close_fd(frames_in_);  // the end of the input: ffmpeg finishes the file
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the number may go to another process, which abandon must not kill.
  pid_ = -1;
  return status;
}

void VideoFile::fail_with_ffmpeg_errors(int status) {
  // Its last line says what went wrong; the earlier ones how it got there.
  std::string said(4096, '\0');
  const off_t size = ::lseek(errors_, 0, SEEK_END);
  // Reads the last 4096 bytes at most: of 10000 from 5904, of 300 from 0.
  const off_t from = std::max<off_t>(0, size - static_cast<off_t>(said.size()));
  const ssize_t got = ::pread(errors_, said.data(), said.size(), from);
  said.resize(got > 0 ? static_cast<size_t>(got) : 0);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  const size_t line = said.find_last_of('\n');
  if (line != std::string::npos) said.erase(0, line + 1);
  const std::string how = WIFEXITED(status)     ? fmt::format("exit status {}", WEXITSTATUS(status))
                          : WIFSIGNALED(status) ? fmt::format("signal {}", WTERMSIG(status))
                                                : "an unknown way";
  // Closes errors_, so the text has to be read before this.
  abandon();
  throw VideoError(
      fmt::format("ffmpeg failed to write {} ({}){}{}", output_.string(), how, said.empty() ? "" : ": ", said));
}

void VideoFile::finish() {
  if (pid_ < 0) {
    abandon();
    throw VideoError(fmt::format("{}: no frames to write", output_.string()));
  }
  const int status = wait_for_ffmpeg();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail_with_ffmpeg_errors(status);
  std::error_code error;
  // Replaces an existing output in one step, so a reader finds the old video or the whole new one.
  std::filesystem::rename(partial_, output_, error);
  if (error) {
    abandon();
    throw VideoError(
        fmt::format("{}: cannot be written: {}", output_.string(), model::why_not_writable(output_, error.value())));
  }
  close_fd(errors_);
  // Set last: until here the destructor still cleans up.
  finished_ = true;
}

}  // namespace bench::flights
