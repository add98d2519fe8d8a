# Reading gauge-bench's own help, for the files made from it (sourced).
# bench_commands BENCH: the commands `gauge-bench help` lists, one a line.
bench_commands() {
  "$1" help | awk '/^Subcommands:/ { listing = 1; next } listing && /^$/ { exit } listing && /^  [a-z]/ { print $1 }'
}
# bench_options BENCH [COMMAND]: the long options the help of the program or of COMMAND lists.
bench_options() {
  local bench=$1
  shift
  "$bench" help "$@" | grep -oE '^ +(-[A-Za-z0-9], ?)?--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u
}
# bench_all_help BENCH: the help of the program and of each of its commands.
bench_all_help() {
  "$1" help
  local command
  for command in $(bench_commands "$1"); do "$1" help "$command"; done
}
# bench_named_paths FOLDER: the paths in FOLDER that the text on standard input names, one a line.
bench_named_paths() {
  grep -oE "$1/[A-Za-z0-9_./-]*[A-Za-z0-9_/-]" | sort -u
}
