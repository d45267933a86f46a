#!/usr/bin/env python3
"""CPU, memory and start-up time of the game in a window, under Xvfb when there is no display.

For each renderer it reports, for the whole plumtide process (every thread, user + system CPU
seconds per wall second):
  - start to first frame: from just before the process is started to its first frame on the
    screen (the game logs that moment on the monotonic clock, which this script also reads);
  - still: the window sitting on the page the game arguments open (by default a level, whose
    hint then pulses), after a warm-up;
  - cascade: from bench_window, the same level played move after move in the same window loop
    (only when the game arguments name a level with --level, or give none);
  - minimised: from bench_window, the window minimised (through SDL's event queue, as the
    window system reports it) for a few seconds;
  - peak memory (VmHWM).
An extra row runs the game on SDL's offscreen video driver with no renderer asked for, as the
tests and screenshots do.

  bench/render/window_cpu.py [--build DIR] [--renderers software,opengl] [--warmup S] [--still S]
                             [--cascade S] [--minimised S] [--size WxH] [--no-offscreen]
                             [--renderers auto,software,opengl]
                             [-- GAME ARGUMENTS]

Examples:
  bench/render/window_cpu.py                              # the default level
  bench/render/window_cpu.py -- --level content/levels/play/02_jelly.json
  bench/render/window_cpu.py -- --page LevelList          # another page (no cascade then)
Targets: still <= 0.1 core, cascade <= 0.3 core (software renderer), minimised ~0; first frame
<= 300 ms.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

DEFAULT_LEVEL = "content/levels/play/04_colours.json"
FIRST_FRAME = re.compile(r"first frame on the screen (-?\d+) ms after the process started \(monotonic clock ([0-9.]+) s\)")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def process_cpu(pid):
    """User + system seconds of a process so far, all its threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime and stime (fields 14, 15)


def peak_memory_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def run_game(binary, game_args, env, warmup, still):
    """Starts the game, waits out the warm-up, measures the still phase, then ends it."""
    lines = []
    data = tempfile.mkdtemp(prefix="plumtide-bench-")  # a fresh player: the level opens at once
    env = dict(env, PLUMTIDE_DATA_DIR=data)
    t0 = time.monotonic()
    proc = subprocess.Popen([binary] + game_args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def read():
        for line in proc.stderr:
            lines.append(line.rstrip("\n"))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    result = {"first_frame_ms": None, "cores": None, "memory_mb": None, "error": None}
    try:
        time.sleep(warmup)
        if proc.poll() is not None:
            result["error"] = f"exited with status {proc.returncode}: " + " | ".join(lines[-3:])
            return result
        c0, w0 = process_cpu(proc.pid), time.monotonic()
        time.sleep(still)
        c1, w1 = process_cpu(proc.pid), time.monotonic()
        result["cores"] = (c1 - c0) / (w1 - w0)
        result["memory_mb"] = peak_memory_mb(proc.pid)
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        reader.join(timeout=5)
        shutil.rmtree(data, ignore_errors=True)
    for line in lines:
        m = FIRST_FRAME.search(line)
        if m:
            result["first_frame_ms"] = (float(m.group(2)) - t0) * 1000
            break
    return result


def run_cascade(binary, level, env, args):
    cmd = [binary, "--level", level, "--warmup", str(args.warmup), "--still", str(args.still), "--minimised",
           str(args.minimised), "--cascade", str(args.cascade)]
    if args.size:
        cmd += ["--size", args.size]
    out = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if out.returncode != 0:
        return {"error": out.stderr.strip().splitlines()[-1:] or [f"status {out.returncode}"]}
    text = out.stdout
    m = re.search(r"cascade:\s+([0-9.]+) cores while pieces move, ([0-9.]+) over the whole phase", text)
    s = re.search(r"still level:\s+([0-9.]+) cores", text)
    mem = re.search(r"peak memory:\s+(\d+) MB", text)
    low = re.search(r"minimised:\s+([0-9.]+) cores", text)
    name = re.search(r"bench_window: (\S+) renderer", text)
    return {
        "moving": float(m.group(1)) if m else None,
        "phase": float(m.group(2)) if m else None,
        "still": float(s.group(1)) if s else None,
        "minimised": float(low.group(1)) if low else None,
        "memory_mb": float(mem.group(1)) if mem else None,
        "renderer": name.group(1) if name else "?",
    }


def fmt(v, unit="", digits=3):
    return "n/a" if v is None else f"{v:.{digits}f}{unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--renderers", default="auto,software,opengl",
                        help="SDL render drivers, comma separated; auto: the game's own choice")
    parser.add_argument("--warmup", type=float, default=8, help="seconds before measuring (pages settle, the board slides in)")
    parser.add_argument("--still", type=float, default=10)
    parser.add_argument("--cascade", type=float, default=15)
    parser.add_argument("--minimised", type=float, default=5)
    parser.add_argument("--size", help="window size WxH (passed as --size; the game's default when absent)")
    parser.add_argument("--no-offscreen", action="store_true", help="leave out the offscreen-driver row")
    parser.add_argument("game_args", nargs="*", help="arguments for plumtide (after --)")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("window_cpu: no display and no xvfb-run (scripts/install-deps installs it)")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1440x24", sys.executable] + sys.argv)

    game = os.path.join(args.build, "app", "plumtide")
    bench = os.path.join(args.build, "bench", "window", "bench_window")
    game_args = list(args.game_args) or ["--level", DEFAULT_LEVEL]
    if args.size:
        game_args += ["--size", args.size]
    level = None
    if "--level" in game_args:
        i = game_args.index("--level")
        level = game_args[i + 1] if i + 1 < len(game_args) else None

    base = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    base.pop("SDL_RENDER_DRIVER", None)
    rows = []
    for renderer in [r for r in args.renderers.split(",") if r]:
        env = dict(base) if renderer == "auto" else dict(base, SDL_RENDER_DRIVER=renderer)
        still = run_game(game, game_args, env, args.warmup, args.still)
        cascade = run_cascade(bench, level, env, args) if level and os.path.exists(bench) and args.cascade > 0 else None
        rows.append((f"window, {renderer}", still, cascade))
    if not args.no_offscreen:
        env = dict(base, SDL_VIDEODRIVER="offscreen")
        rows.append(("offscreen driver, default renderer", run_game(game, game_args, env, args.warmup, args.still), None))

    print(f"plumtide {' '.join(game_args)}  (warm-up {args.warmup:g} s, still {args.still:g} s, cascade {args.cascade:g} s)")
    print(f"{'':36} {'first frame':>12} {'still':>8} {'cascade':>8} {'(phase)':>8} {'minimised':>10} {'memory':>8}")
    for name, still, cascade in rows:
        if still.get("error"):
            print(f"{name:36} {still['error']}")
            continue
        moving = phase = low = None
        if cascade and not cascade.get("error"):
            moving, phase, low = cascade["moving"], cascade["phase"], cascade["minimised"]
        print(f"{name:36} {fmt(still['first_frame_ms'], ' ms', 0):>12} {fmt(still['cores']):>8} {fmt(moving):>8} "
              f"{fmt(phase):>8} {fmt(low):>10} {fmt(still['memory_mb'], ' MB', 0):>8}")
        if cascade and cascade.get("error"):
            print(f"{'':36} cascade: {' '.join(cascade['error'])}")
    print("cores = user + system CPU seconds per wall second of the whole process; targets (software renderer):"
          " still <= 0.1, cascade <= 0.3, minimised ~0, first frame <= 300 ms")


if __name__ == "__main__":
    main()
