#!/usr/bin/env bash
# Holds the includes of src/ and sim/ to the "may use" table, src/may_use.txt: fails on an
# include of a folder that the including folder's row does not name, on a folder without
# a row, on a row that names a folder below it in the table (the table is a stack), and on
# a name in a row that no include needs (the table says what the code does).
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2
table=src/may_use.txt

declare -A row_of allowed used
folders=()
faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

while read -r folder uses; do
  [[ -z $folder || $folder == \#* ]] && continue
  for use in $uses; do
    if [[ -z ${row_of[$use]+x} ]]; then
      fault "$table: $folder may use $use, which is not on a row above it"
    fi
    allowed[$folder/$use]=1
  done
  row_of[$folder]=${#folders[@]}
  folders+=("$folder")
done <"$table"

folder_exists() { [[ $1 == sim && -d sim ]] || [[ $1 != sim && -d src/$1 ]]; }

for dir in src/*/ sim/; do
  name=$(basename "$dir")
  [[ -n ${row_of[$name]+x} ]] || fault "$dir has no row in $table"
done

while IFS= read -r file; do
  if [[ $file == sim/* ]]; then own=sim; else own=${file#src/}; own=${own%%/*}; fi
  [[ -n ${row_of[$own]+x} ]] || continue # said above
  while IFS=: read -r line target; do
    used_folder=${target%%/*}
    [[ $used_folder == "$own" || $used_folder == "$target" ]] && continue
    folder_exists "$used_folder" || continue # not a folder of the stack
    if [[ -z ${allowed[$own/$used_folder]+x} ]]; then
      fault "$file:$line: $own includes $target, which its row in $table does not allow"
    fi
    used[$own/$used_folder]=1
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'sim/*.h' 'sim/*.cpp' 2>/dev/null ||
  find src sim -name '*.h' -o -name '*.cpp')

for pair in "${!allowed[@]}"; do
  [[ -n ${used[$pair]+x} ]] || fault "$table: ${pair%%/*} may use ${pair#*/}, but nothing in it does"
done

if [[ $faults -gt 0 ]]; then
  echo "$faults fault(s) against $table"
  exit 1
fi
echo "includes follow $table"
