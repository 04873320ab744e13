#!/bin/sh
# Fails on any include that runs upward between the layers of src/:
#   protocol -> control -> search -> eval -> board -> base
# A file may include its own layer and those below it; main.cpp sits above
# them all. Usage: check_layers.sh [SOURCE_DIR]  (default: the repository's).
root=${1:-$(dirname "$0")/..}
src="$root/src"
[ -d "$src" ] || { echo "check_layers: no $src" >&2; exit 2; }

rank() {
  case "$1" in
    base) echo 0 ;;
    board) echo 1 ;;
    eval) echo 2 ;;
    search) echo 3 ;;
    control) echo 4 ;;
    protocol) echo 5 ;;
    *) echo "" ;;
  esac
}

status=0
for file in $(find "$src" -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cpp' | sort); do
  layer=$(basename "$(dirname "$file")")
  own=$(rank "$layer")
  if [ -z "$own" ]; then
    echo "check_layers: ${file#"$src"/} is in no known layer" >&2
    status=1
    continue
  fi
  for target in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/.*".*/\1/p' "$file"); do
    other=$(rank "$target")
    if [ -z "$other" ]; then
      echo "check_layers: ${file#"$src"/} includes from unknown folder $target/" >&2
      status=1
    elif [ "$other" -gt "$own" ]; then
      echo "check_layers: ${file#"$src"/} ($layer) includes $target/, a layer above it" >&2
      status=1
    fi
  done
done
# Below protocol, no code reads or names an option: values arrive as records.
lower="$src/base $src/board $src/eval $src/search $src/control"
if grep -rn 'option_\(get\|int\|spin\|bool\|store\)' $lower >&2; then
  echo "check_layers: option lookups above, below the protocol layer" >&2
  status=1
fi
# The names are the first arguments of the table's rows: spin("Hash", ...).
sed -n -E 's/.*(spin|check|combo|text|button)\("([^"]*)".*/\2/p' "$src/protocol/options.cpp" > "${TMPDIR:-/tmp}/velmor_option_names.$$"
if [ ! -s "${TMPDIR:-/tmp}/velmor_option_names.$$" ]; then
  echo "check_layers: no option names found in protocol/options.cpp" >&2
  status=1
elif grep -rnF "$(sed 's/.*/"&"/' "${TMPDIR:-/tmp}/velmor_option_names.$$")" $lower >&2; then
  echo "check_layers: option names above, below the protocol layer" >&2
  status=1
fi
rm -f "${TMPDIR:-/tmp}/velmor_option_names.$$"
# Results reach protocol as records (the report sink, the tablebase
# summary, refusals returned); only protocol writes UCI lines. base/services
# holds the writing primitive itself.
if grep -rn 'send_line(\|"info \|"bestmove' $lower | grep -v '^[^:]*/base/services\.\(h\|cpp\):' >&2; then
  echo "check_layers: UCI lines written below the protocol layer" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check_layers: every include runs downward"
exit $status
