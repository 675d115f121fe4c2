#!/usr/bin/env bash
# Builds the Debian package from the project's files into OUT (default build/deb) and
# checks it with lintian: a copy of the source (the files git knows, and new ones it
# does not ignore) in OUT/rxconsole-VERSION, dpkg-buildpackage there, lintian on the
# result. Prints the package's path on the last line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -nE 's/^project\(rxconsole VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
changelog=$(sed -nE '1s/^rxconsole \(([^)]+)\).*/\1/p' "$root/debian/changelog")
if [[ $version != "$changelog" ]]; then
  echo "make_deb: CMakeLists.txt says $version, debian/changelog $changelog" >&2
  exit 1
fi
source_dir="$out/rxconsole-$version"
rm -rf "$source_dir"
mkdir -p "$source_dir"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c 'test -e "{}" && printf "%s\0" "{}"' | tar --null -T - -cf -) |
    tar -x -C "$source_dir"
else
  tar -C "$root" --exclude=./build -cf - . | tar -x -C "$source_dir"
fi
rm -f "$out"/rxconsole_"$version"_*.deb "$out"/rxconsole_"$version"_*.changes \
  "$out"/rxconsole_"$version"_*.buildinfo
(cd "$source_dir" &&
  DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log" >&2
  echo "make_deb: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
package=$(ls "$out"/rxconsole_"$version"_*.deb)
lintian --fail-on error --no-tag-display-limit "$package" >&2 || {
  echo "make_deb: lintian found errors in $package" >&2
  exit 1
}
echo "$package"
