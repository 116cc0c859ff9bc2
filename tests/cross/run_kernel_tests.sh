#!/usr/bin/env bash
# The scan's kernel tests built for AArch64 by Debian's cross compiler and run under qemu-user:
#   run_kernel_tests.sh SOURCE_DIR BUILD_DIR
# Without the cross compiler or qemu it says so in one line and exits 77 (skipped), but fails in
# CI (CI=true), which installs both (.ci/packages).
set -euo pipefail
source_dir=$1
build_dir=$2
missing=()
command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing+=("aarch64-linux-gnu-g++ (g++-aarch64-linux-gnu)")
command -v qemu-aarch64 >/dev/null 2>&1 || missing+=("qemu-aarch64 (qemu-user)")
if [ "${#missing[@]}" -gt 0 ]; then
  lacking=${missing[0]}
  for tool in "${missing[@]:1}"; do lacking+=", $tool"; done
  if [ "${CI:-}" = true ]; then
    echo "the AArch64 kernel tests need $lacking, and CI must run them" >&2
    exit 1
  fi
  echo "skipping the AArch64 kernel tests: no $lacking"
  exit 77
fi
cmake -S "$source_dir/tests/cross/aarch64" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/aarch64-linux-gnu.cmake" >/dev/null
cmake --build "$build_dir" -j "${CROSS_JOBS:-4}" >/dev/null
status=0
for test in scan_kernels_test low_group_scan_test scan_kernel_choice_test; do
  echo "== $test (qemu-aarch64)"
  qemu-aarch64 -L /usr/aarch64-linux-gnu "$build_dir/$test" --gtest_brief=1 || status=1
done
exit $status
