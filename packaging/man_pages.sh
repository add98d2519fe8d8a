#!/usr/bin/env bash
# Writes the manual pages of gauge-bench and of each of its commands
# (gauge-bench-run.1.gz, ...) into OUT_DIR, from the program's own --help, so
# that they say what the program does; compressed, as Debian keeps them.
#   man_pages.sh BENCH VERSION OUT_DIR
set -euo pipefail
bench=$(realpath "$1") version=$2 out=$3
source "$(dirname "$0")/bench_help.sh"
rm -rf "$out"
mkdir -p "$out"
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
# SOURCE_DATE_EPOCH fixes the date help2man writes, so that the pages are the same from build to build.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-0}
help2man --no-info --no-discard-stderr --version-string="$version" \
  --name="loads, runs and shows flight-simulator gauge modules" --output="$out/gauge-bench.1" "$bench"
for command in $(bench_commands "$bench"); do
  # help2man runs a program with --help: one that is the command.
  printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$bench" "$command" >"$commands/gauge-bench-$command"
  chmod +x "$commands/gauge-bench-$command"
  help2man --no-info --no-discard-stderr --version-string="$version" \
    --name="gauge-bench's $command command" --output="$out/gauge-bench-$command.1" "$commands/gauge-bench-$command"
done
# -n: no name or time in the compressed file, so that the pages are the same from build to build.
gzip -9n "$out"/*.1
