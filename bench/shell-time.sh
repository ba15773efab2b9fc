# Sourced by the benchmark scripts: the best wall-clock time of RUNS runs of the
# sqlite3 shell on FILE for a statement (its rows go to /dev/null). The shell
# loads the program's text order (SQLITE_EXT, the quillon-sqlite module) when it
# is set: a company file's keys are ordered by it, and a shell without it refuses
# the statements that use them. A statement the shell refuses stops the bench.
now() { date +%s.%N; }
shell_sqlite3() {
    if [ -n "${SQLITE_EXT:-}" ]; then
        sqlite3 -readonly -bail -cmd ".load $SQLITE_EXT" "$@"
    else
        sqlite3 -readonly -bail "$@"
    fi
}
shell_time() {
    local best=999999 s e
    for _ in $(seq "$RUNS"); do
        s=$(now)
        shell_sqlite3 "$FILE" "$1" >/dev/null || { echo "the sqlite3 shell refused: $1" >&2; exit 1; }
        e=$(now)
        best=$(awk -v s="$s" -v e="$e" -v b="$best" 'BEGIN { d = e - s; print (d < b ? d : b) }')
    done
    echo "$best"
}
