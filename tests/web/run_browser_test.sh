#!/usr/bin/env bash
# Builds the web edition (emscripten) and runs the browser tests in headless Chromium.
#   run_browser_test.sh SOURCE_DIR WEB_BUILD_DIR NATIVE_RUN_DIR
# Without emscripten, chromium or node it says so on one line and exits 77, which CTest reports
# as skipped.
set -euo pipefail
source_dir=$1 web_build=$2 run_dir=$3

for tool in emcmake chromium node; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: the web edition's browser tests need emscripten, chromium and node ($tool not found)"
    exit 77
  fi
done

# Debian keeps emscripten's JavaScript modules in /usr/share/nodejs, where node does not look.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$source_dir/web" -B "$web_build" -DVAMPIRES_DATA_DIR="$run_dir" >"$web_build.configure.log" 2>&1 ||
  { cat "$web_build.configure.log"; exit 1; }
cmake --build "$web_build" -j 4
exec node "$source_dir/tests/web/browser_test.mjs" --site "$web_build/site" --run "$run_dir" \
  --chromium "$(command -v chromium)"
