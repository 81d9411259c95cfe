#!/usr/bin/env python3
"""The game in a real window, measured from outside.

Runs build/release/mnau under Xvfb (Mesa's software OpenGL, 1280x720) for two cases,
the main menu (default start) and level 1 (--level 1), interleaved, N runs each, and
prints the medians of:

  first present   ms from launch to the first frame shown (the start scene; for the
                  menu also the game scene it switches to), and to the first one
                  with every picture it asked for drawn (none still being made)
  idle CPU        % of one core over 20 s, 5 s after launch, nothing touched
  drawing CPU     % of one core while xdotool draws a stroke (level 1)
  RSS             resident set after 5 s, split into heap (brk heap and anonymous
                  mappings), Mesa's libraries (LLVM, gallium/dri, GL/EGL/glapi) and
                  the rest
  threads         at 5 s
  (--attribute)   heap + anonymous memory split by who allocated it: one more run per
                  case under heaptrack, each live allocation at 10 s put to the game
                  (its pictures and other textures in the driver's storage kept apart),
                  Mesa/LLVM or OpenAL by its call stack; and a bare SDL OpenGL window of
                  the same size (bare_window.c) measured as the driver's floor
  start phases    ms from launch to the end of each phase of the start-up (the game
                  logs them when MNAU_TRACE_START is set)

Usage: bench/window/measure.py [--runs 5] [--binary build/release/mnau] [--display 91]
       [--idle-seconds 20] [--cases menu,level1] [--against OTHER_BINARY] [--attribute] [--threads]
--against runs a second build interleaved with the first (before/after under the same
load) and prints its column beside each case. --threads adds the idle and drawing CPU by
thread (main, llvmpipe's rasterisers taken together, OpenAL's mixer, ...).
Needs Xvfb and xdotool (scripts/install-deps installs them); --attribute also heaptrack,
a C compiler and SDL2's headers.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import heap_owners

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
MESA = re.compile(r"(libLLVM|_dri\.so|libgallium|libGLX|libGL\.|libEGL|libglapi|libgbm|libdrm|libvulkan|libxcb-glx)")
PRESENT = re.compile(r"present: first frame of scene '([^']+)' at (\d+) ms")
COMPLETE = re.compile(r"present: first complete frame of scene '([^']+)' at (\d+) ms")
PHASE = re.compile(r"^start: (.+?) at (\d+) ms", re.M)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime


def thread_cpu(pid):
    """CPU seconds by thread name, numbered names taken together (llvmpipe-0..3)."""
    out = {}
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/stat") as f:
                stat = f.read()
        except OSError:
            continue  # ended meanwhile
        name = re.sub(r"[-:]?\d+$", "", stat[stat.index("(") + 1:stat.rindex(")")]) or "?"
        if tid == str(pid):
            name = "main"
        fields = stat.rsplit(")", 1)[1].split()
        out[name] = out.get(name, 0) + (int(fields[11]) + int(fields[12])) / CLK_TCK
    return out


def by_thread(before, after, seconds, prefix, out):
    for name, cpu in after.items():
        out[f"{prefix} {name}"] = 100 * (cpu - before.get(name, 0)) / seconds


def threads(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    return 0


def memory(pid):
    """RSS in MB: total, heap (brk + anonymous), Mesa libraries, other."""
    heap = mesa = total = 0
    for name, kb in heap_owners.resident_by_mapping(pid):
        total += kb
        if name in ("", "[heap]"):
            heap += kb
        elif MESA.search(name):
            mesa += kb
    return {"rss": total / 1024, "heap": heap / 1024, "mesa": mesa / 1024, "other": (total - heap - mesa) / 1024}


def window_of(pid, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        # The game is the only client on this display.
        r = subprocess.run(["xdotool", "search", "--name", "^Mnau$"], capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.05)
    return None


def draw_stroke(win, seconds=2.0):
    """A stroke across the lower middle of the window, ~60 moves a second."""
    geo = subprocess.run(["xdotool", "getwindowgeometry", win], capture_output=True, text=True).stdout
    w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", geo).group(1, 2))
    steps = int(seconds * 60)
    x0, x1, y = int(w * 0.30), int(w * 0.70), int(h * 0.62)
    cmds = ["mousemove", "--window", win, str(x0), str(y), "mousedown", "1"]
    subprocess.run(["xdotool"] + cmds)
    for i in range(1, steps + 1):
        x = x0 + (x1 - x0) * i // steps
        yy = y + int(h * 0.05 * ((i // 20) % 2))
        subprocess.run(["xdotool", "mousemove", "--window", win, str(x), str(yy)])
        time.sleep(1 / 60)
    subprocess.run(["xdotool", "mouseup", "1"])


def run_once(binary, case, env, args):
    data = tempfile.mkdtemp(prefix="mnau-bench-")
    # A returning player: the advertising question is answered, so level 1 shows the level.
    with open(os.path.join(data, "ad_consent.txt"), "w") as f:
        f.write("denied")
    cmd = [binary, "--data-dir", data]
    if case == "level1":
        cmd += ["--level", "1"]
    log = open(os.path.join(data, "stderr.txt"), "w+")
    t0 = time.time()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=log)
    out = {}
    try:
        time.sleep(5)
        out.update(memory(p.pid))
        for kind, mb in heap_owners.rss_by_library(p.pid, binary, MESA).items():
            out["rss: " + kind] = mb
        out["threads"] = threads(p.pid)
        c0, w0, th0 = cpu_seconds(p.pid), time.time(), thread_cpu(p.pid)
        time.sleep(args.idle_seconds)
        out["idle"] = 100 * (cpu_seconds(p.pid) - c0) / (time.time() - w0)
        if args.threads:
            by_thread(th0, thread_cpu(p.pid), time.time() - w0, "idle:", out)
        if case == "level1":
            win = window_of(p.pid)
            if win:
                c0, w0, th0 = cpu_seconds(p.pid), time.time(), thread_cpu(p.pid)
                draw_stroke(win)
                out["drawing"] = 100 * (cpu_seconds(p.pid) - c0) / (time.time() - w0)
                if args.threads:
                    by_thread(th0, thread_cpu(p.pid), time.time() - w0, "drawing:", out)
    finally:
        p.terminate()
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    log.seek(0)
    text = log.read()
    firsts = PRESENT.findall(text)
    if firsts:
        out["first"] = int(firsts[0][1]) - t0 * 1000
        for scene, ms in firsts[1:2]:
            out["first_" + scene] = int(ms) - t0 * 1000
    elif "present:" not in text:
        sys.stderr.write(f"{case}: no present traced; stderr was:\n{text[-2000:]}\n")
    completes = COMPLETE.findall(text)
    if completes:
        out["complete"] = int(completes[0][1]) - t0 * 1000
    for phase, ms in PHASE.findall(text):
        out["start: " + phase] = int(ms) - t0 * 1000
    shutil.rmtree(data, ignore_errors=True)
    return out


# The window opens at 0.9 of the 1280x720 screen (RenderHost fits it to the desktop).
WINDOW = (1152, 648)


def attribute_all(cases, env):
    """Heap owners of one heaptrack run per case, and the bare window's floor."""
    owners = {}
    for c, binary in cases:
        data = tempfile.mkdtemp(prefix="mnau-bench-")
        with open(os.path.join(data, "ad_consent.txt"), "w") as f:
            f.write("denied")
        cmd = [binary, "--data-dir", data] + (["--level", "1"] if c.split("/")[0] == "level1" else [])
        owners[c] = heap_owners.heaptrack_run(cmd, env, memory, MESA) or {}
        shutil.rmtree(data, ignore_errors=True)
    bare = heap_owners.bare_window(env, memory, *WINDOW)
    owners["bare window"] = {"heap + anonymous (smaps)": bare["heap"], "RSS (smaps)": bare["rss"],
                             "Mesa libraries (smaps)": bare["mesa"]}
    return owners


def print_table(title, rows, cases):
    keys = []
    for c in cases:
        keys += sorted((k for k in rows.get(c, {}) if k not in keys), key=lambda k: -rows[c][k])
    print(f"\n{title}")
    print(f"{'':56s}" + "".join(f"{c:>14s}" for c in cases))
    for k in keys:
        print(f"{k:56s}" + "".join(f"{rows[c].get(k, 0):14.2f}" for c in cases))


def print_owners(owners, cases):
    print_table("heap + anonymous by owner (MB; one heaptrack run per case, at 10 s: heaptrack slows the game)",
                owners, cases)
    for c in cases:
        o = owners.get(c, {})
        ours = sum(v for k, v in o.items() if k.startswith("ours") or k.startswith("pictures") or k.startswith("textures"))
        print(f"{c}: ours {ours:.1f} MB (with OpenAL {ours + o.get('OpenAL', 0):.1f}), "
              f"Mesa/LLVM {o.get('Mesa/LLVM', 0):.1f} MB + outside malloc {o.get('outside malloc (mappings, stacks, slack)', 0):.1f} MB")
    b = owners["bare window"]
    print(f"bare SDL OpenGL window {WINDOW[0]}x{WINDOW[1]}: heap + anonymous {b['heap + anonymous (smaps)']:.1f} MB, "
          f"RSS {b['RSS (smaps)']:.1f} MB (Mesa libraries {b['Mesa libraries (smaps)']:.1f})")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build/release/mnau"))
    ap.add_argument("--display", type=int, default=91)
    ap.add_argument("--idle-seconds", type=float, default=20)
    ap.add_argument("--cases", default="menu,level1")
    ap.add_argument("--against", default="")
    ap.add_argument("--attribute", action="store_true", help="split the heap by owner (heaptrack, bare window)")
    ap.add_argument("--threads", action="store_true", help="also CPU by thread while idle and drawing")
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool") + (("heaptrack", "heaptrack_print", "cc", "pkg-config") if args.attribute else ()):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: run scripts/install-deps")

    xvfb = subprocess.Popen(["Xvfb", f":{args.display}", "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, DISPLAY=f":{args.display}", LIBGL_ALWAYS_SOFTWARE="1", MNAU_TRACE_PRESENTS="1", MNAU_TRACE_START="1",
               ALSOFT_DRIVERS="null")
    env.pop("SDL_VIDEODRIVER", None)
    os.environ["DISPLAY"] = env["DISPLAY"]  # for xdotool
    cases = []
    for c in args.cases.split(","):
        cases.append((c, args.binary))
        if args.against:
            cases.append((c + "/other", args.against))
    results = {c: [] for c, _ in cases}
    owners = {}
    try:
        if args.attribute:
            owners = attribute_all(cases, env)
        for r in range(args.runs):
            for c, binary in cases:  # interleaved, so a busy moment hits every case alike
                results[c].append(run_once(binary, c.split("/")[0], env, args))
                print(f"run {r + 1} {c}: " + ", ".join(f"{k} {v:.1f}" for k, v in results[c][-1].items()),
                      file=sys.stderr)
    finally:
        xvfb.terminate()
        xvfb.wait()

    print(f"medians of {args.runs} runs, nproc {os.cpu_count()}, load {os.getloadavg()[0]:.1f}")
    labels = [("first", "first present (ms)"), ("complete", "  with every picture drawn (ms)"), ("first__game9", "first present of the game scene (ms)"),
              ("idle", "idle CPU (% of a core)"), ("drawing", "CPU while drawing (% of a core)"),
              ("rss", "RSS after 5 s (MB)"), ("heap", "  heap + anonymous (MB)"), ("mesa", "  Mesa libraries (MB)"),
              ("other", "  the rest (MB)"), ("threads", "threads")]
    # The start-up's phases (MNAU_TRACE_START), ms after launch, in the order they came.
    phases = []
    for c, _ in cases:
        for r in results[c]:
            phases += [k for k in r if k.startswith("start: ") and k not in phases]
    labels += [(k, "  " + k + " (ms)") for k in phases]
    # RSS by kind of mapping.
    kinds = []
    for c, _ in cases:
        for r in results[c]:
            kinds += [k for k in r if k.startswith("rss: ") and k not in kinds and k != "rss: heap + anonymous"]
    labels += [(k, "  " + k + " (MB)") for k in kinds]
    # CPU by thread (--threads), % of a core.
    named = []
    for c, _ in cases:
        for r in results[c]:
            named += [k for k in r if k.split(" ")[0] in ("idle:", "drawing:") and k not in named]
    labels += [(k, "  " + k + " (%)") for k in sorted(named)]
    print(f"{'figure':40s}" + "".join(f"{c:>14s}" for c, _ in cases))
    for key, label in labels:
        row = []
        for c, _ in cases:
            vals = [r[key] for r in results[c] if key in r]
            row.append(f"{statistics.median(vals):14.1f}" if vals else f"{'-':>14s}")
        print(f"{label:40s}" + "".join(row))
    if owners:
        print_owners(owners, [c for c, _ in cases])


if __name__ == "__main__":
    main()
