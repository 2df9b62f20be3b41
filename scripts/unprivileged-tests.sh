#!/usr/bin/env bash
# Runs the storage tests that check how unreadable and read-only files are handled. Root reads
# and writes any file, so those tests skip themselves there; run as root, this script runs them
# as an unprivileged user (created when missing) from a copy of the test binary that user can
# read, and fails when any of them still skips.
# Usage: scripts/unprivileged-tests.sh [build dir]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
binary="$build/tests/engine/storage/jb_storage_tests"
filter="SqlitePrefStoreTest.UnreadableFileIsMovedAside:"
filter+="SqlitePrefStoreTest.ReadOnlyFileIsMovedAsideWithItsValuesCarriedOver:"
filter+="SqlitePrefStoreTest.ReadOnlyFolderIsReadInPlaceAndNothingOnDiskChanges"
expected=3
user="${JB_TEST_USER:-jbtest}"

if [ "$(id -u)" -ne 0 ]; then
  echo "unprivileged-tests: not root; the test suite ran these tests already"
  exit 0
fi
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$binary" "$dir/"
chmod 755 "$dir" "$dir/jb_storage_tests"
out="$(cd "$dir" && setpriv --reuid="$user" --regid="$user" --clear-groups \
  env -i PATH=/usr/bin:/bin TMPDIR=/tmp ./jb_storage_tests --gtest_filter="$filter" 2>&1)" || {
  echo "$out"
  exit 1
}
echo "$out" | grep -E '^\[ +(OK|FAILED|SKIPPED) +\]' || true
if echo "$out" | grep -q '\[  SKIPPED \]' || ! echo "$out" | grep -q "\[  PASSED  \] $expected tests"; then
  echo "unprivileged-tests: expected $expected tests to run and pass as $user" >&2
  echo "$out" >&2
  exit 1
fi
echo "unprivileged-tests: $expected tests passed as $user"
