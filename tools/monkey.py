#!/usr/bin/env python3
"""A bored player: the game in a real X window (a private Xvfb server) driven with
xdotool by random taps, drags, long strokes, keys (Escape, P, Space, F11) and window
resizes down to a few pixels, through the menus, the level select, the shops and the
levels, for a given time.

Fails (exit status 1) on a sanitizer report, a crash, a hang (no frame traced for
--hang-seconds; the game traces its frames when MNAU_TRACE_FRAMES is set) or an error
line in the game's log, and prints the seed, the number of actions and the last actions
so the run can be replayed: the actions are drawn from the seed alone, and their places
are fractions of the window, so `--seed S --actions N` repeats the same player as far
as the X server's timing allows.

Usage: tools/monkey.py --binary build/asan/mnau [--minutes 2] [--seed S] [--actions N]
       [--display N] [--hang-seconds 5] [--log FILE]
Needs Xvfb and xdotool (scripts/install-deps installs them).
"""
import argparse
import collections
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

# Places a player's thumb goes to more often than elsewhere, as fractions of a 16:9
# window: Play, the three buttons under it, the hint and restart corners, the middle of
# the options panel's row and back button, the result screen and the level select's grid.
HOT_SPOTS = [(0.5, 0.73), (0.5, 0.73), (0.41, 0.91), (0.5, 0.91), (0.59, 0.91), (0.057, 0.09), (0.943, 0.09),
             (0.37, 0.47), (0.5, 0.47), (0.63, 0.47), (0.5, 0.71),
             (0.5, 0.5), (0.35, 0.65), (0.65, 0.65), (0.5, 0.65), (0.05, 0.5), (0.95, 0.5),
             (0.35, 0.35), (0.5, 0.35), (0.65, 0.35), (0.35, 0.5), (0.65, 0.5), (0.9, 0.9), (0.1, 0.9)]
KEYS = ["Escape", "p", "space", "F11"]
# Lines of the game's output that fail the run.
FAULT = re.compile(r"^error: |ERROR: AddressSanitizer|runtime error:|^mnau: |Segmentation fault|terminate called")
LEAK = re.compile(r"^(Direct|Indirect) leak of ")
FRAME = re.compile(r"^frame: (\d+), level (-?\d+)")
HOME_SIZE = (1152, 648)
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Fault(Exception):
    pass


def free_display(first=71, last=79):
    for n in range(first, last + 1):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    sys.exit(f"monkey: no free X display in :{first}-:{last}; pass --display")


class Scanner:
    """Finds the faults in the game's output. A leak counts when a frame of its stack is
    the game's own: the X, dbus and OpenGL libraries keep a few blocks for the life of
    the process (some from drivers already unloaded, whose stacks cannot be named)."""

    def __init__(self, binary):
        self.module = "/" + os.path.basename(binary) + "+"
        self.faults = []
        self.leak = None  # the leak report being read
        self.leak_check_failed = False

    def feed(self, line):
        self.leak_check_failed |= "ERROR: LeakSanitizer" in line
        if LEAK.match(line):
            self.leak = line
        elif self.leak is not None and re.match(r"^\s+#\d+ ", line):
            if "mnau::" in line or self.module in line:
                self.faults.append(self.leak + " from the game: " + line.strip())
                self.leak = None
        else:
            self.leak = None
        if FAULT.search(line):
            self.faults.append(line)


class Game:
    """The game process, its output read on a thread of its own."""

    def __init__(self, binary, data_dir, seed, env, log):
        self.lines = collections.deque(maxlen=80)
        self.scanner = Scanner(binary)
        self.faults = self.scanner.faults
        self.last_frame = None  # monotonic time of the newest frame line
        self.frames = 0
        self.levels = set()
        self.log = log
        self.proc = subprocess.Popen([binary, "--data-dir", data_dir, "--seed", str(seed)], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        self.started = time.monotonic()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            self.log.write(line + "\n")
            self.log.flush()
            m = FRAME.match(line)
            if m:
                self.last_frame = time.monotonic()
                self.frames = int(m.group(1))
                self.levels.add(int(m.group(2)))
                continue
            self.lines.append(line)
            self.scanner.feed(line)

    def leaked_elsewhere(self):
        """The exit status of a leak check that found only the libraries' blocks."""
        return self.proc.returncode == 1 and self.scanner.leak_check_failed

    def stop(self, timeout=60):
        """SIGTERM is a quit to the game; the sanitizers' exit checks run then."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                self.faults.append(f"did not end within {timeout} s of SIGTERM")
        self.reader.join(10)
        return self.proc.returncode


class X:
    """xdotool on our display, aimed at the game's window."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=f":{display}")
        self.window = None

    def run(self, *args, timeout=30):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                           timeout=timeout)
        return r.stdout

    def find_window(self, game, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end and game.proc.poll() is None:
            ids = self.run("search", "--name", "^Mnau$").split()
            if ids:
                self.window = ids[0]
                self.run("windowfocus", self.window)
                return True
            time.sleep(0.2)
        return False

    def size(self):
        m = re.search(r"Geometry: (\d+)x(\d+)", self.run("getwindowgeometry", self.window))
        return (int(m.group(1)), int(m.group(2))) if m else HOME_SIZE

    def at(self, fx, fy):
        w, h = self.size()
        return ["mousemove", "--window", self.window, int(fx * (w - 1)), int(fy * (h - 1))]


def layout_of(level):
    return (level - 1) % 200 + 1


def playable_run():
    """The levels from 1 on that all have a layout (all 600 once the content is whole)."""
    levels = os.path.join(ROOT, "assets", "resources", "levels")
    n = 0
    while n < 600 and os.path.exists(os.path.join(levels, f"uroven{layout_of(n + 1):03d}.json")):
        n += 1
    return max(n, 1)


def returning_player(binary, save, env, rng):
    """Some players come back with levels open and coins to spend in the shops: the
    game makes its store once headless, and the store is given that progress (within
    the levels that have content, which the level select opens)."""
    top = playable_run()
    levels, coins = rng.choice([1, 1, (top + 1) // 2, top]), rng.choice([0, 300, 100000])
    r = subprocess.run([binary, "--headless", "--level", "1", "--frames", "60", "--no-ads", "--data-dir", save], env=env,
                       capture_output=True, text=True, errors="replace", timeout=300)
    scanner = Scanner(binary)
    for line in (r.stdout + r.stderr).splitlines():
        scanner.feed(line)
    if scanner.faults or (r.returncode != 0 and not (r.returncode == 1 and scanner.leak_check_failed)):
        raise Fault(f"the first headless start failed (status {r.returncode}): " + "; ".join(scanner.faults[:3]))
    with sqlite3.connect(os.path.join(save, "store.sqlite")) as db:
        db.executemany("INSERT OR REPLACE INTO kv (key, value) VALUES (?, ?)",
                       [("levelka", levels), ("peniaze", coins)])
    return levels, coins


def spot(rng):
    """A place a bored thumb picks: anywhere, or somewhere near a button."""
    if rng.random() < 0.3:
        return rng.random(), rng.random()
    x, y = rng.choice(HOT_SPOTS)
    clamp = lambda v: min(1.0, max(0.0, v))
    return clamp(rng.gauss(x, 0.015)), clamp(rng.gauss(y, 0.015))


def next_action(rng):
    """One action as data (drawn from the seed alone), so a replay repeats it."""
    r = rng.random()
    if r < 0.32:
        return ("tap", spot(rng))
    if r < 0.38:
        return ("taps", spot(rng), rng.randint(3, 12))
    if r < 0.52:
        return ("drag", [spot(rng) for _ in range(rng.randint(2, 5))])
    if r < 0.60:
        x, y = spot(rng)
        pts = []
        for _ in range(rng.randint(20, 80)):
            x = min(1.0, max(0.0, x + rng.gauss(0, 0.03)))
            y = min(1.0, max(0.0, y + rng.gauss(0, 0.03)))
            pts.append((x, y))
        return ("stroke", pts)
    if r < 0.76:
        return ("key", rng.choice(KEYS))
    if r < 0.82:
        tiny = rng.random() < 0.4
        w = rng.randint(1, 80) if tiny else rng.randint(80, 1600)
        h = rng.randint(1, 60) if tiny else rng.randint(60, 900)
        return ("resize", (w, h))
    if r < 0.86:
        return ("resize", HOME_SIZE)
    return ("wait", round(rng.uniform(0.2, 3.0), 2))


def describe(action):
    kind = action[0]
    if kind == "tap":
        return f"tap at {action[1][0]:.3f},{action[1][1]:.3f}"
    if kind == "taps":
        return f"{action[2]} quick taps at {action[1][0]:.3f},{action[1][1]:.3f}"
    if kind in ("drag", "stroke"):
        pts = action[1]
        return f"{kind} of {len(pts)} points from {pts[0][0]:.3f},{pts[0][1]:.3f} to {pts[-1][0]:.3f},{pts[-1][1]:.3f}"
    if kind == "key":
        return f"key {action[1]}"
    if kind == "resize":
        return f"resize to {action[1][0]}x{action[1][1]}"
    return f"wait {action[1]} s"


def perform(x, action):
    kind = action[0]
    if kind == "tap":
        x.run(*x.at(*action[1]), "click", 1)
    elif kind == "taps":
        x.run(*x.at(*action[1]), "click", "--repeat", action[2], "--delay", 40, 1)
    elif kind in ("drag", "stroke"):
        pause = "0.03" if kind == "drag" else "0.016"
        cmd = x.at(*action[1][0]) + ["mousedown", 1]
        for p in action[1][1:]:
            cmd += ["sleep", pause] + x.at(*p)
        x.run(*cmd, "sleep", "0.05", "mouseup", 1)
    elif kind == "key":
        x.run("key", "--clearmodifiers", action[1])
    elif kind == "resize":
        x.run("windowsize", x.window, *action[1])
    else:
        time.sleep(action[1])


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), fields[0]


def where_it_hangs(pid):
    """What the silent game does: its processor use over a second, the main thread's
    state and, with gdb, the main thread's stack."""
    try:
        c0, _ = cpu_seconds(pid)
        time.sleep(1)
        c1, state = cpu_seconds(pid)
    except OSError:
        return ""
    text = f"; main thread state {state}, {100 * (c1 - c0):.0f} % of a core over 1 s"
    if shutil.which("gdb"):
        r = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply 1 bt 25"],
                           capture_output=True, text=True, timeout=120)
        stack = [l for l in r.stdout.splitlines() if l.startswith("#")]
        text += "\n  main thread:\n    " + "\n    ".join(stack)
    return text


def check(game, hang_seconds, startup_seconds):
    if game.faults:
        raise Fault("the game logged: " + game.faults[0])
    rc = game.proc.poll()
    if rc is not None:
        if rc != 0 and not game.leaked_elsewhere():
            raise Fault(f"the game ended with status {rc}" + (f" (signal {-rc})" if rc < 0 else ""))
        return  # the player quit; the next action starts the game again
    now = time.monotonic()
    if game.last_frame is None:
        if now - game.started > startup_seconds:
            raise Fault(f"no frame within {startup_seconds} s of the start")
    elif now - game.last_frame > hang_seconds:
        silent = now - game.last_frame
        raise Fault(f"hang: no frame for {silent:.1f} s (last frame {game.frames})" + where_it_hangs(game.proc.pid))


def main():
    ap = argparse.ArgumentParser(description="A random player in a real window.")
    ap.add_argument("--binary", required=True)
    ap.add_argument("--minutes", type=float, default=2)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--actions", type=int, default=0, help="stop after this many actions (replays)")
    ap.add_argument("--display", type=int, default=0)
    ap.add_argument("--hang-seconds", type=float, default=5)
    ap.add_argument("--startup-seconds", type=float, default=120)
    ap.add_argument("--log", default="", help="the game's whole output goes here (default: a temp file)")
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"monkey: {tool} is missing: run scripts/install-deps")
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    display = args.display or free_display()
    work = tempfile.mkdtemp(prefix="mnau-monkey-")
    log_path = args.log or os.path.join(work, "game.log")
    print(f"monkey: seed {seed}, display :{display}, {args.minutes} min, log {log_path}", flush=True)

    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1600x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = f"/tmp/.X11-unix/X{display}"
    until = time.monotonic() + 30
    while not os.path.exists(socket) and xvfb.poll() is None and time.monotonic() < until:
        time.sleep(0.1)
    if not os.path.exists(socket) or xvfb.poll() is not None:
        xvfb.kill()
        sys.exit(f"monkey: Xvfb could not start on :{display}")
    env = dict(os.environ, DISPLAY=f":{display}", ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy",
               MNAU_TRACE_FRAMES="1", ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1")
    env.pop("SDL_VIDEODRIVER", None)
    rng = random.Random(seed)
    recent = collections.deque(maxlen=25)
    done = 0
    launches = 0
    counts = collections.Counter()
    game = None
    failure = None
    levels = set()
    last_lines = []
    with open(log_path, "w") as log:
        try:
            save = os.path.join(work, "save")
            levels_open, coins = returning_player(args.binary, save, env, rng)
            print(f"monkey: the player has levels up to {levels_open} open and {coins} coins", flush=True)
            end = time.monotonic() + args.minutes * 60
            while time.monotonic() < end and (args.actions == 0 or done < args.actions):
                if game is None or game.proc.poll() == 0 or (game.proc.poll() is not None and game.leaked_elsewhere()):
                    # A player who quits (the game ended well) starts it again.
                    if game is not None:
                        levels |= game.levels
                        check(game, args.hang_seconds, args.startup_seconds)
                    launches += 1
                    x = X(display)
                    game = Game(args.binary, save, seed, env, log)
                    if not x.find_window(game, args.startup_seconds):
                        check(game, args.hang_seconds, args.startup_seconds)
                        raise Fault(f"no game window within {args.startup_seconds} s")
                action = next_action(rng)
                recent.append(f"#{done + 1} {describe(action)}")
                perform(x, action)
                done += 1
                counts[action[0]] += 1
                check(game, args.hang_seconds, args.startup_seconds)
            if game is not None:
                rc = game.stop()
                levels |= game.levels
                if game.faults:
                    raise Fault("the game logged: " + game.faults[0])
                if rc != 0 and not game.leaked_elsewhere():
                    raise Fault(f"the game ended with status {rc} when asked to quit")
        except (Fault, subprocess.TimeoutExpired) as e:
            failure = str(e) if isinstance(e, Fault) else f"xdotool did not answer: {e}"
            if game is not None:
                last_lines = list(game.lines)
                levels |= game.levels
                game.stop(timeout=20)
        finally:
            xvfb.terminate()
            xvfb.wait()

    summary = ", ".join(f"{k} {v}" for k, v in sorted(counts.items()))
    print(f"monkey: {done} actions ({summary}), {launches} launch(es), levels seen {sorted(levels)}")
    if failure is None:
        print("monkey: no fault found")
        if not args.log:
            shutil.rmtree(work, ignore_errors=True)
        return 0
    print(f"monkey: FAULT after {done} actions: {failure}")
    print(f"monkey: replay with: --seed {seed} --actions {done}")
    print("monkey: last actions:\n  " + "\n  ".join(recent))
    if game is not None:
        print("monkey: the game's last lines before the fault:\n  " + "\n  ".join(last_lines[-40:]))
    print(f"monkey: whole log kept in {log_path}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
