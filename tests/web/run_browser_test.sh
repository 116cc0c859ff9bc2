#!/usr/bin/env bash
# The web edition's browser tests.
#   run_browser_test.sh build SOURCE_DIR WEB_BUILD_DIR NATIVE_RUN_DIR
#     builds the site (emscripten) into WEB_BUILD_DIR/site, once for both browsers;
#   run_browser_test.sh chromium|firefox SOURCE_DIR WEB_BUILD_DIR NATIVE_RUN_DIR [TEST [ARG...]]
#     runs TEST (browser_test, the default, or classroom_test) in that browser, headless, against
#     the built site; ARGs go to the test (--isolated: the program in a Web Worker).
# Without emscripten, the browser or node it says so on one line and exits 77, which CTest reports
# as skipped.
set -euo pipefail
what=$1 source_dir=$2 web_build=$3 run_dir=$4 test=${5:-browser_test}
shift $(($# < 5 ? $# : 5))

needs() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: the web edition's browser tests need emscripten, chromium, firefox-esr and node ($tool not found)"
      exit 77
    fi
  done
}

case $what in
  build)
    needs emcmake node
    # Debian keeps emscripten's JavaScript modules in /usr/share/nodejs, where node does not look.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    emcmake cmake -S "$source_dir/web" -B "$web_build" -DVAMPIRES_DATA_DIR="$run_dir" >"$web_build.configure.log" 2>&1 ||
      { cat "$web_build.configure.log"; exit 1; }
    exec cmake --build "$web_build" -j 4 ;;
  chromium) needs emcmake node chromium; browser=$(command -v chromium) ;;
  firefox) needs emcmake node firefox-esr; browser=$(command -v firefox-esr) ;;
  *) echo "run_browser_test.sh: build, chromium or firefox, not '$what'" >&2; exit 2 ;;
esac
[ -f "$web_build/site/sw.js" ] || { echo "the site was not built: $web_build/site"; exit 1; }
# node 20 has its WebSocket (for Firefox's WebDriver BiDi) behind a flag; later ones have it.
flags=()
node -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' || flags+=(--experimental-websocket)
exec node "${flags[@]}" "$source_dir/tests/web/$test.mjs" --site "$web_build/site" --run "$run_dir" \
  --browser "$what" --executable "$browser" "$@"
