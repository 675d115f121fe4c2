#!/usr/bin/env bash
# Fails when a source file includes a folder above its own in the stack, or a peer.
# The stack, lowest first; folders on one line are peers and do not use each other.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

rank() {
  case $1 in
    platform) echo 0 ;;
    conversions) echo 1 ;;
    link) echo 2 ;;
    model) echo 3 ;;
    decode | commands) echo 4 ;;
    screen) echo 5 ;;
    pages) echo 6 ;;
    record | export) echo 7 ;;
    core) echo 8 ;;
    sim) echo 3 ;; # the simulator builds on link and conversions only
    *) echo -1 ;;
  esac
}

faults=0
while IFS= read -r file; do
  own=${file#src/}
  own=${own#sim/}
  if [[ $file == sim/* ]]; then own=sim; else own=${own%%/*}; fi
  own_rank=$(rank "$own")
  while IFS=: read -r line target; do
    used=${target%%/*}
    [[ $used == "$own" ]] && continue
    used_rank=$(rank "$used")
    [[ $used_rank -lt 0 ]] && continue # a system header or a path outside the stack
    if [[ $used == sim || $used_rank -ge $own_rank ]]; then
      echo "$file:$line: $own includes $target"
      faults=$((faults + 1))
    fi
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'sim/*.h' 'sim/*.cpp' 2>/dev/null || find src sim -name '*.h' -o -name '*.cpp')

if [[ $faults -gt 0 ]]; then
  echo "$faults include(s) against the stack"
  exit 1
fi
echo "includes follow the stack"
