#!/usr/bin/env bash
# scripts/check-packages against a configured build: the set-up's own list passes, a list without the
# package that provides a found CMake package fails and names it, and a CMake package that no Debian
# package owns fails.
# Usage: check_packages.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
check="$source_dir/scripts/check-packages"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME WANTED_STATUS WANTED_TEXT BUILD SETUP
expect() {
  local name=$1 wanted=$2 text=$3 build=$4 setup=$5 status
  "$check" "$build" "$setup" >"$work/out" 2>&1
  status=$?
  if [ "$status" -ne "$wanted" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; }; then
    echo "FAIL $name: exit $status (wanted $wanted), output:"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "PASS $name"
  fi
}

expect "the set-up's list" 0 "" "$build_dir" "$source_dir/scripts/setup"

sed 's/[[:space:]]libqt6opengl6-dev\b//' "$source_dir/scripts/setup" >"$work/setup-without-opengl"
if grep -q libqt6opengl6-dev "$work/setup-without-opengl"; then
  echo "FAIL could not drop libqt6opengl6-dev from the list"
  failures=$((failures + 1))
fi
expect "a list without libqt6opengl6-dev" 1 "add to scripts/setup: libqt6opengl6-dev" \
  "$build_dir" "$work/setup-without-opengl"

# A package config that only this machine has (built or copied by hand).
mkdir -p "$work/build" "$work/local/cmake/HandMade"
touch "$work/local/cmake/HandMade/HandMadeConfig.cmake"
grep -E '^Qt6Core_DIR:PATH=' "$build_dir/CMakeCache.txt" >"$work/build/CMakeCache.txt"
echo "HandMade_DIR:PATH=$work/local/cmake/HandMade" >>"$work/build/CMakeCache.txt"
expect "a package that no Debian package owns" 1 "CMake package HandMade" "$work/build" "$source_dir/scripts/setup"

exit $((failures > 0))
