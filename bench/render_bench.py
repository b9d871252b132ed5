#!/usr/bin/env python3
"""The render benchmark: the game's window on fixed input scripts under one virtual display, side by
side with a bare one-shader window (the floor) and a peer game, interleaved over several rounds.

For each program it reports, as medians over the rounds:
  cpu/frame  process user+system CPU over the measured window, divided by the frames presented
  raster     the part of it spent in Mesa's raster threads (shading pixels); the rest is the game's
             own thread (and llvmpipe's vertex work and triangle set-up, which run on it)
  fps        frames presented per second in that window
  median/p99 frame time: the programs' own per-frame figures where they print them (the game and
             the floor, `--fps`), else Mesa's frame-time graph sampled each HUD period
  work       the game's own median of a frame's work, from its input to the swap, without the wait
             for the next frame (`--fps`; the whole run)
  rss        resident memory 10 s after start (the peer: 10 s into its race)
  first      first frame after start: the program's own figure, else the first HUD sample
with LP_NUM_THREADS unset ("default": the game then takes one raster thread per CPU up to three, the
other programs llvmpipe's own one per CPU) and with LP_NUM_THREADS=2 on 2 pinned CPUs.

    bench/render_bench.py                          # everything, 5 rounds
    bench/render_bench.py --rounds 1 --only scene3,floor --configs default
Needs Xvfb and a release build (cmake --build --preset release); the peer is Debian's
extremetuxracer (`etr`), skipped when absent. It is driven into a race: Return through its player,
main and event menus, then it races down its first course on its own while it is measured.
`bench/render_bench.py --setup` installs it and xdotool, which types those keys (as root, with
apt-get; the game's own set-up never needs them).
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TICK = os.sysconf("SC_CLK_TCK")
HUD_PERIOD = 0.1
STDERR_KEPT = 1 << 20  # bytes of a program's stderr read from each end
STRESS = {90: 10, 91: 100, 92: 1000}
CROWD = {93: 60, 94: 1200}  # spectators


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def raster_seconds(pid):
    """CPU time of Mesa's raster threads (named llvmpipe-N), which live as long as the context."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        if name.startswith("llvmpipe"):
            fields = text.rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
    return total / TICK


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def hud_samples(directory, name):
    path = Path(directory) / name
    if not path.exists():
        return []
    values = []
    for line in path.read_text().splitlines():
        try:
            values.append(float(line))
        except ValueError:
            pass
    return values


def start_display():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1280x720x24"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def scene_weight(path):
    """Objects in a scene, prefabs counted by their own objects: which level is heaviest."""
    try:
        doc = json.loads(path.read_text())
    except (OSError, ValueError):
        return 0
    prefabs = path.parent / "prefabs"

    def count(objects):
        n = 0
        for o in objects:
            if "prefab" in o:
                p = prefabs / (o["prefab"] + ".json")
                try:
                    n += count(json.loads(p.read_text()).get("objects", []))
                except (OSError, ValueError):
                    pass
            n += 1 + count(o.get("children", []))
        return n

    return count(doc.get("objects", []))


def heaviest_level(scenes):
    best = None
    for p in sorted(scenes.glob("[0-9][0-9]_*.json")):
        if "level" not in p.name or "levels" in p.name:  # a course, not a level select
            continue
        w = scene_weight(p)
        if best is None or w > best[1]:
            best = (p, w)
    return best


def assets_with_stress(tmp):
    """A copy of the assets folder (by links) whose scenes also hold the generated stress scenes."""
    assets = Path(tmp) / "assets"
    assets.mkdir()
    for entry in (ROOT / "assets").iterdir():
        if entry.name != "scenes":
            (assets / entry.name).symlink_to(entry)
    scenes = assets / "scenes"
    scenes.mkdir()
    for entry in (ROOT / "assets" / "scenes").iterdir():
        (scenes / entry.name).symlink_to(entry)
    for index, n in STRESS.items():
        out = scenes / f"{index}_stress_{n}.json"
        with open(out, "w") as f:
            subprocess.run([sys.executable, str(ROOT / "bench" / "make_stress_scene.py"), str(n)], stdout=f, check=True)
    for index, n in CROWD.items():
        out = scenes / f"{index}_crowd_{n}.json"
        with open(out, "w") as f:
            subprocess.run([sys.executable, str(ROOT / "bench" / "make_stress_scene.py"), "--crowd", str(n)], stdout=f, check=True)
    return assets


def subjects(build, data_dir):
    game = str(build / "pitchburst")
    common = ["--fps", "--data-dir", str(data_dir)]
    scripts = ROOT / "assets" / "scripts"
    out = {"floor": [str(build / "bench" / "render_floor"), "--fps"]}
    out["sample"] = [game, "--scene", "99", "--script", str(scripts / "sample_course.txt")] + common
    out["scene3"] = [game, "--scene", "3", "--script", str(scripts / "level03_complete.txt")] + common
    heavy = heaviest_level(ROOT / "assets" / "scenes")
    if heavy and not heavy[0].name.startswith("03_"):
        index = int(heavy[0].name[:2])
        script = scripts / f"level{index:02d}_complete.txt"
        out["heaviest"] = [game, "--scene", str(index)] + (["--script", str(script)] if script.exists() else []) + common
        if script.exists():
            # The same run racing its own best run's ghost: a data directory that holds it.
            ghost_dir = data_dir.parent / "data_ghost"
            (ghost_dir / "replays").mkdir(parents=True, exist_ok=True)
            subprocess.run([str(build / "pitchburst-sim"), "--quiet", "--scene", str(index), "--script", str(script),
                            "--record", str(ghost_dir / "replays" / f"best_{index:02d}.txt")],
                           stdout=subprocess.DEVNULL, check=True)
            out["heaviest_ghost"] = out["heaviest"][:-1] + [str(ghost_dir)]
    for index, n in STRESS.items():
        out[f"stress{n}"] = [game, "--scene", str(index)] + common
    for index, n in CROWD.items():
        out[f"crowd{n}"] = [game, "--scene", str(index)] + common
    peer = shutil.which("etr") or ("/usr/games/etr" if os.path.exists("/usr/games/etr") else None)
    if peer:
        out["peer"] = [peer]
    return out, heavy


# The peer's way into a race: once its first frame is out and its menu has settled, Return through
# its player, main and event menus; its race starts a little after the last key and it is
# measured from then on.
PEER_SETTLE, PEER_KEY_GAP, PEER_RACE_AFTER = 1.5, 0.8, 4.0
PEER_KEYS = ["Return", "Return", "Return", "Return"]


def drive_peer(env, started, hud, proc):
    """Returns the seconds after start at which the race is under way."""
    while not hud_samples(hud, "fps"):
        if proc.poll() is not None or time.monotonic() - started > 60:
            raise RuntimeError("the peer showed no frame")
        time.sleep(0.05)
    time.sleep(PEER_SETTLE)
    for key in PEER_KEYS:
        subprocess.run(["xdotool", "key", key], env=env, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(PEER_KEY_GAP)
    time.sleep(PEER_RACE_AFTER)
    shot = os.environ.get("PB_BENCH_PEER_SHOT")  # to see that it races: a screenshot of its first measured frame
    if shot:
        subprocess.run(f"xwd -root -silent | convert xwd:- {shot}", shell=True, env=env, check=False)
    return time.monotonic() - started


def run_one(cmd, env, seconds, warm, pin, peer=False):
    hud = tempfile.mkdtemp(prefix="pb_hud_")
    env = dict(env, GALLIUM_HUD="fps,frametime", GALLIUM_HUD_DUMP_DIR=hud, GALLIUM_HUD_PERIOD=str(HUD_PERIOD))
    if peer:
        # A fresh home each run: it starts from its first player screen, with no settings of a
        # run before (the home goes with the HUD's folder).
        env["HOME"] = str(Path(hud) / "home")
        os.makedirs(env["HOME"])
    preexec = (lambda: os.sched_setaffinity(0, pin)) if pin else None
    # Into a file, not a pipe: a program that writes much to stderr must not block on it.
    log = open(Path(hud) / "stderr.txt", "w+", errors="replace")
    started = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=log, preexec_fn=preexec, cwd=str(ROOT))
    first_hud = None
    result = {}
    try:
        def wait_until(t):
            nonlocal first_hud
            while time.monotonic() - started < t:
                if proc.poll() is not None:
                    raise RuntimeError(f"{cmd[0]} exited early with status {proc.returncode}")
                if first_hud is None and hud_samples(hud, "fps"):
                    first_hud = (time.monotonic() - started - HUD_PERIOD) * 1000
                time.sleep(0.01)

        rss_at = 10
        if peer:
            # Measured in its race: the warm-up and the 10 s of memory count from the race's start.
            racing = drive_peer(env, started, hud, proc)
            warm += racing
            rss_at += racing
        wait_until(warm)
        cpu0, n0, t0 = cpu_seconds(proc.pid), len(hud_samples(hud, "fps")), time.monotonic()
        raster0 = raster_seconds(proc.pid)
        rss = None
        end = warm + seconds
        if end > rss_at:
            wait_until(rss_at)
            rss = rss_mib(proc.pid)
        wait_until(end)
        cpu1, samples, t1 = cpu_seconds(proc.pid), hud_samples(hud, "fps"), time.monotonic()
        raster1 = raster_seconds(proc.pid)
        if rss is None:
            rss = rss_mib(proc.pid)
        # Each HUD sample is the frame rate over one period (a little longer than asked, as it ends
        # on a frame), so the frames in the window are the mean rate times the window.
        window = samples[n0:]
        rate = statistics.mean(window) if window else 0.0
        frames = max(rate * (t1 - t0), 1e-9)
        result = {"cpu_ms": (cpu1 - cpu0) * 1000 / frames, "raster_ms": (raster1 - raster0) * 1000 / frames,
                  "fps": rate, "rss": rss,
                  "first_hud": first_hud if first_hud is not None else float("nan")}
        if not window:
            # Nothing presented (the program never reached its window): no figure rather than a
            # per-frame cost divided by no frames, which would swamp the median.
            print(f"no frames presented by {cmd[0]}; this run is left out", file=sys.stderr)
            result.update(cpu_ms=float("nan"), raster_ms=float("nan"), rss=float("nan"))
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        # The figures printed are at the start and the end; the peer, without a sound card, writes
        # gigabytes of sound errors in between.
        log.close()
        with open(Path(hud) / "stderr.txt", "rb") as f:
            size = f.seek(0, os.SEEK_END)
            f.seek(0)
            kept = f.read(STDERR_KEPT)
            if size > 2 * STDERR_KEPT:
                f.seek(size - STDERR_KEPT)
            kept += f.read()
        err = kept.decode(errors="replace")
        times = hud_samples(hud, "frametime_(ms)")
        # Also when the run failed (a peer that showed no frame): each folder left would keep its log.
        shutil.rmtree(hud, ignore_errors=True)
    own = re.search(r"frame time median ([\d.]+) ms, p99 ([\d.]+) ms", err or "")
    if own:
        result["median"], result["p99"] = float(own.group(1)), float(own.group(2))
    work = re.search(r"work median ([\d.]+) ms", err or "")
    if work:
        result["work"] = float(work.group(1))
    elif times:
        times.sort()
        result["median"] = statistics.median(times)
        result["p99"] = times[min(len(times) - 1, int(0.99 * len(times)))]
    first = re.search(r"first frame after (\d+) ms", err or "")
    result["first"] = float(first.group(1)) if first else result.get("first_hud", float("nan"))
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=10, help="measured seconds per run (default 10)")
    ap.add_argument("--warm", type=float, default=2, help="seconds before measuring (default 2)")
    ap.add_argument("--only", help="comma-separated subjects: floor, sample, scene3, heaviest, heaviest_ghost "
                                   "(the heaviest racing its own ghost), stress10, stress100, stress1000, crowd60, "
                                   "crowd1200, peer")
    ap.add_argument("--configs", default="default,2cpu", help="default and/or 2cpu")
    ap.add_argument("--build", default=str(ROOT / "build" / "release"))
    ap.add_argument("--compare", metavar="BUILD", help="another build of the game (say, of an older commit): its "
                                                       "scene3, heaviest, stress and crowd runs join the rounds as "
                                                       "NAME@before")
    ap.add_argument("--json", help="also write the raw results here")
    ap.add_argument("--setup", action="store_true", help="install the peer (extremetuxracer) and xdotool, then exit")
    args = ap.parse_args()
    if args.setup:
        sys.exit(subprocess.run(["apt-get", "install", "-y", "extremetuxracer", "xdotool"],
                                env=dict(os.environ, DEBIAN_FRONTEND="noninteractive")).returncode)

    tmp = tempfile.mkdtemp(prefix="pb_render_bench_")
    xvfb, display = start_display()
    try:
        assets = assets_with_stress(tmp)
        table, heavy = subjects(Path(args.build), Path(tmp) / "data")
        if args.only:
            wanted = args.only.split(",")
            table = {k: v for k, v in table.items() if k in wanted}
        if args.compare:
            other = str(Path(args.compare) / "pitchburst")
            own_data = str(Path(tmp) / "data_before")  # another build may keep its saved state differently
            # Its own levels, where its source tree is beside it (build/release inside the tree).
            own_assets = Path(args.compare).resolve().parents[1] / "assets"
            for name in [n for n in table if n in ("scene3", "heaviest") or n.startswith(("stress", "crowd"))]:
                cmd = [other] + table[name][1:]
                cmd[cmd.index("--data-dir") + 1] = own_data
                if name in ("scene3", "heaviest") and own_assets.is_dir():
                    cmd = ["env", f"PITCHBURST_ASSETS={own_assets}"] + cmd  # env execs: the pid stays the game's
                table[name + "@before"] = cmd
        if heavy:
            print(f"heaviest level present: {heavy[0].name} ({heavy[1]} objects)")
        base = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy",
                    PITCHBURST_ASSETS=str(assets))
        base.pop("LP_NUM_THREADS", None)
        cpus = sorted(os.sched_getaffinity(0))
        configs = {"default": (base, None), "2cpu": (dict(base, LP_NUM_THREADS="2"), set(cpus[:2]))}
        chosen = [c for c in args.configs.split(",") if c in configs]
        results = {(c, s): [] for c in chosen for s in table}
        for r in range(args.rounds):
            for c in chosen:
                env, pin = configs[c]
                for name, cmd in table.items():
                    try:
                        results[(c, name)].append(run_one(cmd, env, args.seconds, args.warm, pin, peer=name == "peer"))
                    except RuntimeError as e:
                        print(f"round {r + 1} {c} {name}: {e}", file=sys.stderr)
            print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)

        def ratio(a, b):
            return a / b if b > 0 else float("nan")

        def med(rows, key):
            values = [row[key] for row in rows if key in row and row[key] == row[key]]
            return statistics.median(values) if values else float("nan")

        print(f"{'config':8} {'program':17} {'cpu/frame':>10} {'raster':>9} {'fps':>6} {'median':>8} {'p99':>8} {'work':>8}"
              f" {'rss':>9} {'first':>8}")
        for c in chosen:
            for name in table:
                rows = results[(c, name)]
                print(f"{c:8} {name:17} {med(rows, 'cpu_ms'):7.2f} ms {med(rows, 'raster_ms'):6.2f} ms {med(rows, 'fps'):6.1f}"
                      f" {med(rows, 'median'):5.2f} ms"
                      f" {med(rows, 'p99'):5.2f} ms {med(rows, 'work'):5.2f} ms {med(rows, 'rss'):5.1f} MiB"
                      f" {med(rows, 'first'):5.0f} ms")
            for own in ("scene3", "heaviest"):
                if "peer" in table and own in table:
                    cpu = ratio(med(results[(c, own)], "cpu_ms"), med(results[(c, "peer")], "cpu_ms"))
                    mem = ratio(med(results[(c, own)], "rss"), med(results[(c, "peer")], "rss"))
                    print(f"{c:8} {own}/peer in a race: cpu per frame x{cpu:.2f}, memory x{mem:.2f}")
            if "floor" in table and "scene3" in table:
                extra = med(results[(c, "scene3")], "rss") - med(results[(c, "floor")], "rss")
                print(f"{c:8} scene3 above the floor: {extra:+.1f} MiB")
            for prefix, sizes, what in (("stress", STRESS, "moving hazard"), ("crowd", CROWD, "spectator")):
                for build_name in ("", "@before"):
                    # The slope between the smallest and the largest scene of a kind: the cost of one more.
                    names = [(n, f"{prefix}{n}{build_name}") for n in sizes.values()]
                    rows = [(n, med(results[(c, k)], "cpu_ms"), med(results[(c, k)], "raster_ms")) for n, k in names if k in table]
                    if len(rows) < 2:
                        continue
                    (n0, c0, r0), (n1, c1, r1) = rows[0], rows[-1]
                    each, raster = (c1 - c0) * 1000 / (n1 - n0), (r1 - r0) * 1000 / (n1 - n0)
                    print(f"{c:8} cost per {what}{build_name}: {each:.2f} us per frame ({n0} to {n1}): {each - raster:.2f} us "
                          f"on the game's threads, {raster:.2f} us in the raster threads")
        if args.json:
            Path(args.json).write_text(json.dumps({f"{c}/{s}": v for (c, s), v in results.items()}, indent=1))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
