#!/bin/sh
# Runs a browser test program, when root, in a network of its own with loopback only (nothing the
# browser tries can leave the machine) and a process space of its own: whatever the program
# started ends with it, also when it crashes or is killed. The shell stays as the space's first
# process, reaping the browser's orphans.
if [ "$(id -u)" = 0 ] && [ -z "$TELVARAN_ISOLATED" ] && command -v unshare >/dev/null 2>&1; then
  exec unshare --net --pid --fork --kill-child --mount-proc \
    /bin/sh -c '/usr/sbin/ip link set lo up || exit 1; TELVARAN_ISOLATED=1 "$@"; status=$?; exit $status' sh "$@"
fi
exec "$@"
