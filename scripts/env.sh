# Shared settings of the scripts; sourced, not run.
TELVARAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TELVARAN_BUILD="${TELVARAN_BUILD:-$TELVARAN_ROOT/build}"
# ccache hits across clones in other folders need these two.
export CCACHE_BASEDIR="$TELVARAN_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

# Configures $TELVARAN_BUILD: configure_build [--debug] [CMake arguments...]. The build is optimised
# with debug information (RelWithDebInfo) unless --debug or TELVARAN_BUILD_TYPE (e.g. Debug) says
# otherwise; a -DCMAKE_BUILD_TYPE=... among the CMake arguments wins over both.
configure_build() {
  local build_type="${TELVARAN_BUILD_TYPE:-RelWithDebInfo}"
  if [ "${1:-}" = "--debug" ]; then
    build_type=Debug
    shift
  fi
  cmake -S "$TELVARAN_ROOT" -B "$TELVARAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
}
