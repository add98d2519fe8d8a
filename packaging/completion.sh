#!/usr/bin/env bash
# Writes bash's completion of gauge-bench (commands, each command's options,
# file names) from the program's own help, so that it offers what the
# program accepts.
#   completion.sh BENCH OUT_FILE
set -euo pipefail
bench=$1 out=$2
source "$(dirname "$0")/bench_help.sh"
commands=$(bench_commands "$bench" | tr '\n' ' ')
{
  echo "# bash completion of gauge-bench: commands, their options and file names (made from its help)."
  echo "_gauge_bench() {"
  echo '  local current=${COMP_WORDS[COMP_CWORD]} options'
  echo '  if ((COMP_CWORD == 1)); then'
  echo "    COMPREPLY=(\$(compgen -W \"${commands}$(bench_options "$bench" | tr '\n' ' ')\" -- \"\$current\"))"
  echo '    return'
  echo '  fi'
  echo '  case ${COMP_WORDS[1]} in'
  echo "    help) COMPREPLY=(\$(compgen -W \"${commands}\" -- \"\$current\")); return ;;"
  for command in $commands; do
    [[ $command == help ]] && continue
    echo "    $command) options=\"$(bench_options "$bench" "$command" | tr '\n' ' ')\" ;;"
  done
  echo '  esac'
  echo '  if [[ $current == -* ]]; then'
  echo '    COMPREPLY=($(compgen -W "$options" -- "$current"))'
  echo '  else'
  echo '    compopt -o filenames 2>/dev/null'
  echo '    COMPREPLY=($(compgen -f -- "$current"))'
  echo '  fi'
  echo "}"
  echo "complete -F _gauge_bench gauge-bench"
} >"$out.partial"
mv "$out.partial" "$out"
