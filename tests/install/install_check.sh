#!/bin/sh
# make install into a scratch DESTDIR, the installed binary run from there,
# its manual page rendered by man(1) without a warning and naming every
# option the engine lists, then make uninstall leaving nothing behind.
# usage: install_check.sh SOURCE_DIR BINARY SCRATCH_DIR
set -eu
source_dir=$1
binary=$2
scratch=$3
root=$scratch/root
prefix=/usr/local
installed=$root$prefix/bin/velmor
page=$root$prefix/share/man/man6/velmor.6

fail() {
  echo "install check: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
# A make above this test must not hand its job server or flags down.
unset MAKEFLAGS MFLAGS MAKELEVEL
make -s --no-print-directory -C "$source_dir" install DESTDIR="$root" PREFIX="$prefix" BINARY="$binary" ||
  fail "make install failed"
[ -x "$installed" ] || fail "$installed not installed"
[ -f "$page" ] || fail "$page not installed"

version=$("$installed" --version) || fail "--version failed"
[ "$version" = "Velmor 3.0" ] || fail "--version printed '$version'"
"$installed" bench 3 >"$scratch/bench.txt" || fail "bench 3 failed"
grep -q '^Nodes searched  : [1-9][0-9]*$' "$scratch/bench.txt" || fail "bench 3 printed no node count"

command -v man >/dev/null || fail "man not found (package man-db)"
MANWIDTH=80 man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/warnings.txt" || fail "man -l failed"
if [ -s "$scratch/warnings.txt" ]; then
  cat "$scratch/warnings.txt" >&2
  fail "man reports warnings for the page"
fi
grep -q '^SYNOPSIS' "$scratch/page.txt" || fail "the rendered page has no SYNOPSIS"

# Every option uci lists is described under its own name.
printf 'uci\nquit\n' | "$installed" 2>/dev/null | sed -n 's/^option name \(.*\) type .*/\1/p' >"$scratch/options.txt"
[ -s "$scratch/options.txt" ] || fail "uci listed no options"
while IFS= read -r option; do
  grep -qx "\.B $option" "$page" || fail "option '$option' is not described in the page"
done <"$scratch/options.txt"

make -s --no-print-directory -C "$source_dir" uninstall DESTDIR="$root" PREFIX="$prefix" || fail "make uninstall failed"
[ ! -e "$installed" ] || fail "$installed left after uninstall"
[ ! -e "$page" ] || fail "$page left after uninstall"
rm -rf "$scratch"
