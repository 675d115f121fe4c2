#!/usr/bin/env bash
# Builds the Debian package (lintian must find no error), lists it, and runs every
# program's --version and --help from the extracted package without installing it.
#   package_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

package=$("$source_dir/scripts/make_deb.sh" "$tmp/deb" | tail -n 1)
[[ -f $package ]] || fail "make_deb.sh made no package"
version=$(dpkg-deb -f "$package" Version)
contents=$(dpkg -c "$package")
for file in usr/bin/rxconsole usr/bin/rxconsole6 usr/bin/rxlog usr/bin/rxsim usr/bin/rxstation \
  usr/share/man/man1/rxconsole.1.gz usr/share/man/man1/rxlog.1.gz \
  usr/share/man/man1/rxstation.1.gz lib/systemd/system/rxstation@.service \
  usr/share/doc/rxconsole/examples/rxstation.env usr/share/doc/rxconsole/examples/start.cmd \
  usr/share/bash-completion/completions/rxlog usr/share/doc/rxconsole/copyright; do
  grep -q " \./$file\$" <<<"$contents" || fail "the package lacks /$file"
done
depends=$(dpkg-deb -f "$package" Depends)
for library in libncursesw6 libmosquitto1 libsystemd0; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg -x "$package" "$tmp/root"
for program in rxconsole rxconsole6 rxlog rxsim rxstation; do
  binary=$tmp/root/usr/bin/$program
  "$binary" --help >"$tmp/help" || fail "$program --help failed"
  grep -qi '^usage: ' "$tmp/help" || fail "$program --help prints no usage"
  [[ $("$binary" --version) == "$program $version" ]] ||
    fail "$program --version says '$("$binary" --version)', the package $version"
  mandoc -Tlint -W warning "$tmp/root/usr/share/man/man1/$program.1.gz" ||
    fail "mandoc finds warnings in the packaged $program.1"
done
echo "package_test: $package ($version) passes lintian and its programs run"
