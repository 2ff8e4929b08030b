#!/usr/bin/env bash
# Configures and builds into build/ (or $MERIDAX_BUILD_DIR); MERIDAX_SANITIZE=ON builds with
# the address and undefined-behaviour sanitizers (scripts/test.sh --sanitize sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
usage_text() {
  cat <<'EOF'
usage: scripts/build.sh
Configures and builds into build/ ($MERIDAX_BUILD_DIR; $MERIDAX_BUILD_TYPE, default
RelWithDebInfo; MERIDAX_SANITIZE=ON with the sanitizers). Exit status: 0, non-zero when
the build fails, 2 for any other argument.
EOF
}
for arg in "$@"; do
  case $arg in
    -h | --help) usage_text; exit 0 ;;
    *) echo "build: unknown argument $arg" >&2; usage_text >&2; exit 2 ;;
  esac
done
build_dir=${MERIDAX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${MERIDAX_BUILD_TYPE:-RelWithDebInfo} \
  ${MERIDAX_SANITIZE:+-DMERIDAX_SANITIZE=$MERIDAX_SANITIZE} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
