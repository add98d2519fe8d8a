// `gauge-bench replay PANEL TIMELINE.csv --video OUT.mp4|.webm|.gif
// [--rate 30] [--speed 1] [--mapping FILE] [--from T] [--to T]
// [--gauges DIR]... [--window N|all] [--screen WxH]`: a panel file's windows
// flown through a timeline (or a flight log), frame by frame, into a video
// made by the ffmpeg program.
#pragma once

#include <CLI/CLI.hpp>

namespace bench::cli {
void add_replay_command(CLI::App& app);
}
