#!/usr/bin/env python3
"""headlessspeed: compares the headless autoplay figures of two builds, stage by stage.

    tools/headlessspeed/headlessspeed.py [--runs N] [--core C] [--stages A-B] BASE [NEW]

Runs `BIN --headless --play-stage S --autoplay --stats` for every stage, each in a fresh data
folder, pinned on one core (taskset), alternating the builds run by run so that both meet the
same load. Prints, per stage, the medians over the runs of the game speed (game time over wall
time), the frame CPU maximum, 99th percentile and median (ms), the frames played (which differ
between the builds only when the game played differently) and, with two builds, the speed
ratio NEW / BASE. A run that does not end in a win is reported with its exit code.
"""
import argparse
import statistics
import subprocess
import sys
import tempfile


def run(binary, stage, core):
    with tempfile.TemporaryDirectory() as data:
        cmd = ["taskset", "-c", str(core), binary, "--headless", "--play-stage", str(stage),
               "--autoplay", "--stats", "--data-dir", data, "--log-level", "none"]
        done = subprocess.run(cmd, capture_output=True, text=True)
    figures = {"code": done.returncode}
    for line in done.stdout.splitlines():
        words = line.split()
        if words[:2] == ["stats", "frames"]:
            figures["frames"] = int(words[2])
        elif words[:2] == ["stats", "speed"]:
            figures["speed"] = float(words[2].rstrip("x"))
        elif words[:2] == ["stats", "cpu-ms"]:
            figures["p50"], figures["p99"], figures["max"] = (float(words[i]) for i in (3, 5, 7))
    return figures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("builds", nargs="+", metavar="BIN")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--core", type=int, default=0)
    ap.add_argument("--stages", default="1-25")
    args = ap.parse_args()
    if len(args.builds) > 2:
        ap.error("one or two builds")
    first, last = (int(x) for x in args.stages.split("-"))
    stages = range(first, last + 1)
    results = {(b, s): [] for b in range(len(args.builds)) for s in stages}
    for _ in range(args.runs):
        for b, binary in enumerate(args.builds):
            for s in stages:
                results[(b, s)].append(run(binary, s, args.core))

    def median(b, s, key):
        values = [r[key] for r in results[(b, s)] if key in r]
        return statistics.median(values) if values else float("nan")

    two = len(args.builds) == 2
    print("stage  frames  speed" + ("  -> new (ratio)" if two else "") +
          "  cpu-max  cpu-p99  cpu-p50" + ("  (base -> new)" if two else ""))
    ratios = []
    for s in stages:
        frames = "/".join(str(sorted({r.get("frames") for r in results[(b, s)]}))
                          for b in range(len(args.builds)))
        line = f"{s:5d}  {frames}  {median(0, s, 'speed'):.0f}x"
        if two:
            ratio = median(1, s, "speed") / median(0, s, "speed")
            ratios.append(ratio)
            line += f" -> {median(1, s, 'speed'):.0f}x ({ratio:.2f})"
        for key in ("max", "p99", "p50"):
            line += f"  {median(0, s, key):.2f}"
            if two:
                line += f" -> {median(1, s, key):.2f}"
        failed = [r["code"] for b in range(len(args.builds)) for r in results[(b, s)]
                  if r["code"] != 0]
        if failed:
            line += f"  exit codes {failed}"
        print(line)
    if ratios:
        print(f"speed ratio new / base: median {statistics.median(ratios):.2f}, "
              f"min {min(ratios):.2f}, max {max(ratios):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
