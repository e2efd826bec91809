#!/usr/bin/env python3
"""The first preview after a Release form opens, against a bare page load in the same engine.

    python3 bench/first_preview.py BUILD-DIR [--runs 7] [--click-after 2000] [--scale 2] [--module FILE]...

BUILD-DIR is a Release build with -DRELQUILL_BUILD_BENCH=ON. Under one Xvfb (1280x800, the scale
factor given), each run starts three processes in turn, each with a runtime folder of its own:

- prepared: bench_first_preview, as the program does it (module loaded and view prepared when the
  form opens, the click CLICK-AFTER ms later);
- cold: bench_first_preview --cold, everything after the click;
- bare: bench_bare_page, a plain Qt WebEngine program making a view and loading the same page at the
  click.

and prints the medians, in ms from the click, of "загрузка…" painted (loading), the page loaded (page)
and a second preview after the window was closed (again). --module (repeatable) runs the prepared and
cold cases with other builds of the web engine module, to hold versions against each other.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile


def run(command, env):
    with tempfile.TemporaryDirectory(dir="/dev/shm") as runtime:
        os.chmod(runtime, 0o700)
        result = subprocess.run(command, env=dict(env, XDG_RUNTIME_DIR=runtime), capture_output=True,
                                text=True, timeout=120)
    figures = {}
    for line in result.stdout.splitlines():
        name, _, value = line.partition(" ")
        figures[name] = int(value)
    if result.returncode != 0 or "page" not in figures:
        sys.stderr.write(f"{command[0]} ended with {result.returncode}\n{result.stderr[-2000:]}\n")
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--click-after", type=int, default=2000)
    parser.add_argument("--scale", default="2")
    parser.add_argument("--module", action="append")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    modules = [os.path.abspath(m) for m in args.module or [os.path.join(build, "app", "relquill-webengine.so")]]
    click = ["--click-after", str(args.click_after)]
    preview = os.path.join(build, "bench", "bench_first_preview")
    cases = {}
    for module in modules:
        name = "" if len(modules) == 1 else f" ({os.path.basename(module)})"
        cases["prepared" + name] = [preview, module, data] + click
        cases["cold" + name] = [preview, module, data, "--cold"] + click
    cases["bare"] = [os.path.join(build, "bench", "bench_bare_page"), data] + click
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten",
                             "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display_pipe:
        display = ":" + display_pipe.readline().strip()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=args.scale)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine's sandbox does not start as root
    results = {name: [] for name in cases}
    try:
        for _ in range(args.runs):
            for name, command in cases.items():
                results[name].append(run(command, env))
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"median of {args.runs} runs, ms from the click   loading   page   again")
    for name, figures in results.items():
        def median(key):
            values = [f[key] for f in figures if key in f]
            return f"{statistics.median(values):7.0f}" if values else "      -"
        print(f"{name:40} {median('loading')}  {median('page')}  {median('again')}")


if __name__ == "__main__":
    main()
