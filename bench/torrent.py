#!/usr/bin/env python3
"""Torrent benchmark: relquill-cli torrent against mktorrent and against the machine's SHA-1 limit.

    python3 bench/torrent.py BUILD-DIR [--runs 5] [--size-mib 1024] [--folder DIR] [--realtime]

BUILD-DIR is a Release build (BUILD-DIR/app/relquill-cli). The script writes one file of SIZE MiB of
random bytes into a throwaway folder (under --folder, default the system's temporary folder), reads it
once so that it lies in the page cache, and then runs, alternately and RUNS times each, on that same
file:

- relquill-cli torrent FILE --piece-size 1024 (one hashing thread a core, its default);
- mktorrent -l 20 -t CORES (1 MiB pieces, one thread a core);
- sha1sum FILE and openssl sha1 FILE (one core each: coreutils' own SHA-1, and OpenSSL's, which
  relquill and mktorrent both use and which uses the processor's SHA instructions where it has them).

It prints the median wall time and speed of each, the ratio mktorrent/relquill (above 1: relquill is
faster), relquill's speed as a share of sha1sum's (and openssl's) speed times the number of cores
(the most hashing can give here), and the CPU time (from wait4) and peak resident memory (VmHWM) of each run. Both torrents are compared:
same pieces, so both hashed the same bytes.

On a machine that other work keeps busy, wall times measure the scheduler more than the tools: each
gets a share of the cores that depends on how its threads sleep and wake. --realtime runs every
command under the round-robin real-time policy (chrt -r 1; root or CAP_SYS_NICE), so that for its second
or two each has the cores as on an idle machine.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def fail(message):
    sys.exit(f"torrent.py: {message}")


def peak_rss_kib(pid):
    """The process's high-water mark of resident memory so far (VmHWM), or 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def timed(command):
    """Wall seconds, CPU seconds and peak RSS (KiB) of one run; fails on a non-zero status. The peak is
    the program's own VmHWM, read every 10 ms until it ends (wait4's figure would include this script,
    whose memory the child shares until it starts the program)."""
    error = tempfile.TemporaryFile()
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_DUP2, error.fileno(), 2)]
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, os.environ, file_actions=actions)
    peak = 0
    while True:
        peak = max(peak, peak_rss_kib(pid))
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.01)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        error.seek(0)
        fail(f"{command[0]} failed ({code}): {error.read().decode(errors='replace')}")
    return seconds, usage.ru_utime + usage.ru_stime, peak


def pieces_of(torrent):
    """The bytes after '6:pieces' and its length: enough to compare two version 1 torrents."""
    data = open(torrent, "rb").read()
    at = data.index(b"6:pieces") + len(b"6:pieces")
    colon = data.index(b":", at)
    length = int(data[at:colon])
    return data[colon + 1 : colon + 1 + length]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--folder", default=None)
    parser.add_argument("--realtime", action="store_true")
    args = parser.parse_args()

    cli = os.path.join(args.build, "app", "relquill-cli")
    if not os.access(cli, os.X_OK):
        fail(f"no {cli}: build the relquill-cli target first")
    for tool in ("mktorrent", "sha1sum"):
        if not shutil.which(tool):
            fail(f"no {tool} (bash scripts/install-deps.sh installs it)")
    cores = os.cpu_count() or 1

    with tempfile.TemporaryDirectory(prefix="relquill-torrent-bench-", dir=args.folder) as folder:
        data = os.path.join(folder, "release.bin")
        with open(data, "wb") as out:
            for _ in range(args.size_mib):
                out.write(os.urandom(1024 * 1024))
        os.sync()  # written back first: no run pays for the write-back of the others' data
        subprocess.run(["cat", data], stdout=subprocess.DEVNULL, check=True)  # into the page cache
        ours, theirs = os.path.join(folder, "relquill.torrent"), os.path.join(folder, "mktorrent.torrent")
        commands = {
            "relquill": [cli, "torrent", data, "-o", ours, "--force", "--piece-size", "1024",
                         "--announce", "http://127.0.0.1/announce"],
            "mktorrent": ["mktorrent", "-l", "20", "-t", str(cores), "-p", "-a", "http://127.0.0.1/announce",
                          "-o", theirs, data],
            "sha1sum": ["sha1sum", data],
            "openssl": ["openssl", "sha1", data],
        }
        if args.realtime:
            commands = {name: ["chrt", "-r", "1", *command] for name, command in commands.items()}
        times = {name: [] for name in commands}
        cpu = {name: [] for name in commands}
        memory = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                if name == "mktorrent" and os.path.exists(theirs):
                    os.remove(theirs)
                seconds, cpu_seconds, rss = timed(command)
                times[name].append(seconds)
                cpu[name].append(cpu_seconds)
                memory[name].append(rss)
        if pieces_of(ours) != pieces_of(theirs):
            fail("relquill and mktorrent hashed different pieces")

    size = args.size_mib * 1024 * 1024
    median = {name: statistics.median(values) for name, values in times.items()}
    policy = ", real-time round-robin" if args.realtime else ""
    print(f"{args.size_mib} MiB, page-cached, {cores} cores{policy}, median of {args.runs} alternated runs")
    for name in commands:
        speed = size / median[name] / 2**20
        print(f"  {name:10} {median[name]:7.3f} s  {speed:8.1f} MiB/s  CPU {statistics.median(cpu[name]):6.3f} s"
              f"  peak RSS {max(memory[name]) / 1024:6.1f} MiB")
    print(f"  mktorrent/relquill time: {median['mktorrent'] / median['relquill']:.2f}x"
          f" (median of the paired runs: {statistics.median(m / r for m, r in zip(times['mktorrent'], times['relquill'])):.2f}x)")
    for reference in ("sha1sum", "openssl"):
        limit = size / median[reference] * cores
        print(f"  relquill speed / ({reference} speed x {cores}): {size / median['relquill'] / limit:.2f}")


if __name__ == "__main__":
    main()
