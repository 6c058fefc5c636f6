# Shared settings of the scripts; sourced, not run.
TELVARAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TELVARAN_BUILD="${TELVARAN_BUILD:-$TELVARAN_ROOT/build}"
# ccache hits across clones in other folders need these two.
export CCACHE_BASEDIR="$TELVARAN_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
