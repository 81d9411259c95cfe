"""Whose is the heap of the game in a window: measure.py --attribute.

Two measures, neither of them guesswork:
- heaptrack: the game runs once more under heaptrack; at 10 s (it runs slower under heaptrack) its memory is sampled
  (smaps) and its address map saved, then it is killed, so what heaptrack calls leaked
  is what was live then. Each live allocation is put to an owner by its call stack
  (frames heaptrack cannot name are mapped to their library through the saved map):
    OpenAL       a frame in libopenal (its context's fixed voice array, sources, buffers)
    pictures     made by SDL_CreateTexture under TextureCache::make: the game's art, in
                 the driver's texture storage (before Mesa: the driver holds them for us)
    textures     other textures the game creates (the window's frame, interface atlas
                 pages, canvas targets)
    Mesa/LLVM    any other stack through Mesa's libraries: the GL context, the code
                 LLVM makes for llvmpipe's shaders, window buffers, draw state
    ours         everything else (scene, interface, fonts, level select, SDL and X11
                 start), grouped by the game function that asked
  What smaps counts and heaptrack does not see (mappings made without malloc: LLVM's
  machine code, thread stacks; malloc's own slack) is reported as "outside malloc".
- a bare SDL OpenGL window of the same size (bare_window.c, built here with cc), its
  heap + anonymous memory at 5 s: the floor any SDL game drawing through this driver
  pays, LD_PRELOAD-free.
"""
import bisect
import os
import re
import shutil
import subprocess
import tempfile
import time

OPENAL = re.compile(r"libopenal")
ADDRESS = re.compile(r"^0x[0-9a-f]+$")
# Game functions that name where an allocation of ours belongs, first match wins.
GROUPS = [
    ("level select pages filled ahead", ("priprava_stran", "dopln_strany")),
    ("next scene, built in the background", ("SceneManager::end_of_frame",)),
    ("fonts and text", ("Font", "Label::", "layout_text", "TTF_")),
    ("sound (our side)", ("platform::Audio", "OpenAl", "ClipReader", "AudioClip")),
    ("scene and prefabs (nodes, components)", ("TreeBuilder", "Resources::", "instantiate", "copy_detached")),
    ("interface drawing", ("Canvas", "UiPainter", "DrawContext", "Renderer::")),
    ("start (SDL, X11, window)", ("Host::init_sdl", "RenderHost::create", "Host::Host")),
]


# The game's functions that create textures: what SDL does below them makes one.
TEXTURE_MAKERS = ("TextureCache::make", "TextureCache::create_target", "TextureCache::create_for_updates",
                  "RenderHost::make_target")


class Libraries:
    """The library of a raw return address, from the process's address map."""

    def __init__(self, maps_text):
        self.ranges = []  # (start, end, path)
        for line in maps_text.splitlines():
            parts = line.split()
            if len(parts) >= 6 and parts[5].startswith("/"):
                start, end = (int(x, 16) for x in parts[0].split("-"))
                self.ranges.append((start, end, parts[5]))
        self.ranges.sort()
        self.starts = [r[0] for r in self.ranges]

    def of(self, frame):
        if not ADDRESS.match(frame):
            return ""
        addr = int(frame, 16)
        i = bisect.bisect_right(self.starts, addr) - 1
        return self.ranges[i][2] if i >= 0 and addr < self.ranges[i][1] else ""


def innermost_game_frame(frames):
    ours = [f for f in frames if "mnau::" in f]
    return ours[-1] if ours else ""


def texture_frames(stacks, libs):
    """SDL's frames below the game's texture makers: SDL exports only stubs that jump to
    its real functions, so SDL_CreateTexture is known by the return addresses inside it
    that these stacks show, and found again under the game's other callers (the window's
    frame texture, made inside RenderHost::create)."""
    found = set()
    for frames in stacks:
        inner = innermost_game_frame(frames)
        if not any(m in inner for m in TEXTURE_MAKERS):
            continue
        for f in frames[frames.index(inner) + 1:]:
            if "libSDL2" not in libs.of(f):
                break
            found.add(f)
    return found


def owner_of(frames, libs, mesa, textures):
    paths = [libs.of(f) for f in frames]
    if any(OPENAL.search(p) for p in paths):
        return "OpenAL"
    if textures.intersection(frames):
        if "TextureCache::make" in innermost_game_frame(frames):
            return "pictures (texture cache)"
        return "textures (window frame, atlas, targets)"
    if any(mesa.search(p) for p in paths if p):
        return "Mesa/LLVM"
    for label, keys in GROUPS:
        if any(k in f for f in frames for k in keys):
            return "ours: " + label
    return "ours: other"


def attribute(stacks_text, maps_text, mesa):
    """MB per owner from heaptrack's flame-graph stacks (root first, cost last)."""
    libs = Libraries(maps_text)
    stacks = []
    for line in stacks_text.splitlines():
        head, _, cost = line.rpartition(" ")
        if head and cost.isdigit():
            stacks.append((head.split(";"), int(cost)))
    textures = texture_frames([f for f, _ in stacks], libs)
    owners = {}
    for frames, cost in stacks:
        who = owner_of(frames, libs, mesa, textures)
        owners[who] = owners.get(who, 0) + cost / 2**20
    return owners


def child_running(parent, binary, timeout=10):
    """Pid of the process running binary below parent (heaptrack's script starts it)."""
    end = time.time() + timeout
    real = os.path.realpath(binary)
    while time.time() < end:
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                if ppid == parent and os.path.realpath(f"/proc/{pid}/exe") == real:
                    return int(pid)
            except (OSError, ValueError):
                continue
        time.sleep(0.05)
    return None


# What libLLVM and the swrast driver pull in that nothing else of the game needs.
MESA_DEPS = re.compile(r"/(libz3|libicu\w*|libxml2|libsensors|libelf|libedit|libffi)[.-][^/]*$")
RUNTIME = re.compile(r"/(libc|libm|libstdc\+\+|libgcc_s|ld-linux[^/]*)[.-][^/]*$")


def resident_by_mapping(pid):
    """(mapped file or "" / "[heap]" etc., resident KB) for each mapping of pid."""
    name = ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else ""
            elif first == "Rss:":
                yield name, int(line.split()[1])


def rss_by_library(pid, binary, mesa):
    """Resident MB by kind of mapping: the game's binary, Mesa/LLVM and what only they
    pull in, the C and C++ runtime, the other shared libraries (SDL's and their
    dependencies, OpenAL, SQLite, Box2D), heap + anonymous, and the rest (stacks, the
    window's shared-memory image, vdso)."""
    out = {}
    real = os.path.realpath(binary)
    for name, kb in resident_by_mapping(pid):
        if name in ("", "[heap]"):
            kind = "heap + anonymous"
        elif name == real:
            kind = "the game's binary"
        elif mesa.search(name):
            kind = "Mesa/LLVM libraries"
        elif MESA_DEPS.search(name):
            kind = "libraries only Mesa/LLVM use"
        elif RUNTIME.search(name):
            kind = "C and C++ runtime"
        elif name.startswith("/"):
            kind = "other libraries (SDL, its deps, OpenAL)"
        else:
            kind = "stacks, shared memory, vdso"
        out[kind] = out.get(kind, 0) + kb / 1024
    return out


def heaptrack_run(cmd, env, memory, mesa, seconds=10):
    """Owners in MB of the heap of cmd at `seconds`, with smaps' heap + anonymous."""
    out_dir = tempfile.mkdtemp(prefix="mnau-heaptrack-")
    try:
        base = os.path.join(out_dir, "trace")
        p = subprocess.Popen(["heaptrack", "-o", base] + cmd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        pid = child_running(p.pid, cmd[0])
        if pid is None:
            p.kill()
            p.wait()
            return None
        time.sleep(seconds)
        sampled = memory(pid)
        with open(f"/proc/{pid}/maps") as f:
            maps_text = f.read()
        os.kill(pid, 9)
        p.wait(60)
        trace = next((os.path.join(out_dir, n) for n in os.listdir(out_dir) if n.startswith("trace")), None)
        if not trace:
            return None
        stacks = os.path.join(out_dir, "stacks.txt")
        subprocess.run(["heaptrack_print", "-f", trace, "--disable-builtin-suppressions",
                        "--disable-embedded-suppressions", "-p", "0", "-a", "0", "-T", "0",
                        "--flamegraph-cost-type", "leaked", "-F", stacks],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(stacks) as f:
            owners = attribute(f.read(), maps_text, mesa)
        owners["outside malloc (mappings, stacks, slack)"] = sampled["heap"] - sum(owners.values())
        owners["heap + anonymous (smaps)"] = sampled["heap"]
        return owners
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


def bare_window(env, memory, width, height, seconds=5):
    """heap + anonymous and RSS in MB of a bare SDL OpenGL window at `seconds`."""
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_window.c")
    work = tempfile.mkdtemp(prefix="mnau-bare-")
    try:
        exe = os.path.join(work, "bare_window")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True,
                               text=True, check=True).stdout.split()
        subprocess.run(["cc", "-O2", src, "-o", exe] + flags, check=True)
        p = subprocess.Popen([exe, str(width), str(height), str(seconds + 3)], env=env)
        time.sleep(seconds)
        m = memory(p.pid)
        p.terminate()
        p.wait(10)
        return m
    finally:
        shutil.rmtree(work, ignore_errors=True)
