#!/usr/bin/env bash
# scripts/install-deps against stand-in commands: `id` says who runs it,
# `dpkg-query` reports every package installed except those in $MISSING,
# `apt-get` and (where the row has one) `sudo` only write down how they were
# called. PATH holds nothing else but grep, so no real sudo can be found.
#
# Rows: nothing missing; a user without sudo (a message naming the missing
# packages and the command to run as root, a non-zero exit, nothing run);
# root (apt-get directly); a user with sudo (apt-get through sudo).
#
# Usage: install_deps_test.sh INSTALL_DEPS
set -euo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- stand-ins ----------------------------------------------------------------
stubs="$work/bin"
mkdir -p "$stubs"
ln -s "$(command -v grep)" "$stubs/grep"
cat >"$stubs/id" <<'STUB'
#!/bin/bash
[ "$1" = -u ] && echo "$STUB_UID"
STUB
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
for m in $MISSING; do
  if [ "$m" = "$package" ]; then echo "dpkg-query: no packages found matching $package" >&2; exit 1; fi
done
printf 'install ok installed'
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
STUB
cat >"$work/sudo" <<'STUB'
#!/bin/bash
printf 'sudo ' >>"$CALLS"
exec "$@"
STUB
chmod +x "$stubs"/* "$work/sudo"

# Runs install-deps as user $1 ("root" or "user") with sudo present or not
# ($2: "sudo" or "no-sudo") and packages $3 missing; sets $status, $out, $err
# and $calls.
run() {
  local uid=1000
  [ "$1" = root ] && uid=0
  rm -f "$stubs/sudo"
  [ "$2" = sudo ] && ln -s "$work/sudo" "$stubs/sudo"
  : >"$work/calls"
  status=0
  env -i PATH="$stubs" STUB_UID="$uid" MISSING="$3" CALLS="$work/calls" \
    "$BASH" "$script" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  calls=$(cat "$work/calls")
}

missing="libsquish-dev xdotool"
install="apt-get install -y -q --no-install-recommends $missing"

# --- nothing missing ----------------------------------------------------------
run user no-sudo ""
[ "$status" = 0 ] || fail "nothing missing: exit $status, not 0 ($err)"
[ -z "$calls$out$err" ] || fail "nothing missing: it ran '$calls' and said '$out$err'"
echo "nothing missing: exit 0, nothing run"

# --- a user without sudo ------------------------------------------------------
run user no-sudo "$missing"
[ "$status" != 0 ] || fail "user without sudo: exit 0"
[ "$status" != 127 ] || fail "user without sudo: exit 127, a command was not found: $err"
[ -z "$calls" ] || fail "user without sudo: it ran '$calls'"
grep -q "missing Debian packages: $missing\$" <<<"$err" || fail "user without sudo: no list of the missing packages in '$err'"
grep -q "^  apt-get update && apt-get install -y --no-install-recommends $missing\$" <<<"$err" ||
  fail "user without sudo: no command to run as root in '$err'"
grep -q "as root" <<<"$err" || fail "user without sudo: it does not say to run the command as root: '$err'"
! grep -q "not found" <<<"$err" || fail "user without sudo: a command was not found: '$err'"
echo "user without sudo: exit $status, and it says:"
echo "$err"

# --- root, and a user with sudo -----------------------------------------------
run root no-sudo "$missing"
[ "$status" = 0 ] || fail "root: exit $status, not 0 ($err)"
[ "$calls" = "apt-get update -q"$'\n'"$install" ] || fail "root: it ran '$calls'"
echo "root: apt-get directly"

run user sudo "$missing"
[ "$status" = 0 ] || fail "user with sudo: exit $status, not 0 ($err)"
[ "$calls" = "sudo apt-get update -q"$'\n'"sudo $install" ] || fail "user with sudo: it ran '$calls'"
echo "user with sudo: apt-get through sudo"
echo "PASS"
