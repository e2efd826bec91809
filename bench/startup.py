#!/usr/bin/env python3
"""Start-up benchmark: relquill against a bare Qt Widgets window of the same size.

    python3 bench/startup.py BUILD-DIR [--runs 7] [--idle 4] [--libraries] [--member NAME]

BUILD-DIR is a Release build configured with -DRELQUILL_BUILD_BENCH=ON (BUILD-DIR/app/relquill and
BUILD-DIR/bench/bench_bare_window). Under one Xvfb the two programs start alternately, RUNS times each.
For every start the script notes:

- start to visible: from just before the process is spawned until the X server reports its first
  top-level (not override-redirect) window mapped. An `xev -root -event substructure` started before
  the run reports every MapNotify the moment it happens, so nothing is polled;
- idle RSS and PSS: /proc/PID/smaps_rollup, IDLE seconds after the window showed.

Each start gets a runtime folder (XDG_RUNTIME_DIR) of its own on /dev/shm, a tmpfs like a desktop
session's /run/user/UID.

It prints the medians and the ratios relquill/bare, and for start-up also the median of the ratios of
each relquill start to the bare start right after it. With --libraries it also lists what relquill has
mapped after the idle time that the bare window has not (or less of), file by file.

relquill runs from a copy of its program folder (portable layout, bundled data) in a throwaway
folder, with HOME, the XDG folders and the session bus of its own, so no real settings are read or
touched. The forum and chat hosts are built in: the script refuses a build whose hosts are not
127.0.0.1, so nothing leaves the machine.
"""

import argparse
import os
import queue
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def fail(message):
    sys.exit(f"startup.py: {message}")


class MapWatcher:
    """Reports each top-level window the X server maps, stamped with the moment the report came."""

    def __init__(self, display):
        self.events = queue.Queue()
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-display", display, "-root", "-event", "substructure"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        mapped_at = None
        for line in self.process.stdout:
            if line.startswith("MapNotify"):
                mapped_at = time.monotonic()
            elif mapped_at is not None:
                match = re.search(r"window (0x[0-9a-f]+), override (\w+)", line)
                if match:
                    self.events.put((mapped_at, match.group(1), match.group(2) == "YES"))
                    mapped_at = None

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def first_window_after(self, started, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                moment, window, override = self.events.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None, None
            if moment >= started and not override:
                return moment, window

    def stop(self):
        self.process.terminate()
        self.process.wait()


def memory(pid):
    """Rss and Pss of a process in KiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss"):
                values[key] = int(rest.split()[0])
    return values["Rss"], values["Pss"]


def mapped_files(pid):
    """{file: [PSS KiB, RSS KiB]} for what a process maps; anonymous memory counts as "[anonymous]"."""
    sums = {}
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = fields[5] if len(fields) > 5 else "[anonymous]"
            elif fields[0] in ("Pss:", "Rss:"):
                entry = sums.setdefault(name, [0, 0])
                entry[0 if fields[0] == "Pss:" else 1] += int(fields[1])
    return sums


def print_difference(ours, theirs, top=30):
    """The files whose resident size differs most between relquill and the bare window."""
    print("  RSS KiB   relquill     bare  file (largest difference first)")
    rows = sorted(((ours.get(f, [0, 0])[1] - theirs.get(f, [0, 0])[1], f) for f in set(ours) | set(theirs)),
                  reverse=True)
    for difference, file in rows[:top]:
        print(f"  {ours.get(file, [0, 0])[1]:17d} {theirs.get(file, [0, 0])[1]:8d}  {file}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="a Release build folder configured with -DRELQUILL_BUILD_BENCH=ON")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle", type=float, default=4.0, help="seconds of idle before memory is read")
    parser.add_argument("--libraries", action="store_true", help="list relquill's mapped files by PSS")
    parser.add_argument("--member", metavar="NAME",
                        help="start as a member with a saved user name (the password is looked up at start)")
    args = parser.parse_args()

    app = os.path.abspath(os.path.join(args.build, "app"))
    bare = os.path.abspath(os.path.join(args.build, "bench", "bench_bare_window"))
    for program in (os.path.join(app, "relquill"), bare):
        if not os.access(program, os.X_OK):
            fail(f"no {program}: build the targets relquill, relquill_data and bench_bare_window")
    # The forum and chat hosts are built in: a build for the real forum would make the runs talk to it.
    with open(os.path.join(args.build, "CMakeCache.txt")) as cache:
        hosts = dict(re.findall(r"^RELQUILL_(FORUM|CHAT)_HOST:STRING=(.*)$", cache.read(), re.M))
    for kind in ("FORUM", "CHAT"):
        if hosts.get(kind) not in ("127.0.0.1", "localhost"):
            fail(f"{args.build} talks to {hosts.get(kind)}: configure it with -DRELQUILL_{kind}_HOST=127.0.0.1")
    for tool in ("Xvfb", "xev", "xwininfo", "stdbuf", "dbus-daemon"):
        if not shutil.which(tool):
            fail(f"no {tool}: run scripts/install-deps.sh")

    temp = tempfile.mkdtemp(prefix="relquill-startup-")
    # A desktop session's runtime folder is a tmpfs (/run/user/UID): the single-instance lock written
    # there costs no disk flush. /dev/shm stands in for it where there is one.
    runtime_base = tempfile.mkdtemp(prefix="relquill-startup-", dir="/dev/shm") if os.path.isdir("/dev/shm") else temp
    children = []
    try:
        # A program folder of this run's own: the built one stays as it was built.
        folder = os.path.join(temp, "app")
        shutil.copytree(app, folder, symlinks=True, ignore=shutil.ignore_patterns("config.ini"))
        relquill = os.path.join(folder, "relquill")
        if args.member:
            if not re.fullmatch(r"[A-Za-z0-9_.-]+", args.member):
                fail("--member takes a plain ASCII user name")
            with open(os.path.join(folder, "config.ini"), "w") as config:
                config.write(f"[net]\nusername={args.member}\n")

        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "QT_", "DBUS_", "WAYLAND_", "DESKTOP_"))}
        for key, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_DATA_HOME", "data")):
            env[key] = os.path.join(temp, sub)
            os.makedirs(env[key])
        env["QT_QPA_PLATFORM"] = "xcb"

        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        children.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            env["DISPLAY"] = ":" + display_pipe.readline().strip()
        # A session bus that starts no services: a desktop's keyring would already run, and one started
        # for the first program would only be noise.
        bus_config = os.path.join(temp, "bus.conf")
        with open(bus_config, "w") as config:
            config.write(BUS_CONFIG.format(folder=temp))
        bus = subprocess.Popen(["dbus-daemon", "--config-file", bus_config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        children.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

        watcher = MapWatcher(env["DISPLAY"])
        time.sleep(0.5)  # xev is listening

        results = {"relquill": [], "bare": []}
        files = {}
        for run in range(args.runs):
            for name, command in (("relquill", [relquill]), ("bare", [bare])):
                runtime = os.path.join(runtime_base, f"run-{run}-{name}")
                os.makedirs(runtime, mode=0o700)
                env["XDG_RUNTIME_DIR"] = runtime
                watcher.drain()
                started = time.monotonic()
                process = subprocess.Popen(command, env=env, cwd=temp, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                shown, window = watcher.first_window_after(started, 60)
                if shown is None:
                    process.kill()
                    fail(f"{name} showed no window within a minute")
                time.sleep(max(0.0, shown + args.idle - time.monotonic()))
                if process.poll() is not None:
                    fail(f"{name} ended early with status {process.returncode}")
                rss, pss = memory(process.pid)
                geometry = subprocess.run(["xwininfo", "-display", env["DISPLAY"], "-id", window],
                                          capture_output=True, text=True).stdout
                size = re.search(r"Width: (\d+).*?Height: (\d+)", geometry, re.S)
                results[name].append((shown - started, rss, pss))
                print(f"run {run + 1} {name:8} visible {1000 * (shown - started):7.1f} ms  "
                      f"RSS {rss / 1024:6.1f} MiB  PSS {pss / 1024:6.1f} MiB  "
                      f"window {size.group(1) + 'x' + size.group(2) if size else '?'}", flush=True)
                if args.libraries and run == args.runs - 1:
                    files[name] = mapped_files(process.pid)
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        watcher.stop()
        if args.libraries:
            print_difference(files["relquill"], files["bare"])

        def medians(name):
            return [statistics.median(values) for values in zip(*results[name])]

        ours, theirs = medians("relquill"), medians("bare")
        print(f"\nmedians of {args.runs} runs        relquill     bare   ratio")
        for label, index, scale, unit in (("start to visible", 0, 1000, "ms"), ("idle RSS", 1, 1 / 1024, "MiB"),
                                          ("idle PSS", 2, 1 / 1024, "MiB")):
            print(f"{label + ' (' + unit + ')':27} {ours[index] * scale:9.1f} {theirs[index] * scale:8.1f} "
                  f"{ours[index] / theirs[index]:6.2f}x")
        # Each relquill start and the bare start right after it share the machine's mood of the moment:
        # the median of those pairs' ratios moves less with a busy neighbour than the ratio of medians.
        paired = statistics.median(a[0] / b[0] for a, b in zip(results["relquill"], results["bare"]))
        print(f"{'start, median of the pairs':27} {'':9} {'':8} {paired:6.2f}x")
    finally:
        for child in reversed(children):
            child.terminate()
            child.wait()
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(runtime_base, ignore_errors=True)


if __name__ == "__main__":
    main()
