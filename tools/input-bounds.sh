#!/usr/bin/env bash
# What files with no bound cost the game and the service: peak memory of scripts, what a pipe or a
# device does in place of a file, what opening a newer database in WAL mode changes in it, and how
# the service reads its numbers. Run it against two builds to compare them:
#   tools/input-bounds.sh [BUILD_DIR]...      (default: build)
# Figures, not pass/fail: the tests hold the behaviour.
set -uo pipefail
[ $# -gt 0 ] || set -- build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line='100000 tap 10 10'
python3 - "$work" "$line" <<'EOF'
import sys
work, line = sys.argv[1], (sys.argv[2] + "\n").encode()
open(f"{work}/35MB.txt", "wb").write(line * (35_000_000 // len(line)))
open(f"{work}/4MB.txt", "wb").write(line * ((4 << 20) // len(line)))
for name, size in (("16MiB", 16 << 20), ("1MiB", 1 << 20)):  # as many empty arrays as fit
    open(f"{work}/{name}.json", "w").write("[" + ",".join(["[]"] * (size // 3 - 1)) + "]")
EOF
mkfifo "$work/pipe"

# A database of a newer version as a newer service leaves it when it is killed: its rows, its
# version and its schema in the log alone, the main file one page long.
newer_db() {
    local dir=$1
    mkdir -p "$dir"
    python3 - "$dir" <<'EOF'
import shutil, sqlite3, sys
dir = sys.argv[1]
con = sqlite3.connect(f"{dir}/live.db")
con.execute("PRAGMA journal_mode = WAL")
con.execute("PRAGMA wal_autocheckpoint = 0")
con.execute("CREATE TABLE players(id TEXT PRIMARY KEY, future TEXT)")
con.executemany("INSERT INTO players VALUES(?, ?)", [(f"p{i}", "x" * 4000) for i in range(20)])
con.execute("PRAGMA user_version = 2")
con.commit()
for side in ("", "-wal", "-shm"):  # copied while the writer still holds them
    shutil.copyfile(f"{dir}/live.db{side}", f"{dir}/newer.db{side}")
con.close()
EOF
}
describe_db() {
    local side f
    for side in main wal shm; do
        f=$1$([ $side = main ] || echo "-$side")
        if [ -e "$f" ]; then printf '%s %s bytes md5 %s; ' $side "$(stat -c %s "$f")" "$(md5sum <"$f" | cut -c1-8)"
        else printf '%s gone; ' $side; fi
    done
}

for build in "$@"; do
    game=$build/game/plinkora
    service=$build/server/plinkora-backend
    echo "== $build"
    for script in 35MB 4MB; do
        /usr/bin/time -f "%M" -o "$work/rss" "$game" --headless --run-for 50 --script "$work/$script.txt" \
            >/dev/null 2>"$work/err"
        echo "script of $script: exit $?, peak RSS $(tail -1 "$work/rss") kB, $(grep -v '^[0-9]*$' "$work/err" | head -1)"
    done
    for config in 16MiB 1MiB; do
        /usr/bin/time -f "%M" -o "$work/rss" "$game" --headless --run-for 50 --ads-config "$work/$config.json" \
            >/dev/null 2>"$work/err"
        echo "--ads-config of $config: exit $?, peak RSS $(tail -1 "$work/rss") kB, $(grep -v '^[0-9]*$' "$work/err" | head -1 | cut -c1-110)"
    done
    /usr/bin/time -f "%M" -o "$work/rss" "$game" --headless --run-for 50 >/dev/null 2>&1
    echo "no script: peak RSS $(tail -1 "$work/rss") kB"
    (ulimit -v 1500000; "$game" --headless --run-for 50 --script /dev/zero >/dev/null 2>"$work/err")
    echo "--script /dev/zero under ulimit -v 1500000: exit $?, $(head -1 "$work/err")"
    for flag in --script --ads-config; do
        start=$(date +%s.%N)
        timeout 5 "$game" --headless --run-for 50 "$flag" "$work/pipe" >/dev/null 2>"$work/err"
        code=$?
        echo "$flag on a pipe with no writer: exit $code$([ $code = 124 ] && echo ' (still waiting after 5 s)')," \
            "$(printf '%.2f' "$(echo "$(date +%s.%N) - $start" | bc)") s, $(head -1 "$work/err")"
    done
    newer_db "$work/db"
    before=$(describe_db "$work/db/newer.db")
    "$service" --api-key k --api-secret s --port 0 --db "$work/db/newer.db" </dev/null >/dev/null 2>"$work/err"
    echo "newer database in WAL mode: exit $?, $(head -1 "$work/err")"
    echo "  before: $before"
    echo "  after:  $(describe_db "$work/db/newer.db")"
    rm -rf "$work/db"
    for port in ' 5' '+5'; do
        "$service" --api-key k --api-secret s --port "$port" --db "$work/missing/x.db" </dev/null >/dev/null 2>"$work/err"
        echo "service --port '$port': exit $?, $(head -1 "$work/err")"
    done
done
