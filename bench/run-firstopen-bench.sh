#!/usr/bin/env bash
# The first logon to a large company of the previous release: the large demo
# company (a million order lines, then ten million) turned into a file of the previous release as
# the migration tests do it (its text columns COLLATE NOCASE, its indexes in
# SQLite's order, schema version 1), then logged on to. Prints how long the
# rebuild of its indexes takes, the longest the window's event loop was blocked
# meanwhile (target 50 ms), whether the note showed with its progress, the key
# tables' check, and the same rebuild on the window's thread as before, beside
# the sqlite3 shell's REINDEX with the extension.
#
#   bench/run-firstopen-bench.sh [BUILD_DIR]      (default: build)
#   ORDER_LINES=N   one run on a demo company of N order lines instead of the two.
#   HUGE=0          the million-line run only (the ten-million-line file, about 1 GB, is
#                   made in a temporary folder and removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/shell-time.sh
BUILD=${1:-build}
command -v sqlite3 >/dev/null || { echo "run-firstopen-bench: the sqlite3 shell is needed (apt-get install sqlite3)" >&2; exit 1; }
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target quillon-db quillon-firstopen-bench quillon-sqlite -j4 >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QUILLON_SERVERS_DIR="$WORK/servers" QUILLON_CLIENT_CONFIG_DIR="$WORK/client"
# One run on a demo company of $1 order lines of the previous release, made fresh.
run() {
    local lines=$1 server=BENCHFIRST$1
    "$BUILD/quillon-db" create-demo --server "$server" --order-lines "$lines" >/dev/null
    local file="$QUILLON_SERVERS_DIR/$server/DEMO.sqlite"
    sqlite3 "$file" "PRAGMA writable_schema = ON" \
        "UPDATE sqlite_schema SET sql = replace(sql, 'COLLATE QUILLON_NOCASE', 'COLLATE NOCASE') WHERE type IN ('table', 'index')" \
        "PRAGMA writable_schema = RESET" "REINDEX NOCASE" "PRAGMA user_version = 1" >/dev/null
    echo "== $lines order lines, $(du -m "$file" | cut -f1) MB, schema version $(sqlite3 "$file" "PRAGMA user_version")"
    cp "$file" "$WORK/old-way.sqlite"
    cp "$file" "$WORK/shell.sqlite"
    QT_QPA_PLATFORM=offscreen "$BUILD/quillon-firstopen-bench" --server "$server" --old-way "$WORK/old-way.sqlite"
    local start=$(now)
    sqlite3 "$WORK/shell.sqlite" "REINDEX NOCASE" >/dev/null
    awk -v s="$start" -v e="$(now)" 'BEGIN { printf "shell_reindex_nocase_s\t%.3f\n", e - s }'
    rm -rf "${QUILLON_SERVERS_DIR:?}/$server" "$WORK/old-way.sqlite" "$WORK/shell.sqlite"
}

if [ -n "${ORDER_LINES:-}" ]; then
    run "$ORDER_LINES"
else
    run 1000000
    [ "${HUGE:-1}" = 0 ] || run 10000000
fi
echo
echo "rebuild_s: from the note shown to the note gone, the rebuild on its own thread; blocked_ms_logon"
echo "(target 50): the longest gap between two turns of the window's event loop during the whole logon;"
echo "old_way_blocked_s: the rebuild on the window's thread, as before, every second of it a block;"
echo "shell_reindex_nocase_s: the sqlite3 shell rebuilding the same indexes in SQLite's own order on"
echo "another copy (REINDEX NOCASE), the work without the program's collation."
