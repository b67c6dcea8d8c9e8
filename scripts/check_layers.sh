#!/usr/bin/env bash
# Holds the code to its layers: an include may only point down
#   app/ -> filelist/, import/ -> options/ -> db/, shell/ -> jet/
# (filelist/ and import/ are siblings, as are db/ and shell/: neither includes the other), the
# engine includes no Qt, and above the engine only its public headers ("jet/...") are included,
# never its internals (core/, keys/, ...; the engine's tests and benchmarks may reach those).
# Prints every include against these rules and exits 1 when there is one.
# Usage: check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

declare -A rank=([jet]=0 [db]=1 [shell]=1 [options]=2 [filelist]=3 [import]=3 [app]=4)
# The engine's own folders: private to jet/.
declare -A engine_internal=([core]=1 [keys]=1 [crypto]=1 [write]=1 [check]=1 [sql]=1 [exec]=1 [tool]=1)

faults=0
report() {
  echo "$1: $2"
  faults=$((faults + 1))
}

while IFS= read -r -d '' file; do
  from=${file%%/*}
  while IFS=: read -r line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*$/\1/' <<<"$text")
    if [[ $from != jet && -n ${engine_internal[$target]+x} ]]; then
      report "$file:$line" "includes the engine's internal $target/ (use jet/...): $text"
      continue
    fi
    [[ -n ${rank[$target]+x} ]] || continue
    [[ $target == "$from" ]] && continue
    if ((rank[$target] > rank[$from])); then
      report "$file:$line" "includes $target/ from below it: $text"
    elif ((rank[$target] == rank[$from])); then
      report "$file:$line" "includes its sibling $target/: $text"
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  if [[ $from == jet ]]; then
    while IFS=: read -r line text; do
      report "$file:$line" "the engine includes Qt: $text"
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" || true)
  fi
done < <(find jet db shell options filelist import app -type f \( -name '*.h' -o -name '*.cc' \) -print0)

if ((faults)); then
  echo "$faults include(s) against the layers"
  exit 1
fi
echo "layers: every include points down"
