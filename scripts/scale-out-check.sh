#!/usr/bin/env bash
# Runs the Slurm array script of docs/scale-out.md for real and checks what it makes.
#
# A one-node Slurm of its own (Debian's slurmctld, slurmd and munge) runs with its configuration,
# key, sockets, spool, logs and pid files in a temporary folder; no service of the machine is
# used or touched, and every process the check starts is stopped when it ends, failed or not.
# A local corpus is served on 127.0.0.1. The check compares the array's thumbnails (bytes) and
# merged reports with one plain run, then cancels one task midway, resubmits it as that page
# says and compares again. It prints one closing line; on failure the logs go to stderr.
#
# Runs as root (slurmd starts the jobs). LUMIVANE_BUILD_DIR names the build folder (build).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
started=$SECONDS

if [ "$(id -u)" -ne 0 ]; then
    echo "scale-out-check: must run as root: slurmd starts the jobs" >&2
    exit 2
fi
./scripts/install-deps.sh scale-out
build=${LUMIVANE_BUILD_DIR:-build}
[ "${build#/}" != "$build" ] || build="$repo/$build"
if [ ! -x "$build/bin/lumivane-batch" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j2 --target lumivane-batch >/dev/null
fi

pages=24
tasks=4
work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-scale-out.XXXXXX")
chmod 755 "$work"
# Every process the check starts carries this in its environment (the jobs too, through
# sbatch), so none can be missed; the script itself does not.
tag="LUMIVANE_SCALE_OUT_CHECK=$work"
export SLURM_CONF="$work/slurm.conf"
jobs_submitted=()
daemons=() # started in the background, stopped in reverse order

tagged_processes() {
    local entry
    for entry in /proc/[0-9]*; do
        if tr '\0' '\n' 2>/dev/null <"$entry/environ" | grep -qxF "$tag"; then
            echo "${entry#/proc/}"
        fi
    done
}

# Polls until the command succeeds; false after the given seconds.
wait_until() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

no_tagged_processes() { [ -z "$(tagged_processes)" ]; }
queue_empty() { [ -z "$(squeue -h -o %i 2>/dev/null)" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# TERM, and KILL when it does not end in time; a process in the middle of exiting may no longer
# show its environment, so the daemons are waited for by their process ids.
stop_process() {
    kill -TERM "$1" 2>/dev/null || return 0
    wait_until 15 gone "$1" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

stop_everything() {
    local status=$?
    trap - EXIT INT TERM
    if [ ${#jobs_submitted[@]} -gt 0 ]; then
        scancel "${jobs_submitted[@]}" 2>/dev/null || true
        wait_until 15 queue_empty || true
    fi
    local i pid
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        stop_process "${daemons[i]}"
    done
    # Whatever the jobs left behind (step daemons, the engine's helpers).
    for pid in $(tagged_processes); do
        stop_process "$pid"
    done
    wait_until 5 no_tagged_processes || echo "scale-out-check: processes left: $(tagged_processes)" >&2
    if [ "$status" -ne 0 ]; then
        for log in "$work"/*.log "$work"/munge/munged.log; do
            [ -f "$log" ] && { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap stop_everything EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "scale-out-check: FAILED: $*" >&2
    exit 1
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The corpus: /page/N is a page of its own colour, answered after a short while. While the file
# "gate" exists the gated page does not answer, which holds a task midway for the cancel.
start_corpus() {
    env "$tag" python3 - "$work" "$pages" >"$work/corpus.log" 2>&1 <<'EOF' &
import http.server, os, socketserver, sys, time
work, pages = sys.argv[1], int(sys.argv[2])
gated = "/page/14"
class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(work, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        n = int(self.path.rsplit("/", 1)[1]) if self.path.startswith("/page/") else 0
        if not 1 <= n <= pages:
            self.send_error(404)
            return
        while self.path == gated and os.path.exists(os.path.join(work, "gate")):
            time.sleep(0.05)
        time.sleep(0.15)
        colour = "#%02x%02x%02x" % (n * 37 % 256, n * 91 % 256, n * 53 % 256)
        body = ("<!DOCTYPE html><html><body style='margin:0;background:%s'>"
                "<h1 style='font:40px sans-serif;color:#fff;padding:30px'>Page %d</h1>"
                "</body></html>" % (colour, n)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
server = Server(("127.0.0.1", 0), Page)
with open(os.path.join(work, "corpus.port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(work, "corpus.port.tmp"), os.path.join(work, "corpus.port"))
server.serve_forever()
EOF
    daemons+=($!)
    wait_until 20 test -f "$work/corpus.port" || fail "the corpus server did not start"
    local port
    port=$(cat "$work/corpus.port")
    for n in $(seq 1 "$pages"); do
        echo "http://127.0.0.1:$port/page/$n"
    done >"$work/urls.txt"
}

start_slurm() {
    mkdir -p "$work/munge" "$work/state" "$work/spool"
    chmod 755 "$work/munge"
    mungekey --create --keyfile="$work/munge/munge.key"
    env "$tag" munged --foreground --force --key-file="$work/munge/munge.key" \
        --socket="$work/munge/munge.socket" --pid-file="$work/munge/munged.pid" \
        --log-file="$work/munge/munged.log" --seed-file="$work/munge/munged.seed" \
        >"$work/munged.out" 2>&1 &
    daemons+=($!)
    wait_until 20 test -S "$work/munge/munge.socket" || fail "munged did not start"

    local host
    host=$(hostname -s)
    cat >"$SLURM_CONF" <<EOF
ClusterName=lumivane-check
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
KillWait=10
NodeName=lvcheck NodeAddr=127.0.0.1 CPUs=$tasks RealMemory=1000 State=UNKNOWN
PartitionName=check Nodes=lvcheck Default=YES MaxTime=10 State=UP
EOF
    env "$tag" slurmctld -D -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
    daemons+=($!)
    env "$tag" slurmd -D -N lvcheck -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
    daemons+=($!)
    wait_until 30 node_idle || fail "the Slurm node did not come up"
}

node_idle() { scontrol show node lvcheck 2>/dev/null | grep -q "State=IDLE"; }

# The array script exactly as docs/scale-out.md shows it.
extract_array_script() {
    awk '/^<!-- scale-out-check: thumbs.sh -->$/ { found = 1; next }
         found && /^```/ { if (inside) exit; inside = 1; next }
         inside { print }' docs/scale-out.md
}

# Submits thumbs.sh from the folder, with any sbatch options given; the job's id goes to $job.
submit() {
    local folder=$1
    shift
    job=$(cd "$folder" && env "$tag" PATH="$build/bin:$PATH" sbatch --parsable "$@" thumbs.sh) \
        || fail "sbatch refused the array script of docs/scale-out.md"
    job=${job%%;*}
    jobs_submitted+=("$job")
}

job_gone() { [ -z "$(squeue -h -j "$1" -o %i 2>/dev/null)" ]; }

# "TASK STATE" for every task of the array job, from scontrol (accounting is not running).
task_states() {
    scontrol -o show job "$1" | sed -n 's/.*ArrayTaskId=\([0-9]*\) .*JobState=\([A-Z_]*\) .*/\1 \2/p' | sort -n
}

expect_states() {
    local job=$1 expected=$2
    local states
    states=$(task_states "$job" | tr '\n' ' ')
    if [ "$states" != "$expected" ]; then
        scontrol -o show job "$job" >&2 || true
        fail "job $job ended with tasks \"$states\", not \"$expected\""
    fi
}

merged_report() {
    (cd "$1" && (head -n 1 report-0.csv; tail -q -n +2 report-*.csv)) >"$1/report.csv"
    # Rows in list order, without the millis column that differs from run to run.
    tail -n +2 "$1/report.csv" | sort -t, -k1,1n | cut -d, -f1-5,7
}

plain_rows() { tail -n +2 "$work/plain/report.csv" | cut -d, -f1-5,7; }

same_thumbnails() {
    local count
    count=$(find "$1/thumbs" -type f | wc -l)
    [ "$count" -eq "$pages" ] || fail "$1 holds $count thumbnails, not $pages"
    diff -r "$work/plain/thumbs" "$1/thumbs" >/dev/null || fail "$1: thumbnails differ from the plain run's"
}

new_run_folder() {
    mkdir -p "$work/$1"
    cp "$work/urls.txt" "$work/thumbs.sh" "$work/$1/"
    echo "$work/$1"
}

start_corpus
start_slurm
extract_array_script >"$work/thumbs.sh"
grep -q "lumivane-batch" "$work/thumbs.sh" || fail "no array script found in docs/scale-out.md"

mkdir -p "$work/plain"
(cd "$work/plain" && env "$tag" "$build/bin/lumivane-batch" --quiet --skip --folder thumbs \
    --report report.csv "$work/urls.txt" 2>"$work/plain.log") || fail "the plain run failed"

# The whole array, as submitted from the shared folder.
array=$(new_run_folder array)
submit "$array"
wait_until 120 job_gone "$job" || fail "job $job did not end"
expect_states "$job" "0 COMPLETED 1 COMPLETED 2 COMPLETED 3 COMPLETED "
same_thumbnails "$array"
[ "$(merged_report "$array")" = "$(plain_rows)" ] || fail "merged reports differ from the plain run's"

# Task 1 cancelled while a page of it is loading, then resubmitted alone.
touch "$work/gate"
: >"$work/requests.log"
rerun=$(new_run_folder rerun)
submit "$rerun"
gated_requested() { grep -qx "/page/14" "$work/requests.log" 2>/dev/null; }
wait_until 60 gated_requested || fail "task 1 never reached its held page"
# Several pages load at once, so the held page can be asked for before any row has ended.
first_row_done() { grep -q ",Success," "$rerun/report-1.csv" 2>/dev/null; }
wait_until 60 first_row_done || fail "task 1 finished no row while its held page waited"
: >"$work/requests.log"
scancel "${job}_1"
wait_until 60 job_gone "$job" || fail "job $job did not end"
expect_states "$job" "0 COMPLETED 1 CANCELLED 2 COMPLETED 3 COMPLETED "
cancelled=$(awk -F, 'NR > 1 { n[$4]++ } END { for (s in n) { printf "%s%d %s", sep, n[s], s; sep = ", " } }' \
    "$rerun/report-1.csv")
[ "$(tail -n +2 "$rerun/report-1.csv" | wc -l)" -eq $((pages / tasks)) ] \
    || fail "the cancelled task's report is incomplete: $cancelled"
grep -q ",Error," "$rerun/report-1.csv" && fail "the cancelled task reported errors: $cancelled"
grep -q ",Pending," "$rerun/report-1.csv" || fail "the cancelled task had nothing left: $cancelled"
rows_with() { awk -F, -v status="$1" 'NR > 1 && $4 == status { printf "%s ", $1 }' "$rerun/report-1.csv"; }
finished=$(rows_with Success) # row N shows /page/N
[ -n "$finished" ] || fail "task 1 was cancelled before it finished a row"
rm "$work/gate"
submit "$rerun" --array=1
wait_until 120 job_gone "$job" || fail "job $job did not end"
expect_states "$job" "1 COMPLETED "
[ "$(rows_with Skipped)" = "$finished" ] \
    || fail "the resubmitted task skipped rows $(rows_with Skipped)instead of $finished"
for n in $finished; do
    grep -qx "/page/$n" "$work/requests.log" && fail "the resubmitted task loaded row $n again"
done
same_thumbnails "$rerun"
[ "$(merged_report "$rerun" | sed 's/,Skipped,/,Success,/')" = "$(plain_rows)" ] \
    || fail "merged reports after the rerun differ from the plain run's"

echo "scale-out-check: passed in $((SECONDS - started)) s: a $tasks-task Slurm array made the plain" \
    "run's $pages thumbnails byte for byte and its report rows; task 1, cancelled midway" \
    "($cancelled), was resubmitted with sbatch --array=1 and finished the list"
