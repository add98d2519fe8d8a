#!/usr/bin/env bash
# Writes the manual pages of gauge-bench and of each of its commands
# (gauge-bench-run.1.gz, ...) into OUT_DIR, from the program's own --help, so
# that they say what the program does; compressed, as Debian keeps them.
# The help is read from a copy of the program laid out as the package installs
# it (INSTALLED_BENCH, with its FOLDERs, e.g. /usr/share/gauge-bench), so that
# the pages name the files the help points to where the package puts them.
# DATE_EPOCH (seconds since 1970) is the release's date the pages carry.
#   man_pages.sh BENCH VERSION DATE_EPOCH OUT_DIR INSTALLED_BENCH FOLDER...
set -euo pipefail
bench=$(realpath "$1") version=$2 date_epoch=$3 out=$4 installed=$5
shift 5
[[ $date_epoch =~ ^[0-9]+$ ]] || { echo "man_pages.sh: the date '$date_epoch' is not seconds since 1970" >&2; exit 2; }
source "$(dirname "$0")/bench_help.sh"
rm -rf "$out"
mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$(dirname "$stage$installed")" "$stage/commands"
for folder in "$@"; do mkdir -p "$stage$folder"; done
cp "$bench" "$stage$installed"
bench=$stage$installed
# help2man dates the pages with SOURCE_DATE_EPOCH, so that they are the same from build to build.
export SOURCE_DATE_EPOCH=$date_epoch
help2man --no-info --no-discard-stderr --version-string="$version" \
  --name="loads, runs and shows flight-simulator gauge modules" --output="$out/gauge-bench.1" "$bench"
for command in $(bench_commands "$bench"); do
  # help2man runs a program with --help: one that is the command.
  printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$bench" "$command" >"$stage/commands/gauge-bench-$command"
  chmod +x "$stage/commands/gauge-bench-$command"
  help2man --no-info --no-discard-stderr --version-string="$version" \
    --name="gauge-bench's $command command" --output="$out/gauge-bench-$command.1" "$stage/commands/gauge-bench-$command"
done
# The copy's paths are the installed ones without the stage's folder.
sed -i -e "s|$stage||g" -e "s|${stage//-/\\\\-}||g" "$out"/*.1  # as it is and as groff escapes its hyphens
# -n: no name or time in the compressed file, so that the pages are the same from build to build.
gzip -9n "$out"/*.1
