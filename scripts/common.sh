# Shared by scripts/run and scripts/test: install the Debian packages that
# are missing (only those), then configure and build a tree.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Build tools, libraries, the test and benchmark frameworks, the real
# usbmuxd daemon for the integration test, clang for the sanitizer build,
# libplist as the benchmarks' yardstick (the program never links it),
# SQLite, libpq and zlib for the inspection history with PostgreSQL's server
# for its tests, and Qt Quick with the QML modules the window imports plus a
# font for Chinese; dpkg-dev, file and lintian to build and check the Debian
# package; and python3-jsonschema to check the golden JSON reports against
# the schema.
PACKAGES=(
  cmake ninja-build g++ pkg-config
  libssl-dev nlohmann-json3-dev libicu-dev libre2-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  usbmuxd
  clang-14 libclang-rt-14-dev
  libplist-dev
  libsqlite3-dev libpq-dev zlib1g-dev postgresql
  qt6-base-dev qt6-declarative-dev qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-dialogs qml6-module-qtquick-shapes qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qt-labs-folderlistmodel
  qml6-module-qt-labs-settings
  fonts-dejavu-core fonts-wqy-microhei
  dpkg-dev file lintian
  python3-jsonschema
  poppler-utils
)

install_missing_packages() {
  local missing=()
  for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
}

# build_tree DIR [cmake options…]: configures DIR and builds what is named
# in BUILD_TARGETS (everything when empty).
build_tree() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  # shellcheck disable=SC2086
  ninja -C "$dir" -j "$(nproc)" ${BUILD_TARGETS:-} >&2
}
