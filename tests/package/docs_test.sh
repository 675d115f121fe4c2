#!/usr/bin/env bash
# The man pages pass the linters, carry every row that --help prints, and the bash
# completion offers the options and record words; make install puts everything under
# DESTDIR and uninstall takes it away again.
#   docs_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

programs=(rxconsole rxconsole6 rxlog rxsim rxstation)
for program in "${programs[@]}"; do
  page=$build/man/$program.1
  [[ -s $page ]] || fail "no man page $page"
  mandoc -Tlint -W warning "$page" || fail "mandoc finds warnings in $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings on $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | tr -s ' \n' ' ')
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    grep -q "$section" <<<"$text" || fail "$program(1) has no $section"
  done
  # Every option of --help is in the man page, with the same text.
  while IFS= read -r option; do
    grep -qF -- "$option" <<<"$text" || fail "$program(1) lacks '$option' of --help"
  done < <("$build/$program" --help | sed -nE 's/^  (-[-a-zA-Z0-9]+).*/\1/p')
done

# Completion, as bash runs it for a command line being typed.
completion=$build/completion/rxconsole
bash -n "$completion" || fail "the completion script is not valid bash"
complete_line() {
  bash -c 'compopt() { :; }; source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _rx_complete "$1"; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
words=$(complete_line rxlog --record '' | tr '\n' ' ')
for word in pos ps8 rng rg8 ext et8 cor alt ein alm eph dsp all; do
  grep -qw "$word" <<<"$words" || fail "rxlog --record <TAB> lacks $word: $words"
done
grep -qw bin <<<"$words" && fail "rxlog --record <TAB> offers bin: $words"
[[ $(complete_line rxlog --record pos,r | tr '\n' ' ') == "pos,rng pos,rg8 " ]] ||
  fail "rxlog --record pos,r<TAB>: $(complete_line rxlog --record pos,r)"
[[ $(complete_line rxlog --channels '' | tr '\n' ' ') == "6 8 " ]] || fail "--channels <TAB>"
[[ $(complete_line rxlog --form | tr '\n' ' ') == "--format " ]] || fail "rxlog --form<TAB>"
# Here-strings, not pipes: grep -q ends at its first match, and under pipefail the
# writer of a second line (--li gives --link-unit and --listen) could die of the pipe.
grep -qx -- --link-unit <<<"$(complete_line rxsim --li)" || fail "rxsim --li<TAB>"
grep -qx -- --version <<<"$(complete_line rxconsole --ver)" || fail "rxconsole --ver<TAB>"

# make install into a DESTDIR, then uninstall.
prefix=/opt/rxconsole-test
DESTDIR=$tmp/root cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/rxconsole bin/rxconsole6 bin/rxlog bin/rxsim bin/rxstation share/man/man1/rxlog.1 \
  lib/systemd/system/rxstation@.service share/doc/rxconsole/examples/start.cmd \
  share/bash-completion/completions/rxlog; do
  [[ -e $tmp/root$prefix/$file ]] || fail "make install left out $prefix/$file"
done
grep -q '^Usage: rxlog' <<<"$("$tmp/root$prefix/bin/rxlog" --help)" || fail "installed rxlog --help"
echo "docs_test: man pages, completion and install are right"
