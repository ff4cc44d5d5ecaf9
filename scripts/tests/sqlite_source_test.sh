#!/usr/bin/env bash
# Which SQLite source scripts/sqlite-source takes. A copy of the script runs in a scratch tree whose
# dpkg-query, apt-get, apt-cache and make are stand-ins, so nothing is fetched or built:
#   dpkg-query  names the installed libsqlite3-0's source version: $INSTALLED
#   apt-cache   lists the source versions the suites hold: $SOURCES (showsrc stanzas)
#   apt-get     "update" fails with $UPDATE_STATUS when set; "source sqlite3=V" unpacks a tree whose
#               sqlite3.c holds V when V is one of $FETCHABLE (default: $SOURCES), else fails; a
#               failure prints a line of apt's own on the standard error
#   make        does nothing (the unpacked tree already holds its sqlite3.c)
# Each call is logged to $CALLS. dpkg itself is the real one: it orders versions as Debian does.
set -uo pipefail
scripts="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"

cat > "$scratch/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "dpkg-query $*" >> "$CALLS"
printf '%s' "$INSTALLED"
EOF
cat > "$scratch/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
echo "apt-cache $*" >> "$CALLS"
case " $* " in *" showsrc "*) ;; *) exit 0 ;; esac
for v in $SOURCES; do printf 'Package: sqlite3\nBinary: sqlite3, libsqlite3-0\nVersion: %s\n\n' "$v"; done
EOF
cat > "$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >> "$CALLS"
case " $* " in
  *" update "*)
    if [ -n "${UPDATE_STATUS:-}" ]; then echo "E: stand-in: the suites cannot be read" >&2; exit "$UPDATE_STATUS"; fi ;;
  *" source "*)
    wanted="${!#}"; wanted="${wanted#sqlite3=}"
    for v in ${FETCHABLE-$SOURCES}; do
      if [ "$v" = "$wanted" ]; then
        upstream="${v%-*}"; tree="sqlite3-${upstream#*:}"
        mkdir -p "$tree"
        echo "$v" > "$tree/sqlite3.c"; touch "$tree/sqlite3.h" "$tree/sqlite3ext.h"
        printf '#!/bin/sh\ntouch sqlite_cfg.h\n' > "$tree/configure"; chmod +x "$tree/configure"
        exit 0
      fi
    done
    echo "E: stand-in: can not find version '$wanted' of package 'sqlite3'" >&2
    exit 100 ;;
esac
EOF
printf '#!/usr/bin/env bash\necho "make $*" >> "$CALLS"\n' > "$scratch/bin/make"
chmod +x "$scratch/bin/"*

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# run NAME INSTALLED SOURCES [VARIABLE=VALUE...]: runs the script in the tree of check NAME (made
# on its first run, kept for later runs of the same name).
run() {
  local name="$1" installed="$2" sources="$3"
  shift 3
  local tree="$scratch/$name"
  mkdir -p "$tree/scripts"
  cp "$scripts/sqlite-source" "$tree/scripts/"
  : > "$tree/calls"
  echo "$installed" > "$tree/installed"
  (env -u UPDATE_STATUS -u FETCHABLE INSTALLED="$installed" SOURCES="$sources" "$@" CALLS="$tree/calls" \
     PATH="$scratch/bin:$PATH" bash "$tree/scripts/sqlite-source" > "$tree/out" 2> "$tree/err" < /dev/null)
  echo $? > "$tree/status"
}

# expect NAME TAKEN NOTE: the script must end well; TAKEN is the source version it must have
# prepared (its folder named on the standard output, the folder's sqlite3.c from that version), or
# "" for none (nothing named, nothing prepared, the system library to be built on); NOTE is a text
# its one line on the standard error must hold, or "" for a standard error left empty.
expect() {
  local name="$1" taken="$2" note="$3" tree="$scratch/$1"
  local what="$name (installed $(cat "$tree/installed"))"
  [ "$(cat "$tree/status")" = 0 ] || fail "$what: exit status $(cat "$tree/status")"
  if [ -n "$taken" ]; then
    [ "$(cat "$tree/out")" = "$tree/.deps/sqlite" ] || fail "$what: named '$(cat "$tree/out")', not its .deps/sqlite"
    [ "$(cat "$tree/.deps/sqlite/sqlite3.c" 2>/dev/null)" = "$taken" ] ||
      fail "$what: prepared '$(cat "$tree/.deps/sqlite/sqlite3.c" 2>/dev/null)', not $taken"
  else
    [ ! -s "$tree/out" ] || fail "$what: named '$(cat "$tree/out")' without a source"
    [ ! -e "$tree/.deps/sqlite" ] || fail "$what: prepared a folder without a source"
  fi
  if [ -z "$note" ]; then
    [ ! -s "$tree/err" ] || { fail "$what: standard error not empty:"; sed 's/^/    /' "$tree/err"; }
  elif [ "$(wc -l < "$tree/err")" != 1 ] || ! grep -qF -- "$note" "$tree/err"; then
    fail "$what: standard error is not one line holding '$note':"; sed 's/^/    /' "$tree/err"
  fi
}

check() {
  local name="$1" installed="$2" sources="$3" taken="$4" note="$5"
  shift 5
  run "$name" "$installed" "$sources" "$@"
  expect "$name" "$taken" "$note"
}

u1=3.40.1-2+deb12u1
u2=3.40.1-2+deb12u2
#     name             installed sources                                         taken           note                    environment
check exact            $u1       "3.40.1-2 $u1 $u2"                              $u1             ""
check moved-on         $u1       "$u2"                                           $u2             "$u1"
check newest-of-same   $u1       "3.34.1-3 3.40.1-2 3.40.1-2+deb12u10 $u2 3.42.0-1" 3.40.1-2+deb12u10 "3.40.1-2+deb12u10"
check older-same       $u2       "3.40.1-2 $u1"                                  $u1             "$u2"
check epoch-kept       1:3.40.1-1 "3.40.1-2 1:3.40.1-3"                          1:3.40.1-3      "1:3.40.1-1"
check none             $u1       ""                                              ""              "system"
check other-upstreams  $u1       "3.34.1-3 3.42.0-1"                             ""              "system"
check offline          $u1       ""                                              ""              "system"                UPDATE_STATUS=100
check unfetchable      $u1       "$u2"                                           ""              "system"                FETCHABLE=

# A folder prepared for the installed version is kept: a second run fetches nothing, says nothing
# and names it, even when the source it holds is not the installed version's own.
check again            $u1       "$u2"                                           $u2             "$u1"
run again $u1 "$u2"
expect again $u2 ""
grep -q "apt-get" "$scratch/again/calls" && fail "again: fetched a second time: $(cat "$scratch/again/calls")"
# ... and a newer installed version is prepared anew.
run again 3.40.1-2+deb12u3 "3.40.1-2+deb12u3"
expect again 3.40.1-2+deb12u3 ""

if ((failures)); then
  echo "$failures failed checks"
  exit 1
fi
echo "all checks passed"
