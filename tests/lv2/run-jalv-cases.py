#!/usr/bin/env python3
"""Plays the built LV2 bundle of Noteweft in jalv (Debian's jalv, the LV2 reference host) on a
JACK server of its own (Debian's jackd2, dummy driver, 48 kHz, 256-frame periods, no real-time
privileges), and checks what it plays.

A JACK client of our own (jack-case-client) is the timebase master where a case wants one (the
tempo, the metre and bar/beat/tick with tick_double), presses a chord into jalv, and records what
Noteweft plays with the frame of each message. jalv turns the transport into time:Position
messages without time:beat (bar, barBeat from JACK's integer tick, tempo, metre), sent when the
transport starts, stops, moves or changes tempo. The checks, as in the Ardour cases:

  - while the transport rolls with BBT, every step from the first after the key press to the
    last before the release sounds on the grid of the tempo map, within 2 samples, with nothing
    missing and nothing extra;
  - on the plug-in's own clock (transport stopped, or rolling without BBT) the first note comes
    at the key press and the others one step apart at the host's tempo (120 when it gives none);
  - every note-on has its note-off by the end: nothing hangs.

The server gets a name unique to this run, so that runs in parallel never meet; the server and
jalv end with this script, however it ends.
"""

import argparse
import ctypes
import math
import os
import secrets
import shutil
import signal
import subprocess
import sys
import time

RATE = 48000
TOLERANCE = 2  # samples
PLUGIN_URI = "urn:quillmark:noteweft"
JALV_CLIENT = "noteweft"

# Noteweft's default speed: an eighth note, half a quarter. The frames count from the transport's
# start at the song's start (rolling cases) or from the start of the case (stopped ones).
STEP = 0.5
CASES = [
    dict(name="120 BPM on the grid", tempos="0:120", press=30000, release=150000),
    dict(name="90 BPM on the grid", tempos="0:90", press=30000, release=170000),
    # The tempo changes at the bar line at frame 96000, a period boundary: jalv's message there
    # carries a whole tick.
    dict(name="tempo 120 -> 90 at a bar line", tempos="0:120;4:90", press=30000, release=200000),
    dict(name="stopped, own clock at 90 BPM", tempos="0:90", roll=False, press=30000, release=130000),
    dict(name="rolling without BBT, own clock from the key press", tempos="0:120", bbt=False, press=30000,
         release=130000),
]
# How long the case runs on after the release, so that the last note-off arrives.
AFTER_RELEASE = 24000


class TempoMap:
    """Constant tempos from their quarter-note positions on, in quarter notes per minute."""

    def __init__(self, text):
        self.points = []
        frame = 0.0
        for point in text.split(";"):
            quarter, qpm = (float(x) for x in point.split(":"))
            if self.points:
                previous_quarter, previous_frame, previous_qpm = self.points[-1]
                frame = previous_frame + (quarter - previous_quarter) * 60.0 * RATE / previous_qpm
            self.points.append((quarter, frame, qpm))

    def frame_at(self, quarter):
        start, frame, qpm = [p for p in self.points if p[0] <= quarter + 1e-9][-1]
        return frame + (quarter - start) * 60.0 * RATE / qpm

    def quarter_at(self, frame):
        start, start_frame, qpm = [p for p in self.points if p[1] <= frame + 1e-6][-1]
        return start + (frame - start_frame) * qpm / (60.0 * RATE)


def read_log(path):
    events = {"press": [], "release": [], "on": [], "off": []}
    if not os.path.exists(path):
        return events
    with open(path) as log:
        for line in log:
            fields = line.split()
            if len(fields) == 6 and fields[0] in events:
                frame_time, transport_frame, rolling, pitch = (int(x) for x in fields[1:5])
                events[fields[0]].append(dict(time=frame_time, frame=transport_frame, rolling=rolling == 1,
                                              pitch=pitch))
    return events


def expected_onsets(case, tempo_map):
    """The note-on frames the case should give: transport frames on the grid, or frame times on
    the plug-in's own clock."""
    if case.get("roll", True) and case.get("bbt", True):
        index = math.ceil(tempo_map.quarter_at(case["press"]) / STEP - 1e-9)
        onsets = []
        while tempo_map.frame_at(index * STEP) < case["release"]:
            onsets.append(tempo_map.frame_at(index * STEP))
            index += 1
        return onsets
    qpm = tempo_map.points[0][2] if case.get("bbt", True) else 120.0
    step_frames = STEP * 60.0 * RATE / qpm
    count = int((case["release"] - case["press"] - 1) // step_frames) + 1
    return [case["press"] + k * step_frames for k in range(count)]


def check_case(case, events):
    """Returns (notes played, notes expected, the largest distance from a step, faults)."""
    faults = []
    if not events["press"] or not events["release"]:
        return 0, 0, 0, ["the chord was never pressed and released"]
    on_grid = case.get("roll", True) and case.get("bbt", True)
    press = events["press"][0]
    expected = expected_onsets(case, TempoMap(case["tempos"]))
    if on_grid:
        played = [note["frame"] for note in events["on"]]
        if any(not note["rolling"] for note in events["on"]):
            faults.append("notes came while the transport was stopped")
    else:
        # Counted from the press, which the case placed at its frame.
        played = [note["time"] - press["time"] + case["press"] for note in events["on"]]

    onsets = sorted(set(played))
    largest = 0
    for position in onsets:
        nearest = min(expected, key=lambda e: abs(e - position)) if expected else None
        if nearest is None or abs(position - nearest) > TOLERANCE:
            faults.append("a note at frame %d is off the grid (nearest step %.1f)" % (position, nearest or -1))
        elif nearest is not None:
            largest = max(largest, abs(position - nearest))
    for step in expected:
        if not any(abs(step - position) <= TOLERANCE for position in onsets):
            faults.append("no note at the step at frame %.1f" % step)

    # Nothing hangs: every note-on finds its note-off.
    sounding = {}
    for kind, note in sorted([("on", n) for n in events["on"]] + [("off", n) for n in events["off"]],
                             key=lambda item: (item[1]["time"], item[0] == "on")):
        if kind == "off":
            sounding[note["pitch"]] = max(0, sounding.get(note["pitch"], 0) - 1)
        else:
            sounding[note["pitch"]] = sounding.get(note["pitch"], 0) + 1
    hanging = sorted(pitch for pitch, count in sounding.items() if count > 0)
    if hanging:
        faults.append("notes still sounding at the end: %s" % hanging)
    return len(onsets), len(expected), largest, faults


LIBC = ctypes.CDLL(None, use_errno=True)


def die_with_this_script():
    """Run in a child before it starts: it is killed when this script ends, however it ends. (A
    JACK server and its clients can wait for each other for good once one of them is gone, so a
    polite SIGTERM is not enough.)"""
    PR_SET_PDEATHSIG = 1
    LIBC.prctl(PR_SET_PDEATHSIG, int(signal.SIGKILL), 0, 0, 0)


def start(command, environment, log, **options):
    return subprocess.Popen(command, env=environment, stdout=log, stderr=subprocess.STDOUT,
                            preexec_fn=die_with_this_script, start_new_session=True, **options)


def stop(process):
    """Ends a process this script started, and everything it started, by its id."""
    if process is None or process.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            continue


SERVER_PREFIX = "noteweft-"


def remove_leftovers(belongs):
    """Removes the shared-memory files that a JACK server killed before it could clean up left
    behind, for the servers whose names `belongs` accepts."""
    for name in os.listdir("/dev/shm"):
        if SERVER_PREFIX in name and belongs(name):
            try:
                os.remove(os.path.join("/dev/shm", name))
            except OSError:
                pass


def run_has_ended(name):
    """Whether the run that named the server in this file name (noteweft-PID-...) has ended."""
    pid = name.partition(SERVER_PREFIX)[2].partition("-")[0]
    return pid.isdigit() and not os.path.exists("/proc/" + pid)


def wait_for_server(environment, jackd, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if jackd.poll() is not None:
            return False
        check = subprocess.run(["jack_lsp"], env=environment, capture_output=True, text=True)
        if check.returncode == 0:
            return True
        time.sleep(0.2)
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lv2", required=True)
    parser.add_argument("--client", required=True, help="the built jack-case-client")
    parser.add_argument("--work", required=True)
    parser.add_argument("--only", action="append", help="run only the cases whose name contains this text")
    arguments = parser.parse_args()

    missing = [program for program in ("jackd", "jalv", "jack_lsp") if shutil.which(program) is None]
    if missing:
        print("%s not installed: scripts/test installs Debian's jalv and jackd2" % ", ".join(missing))
        print("0 passed, 1 failed")
        return 1

    work = os.path.abspath(arguments.work)
    shutil.rmtree(work, ignore_errors=True)
    plugins = os.path.join(work, "lv2")
    home = os.path.join(work, "home")
    os.makedirs(plugins)
    os.makedirs(home)
    # jalv sees this plug-in and no other.
    bundle = os.path.abspath(arguments.lv2.rstrip("/"))
    os.symlink(bundle, os.path.join(plugins, os.path.basename(bundle)))

    server = "%s%d-%s" % (SERVER_PREFIX, os.getpid(), secrets.token_hex(4))
    remove_leftovers(run_has_ended)
    environment = dict(os.environ)
    environment.update(JACK_DEFAULT_SERVER=server, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1",
                       LV2_PATH=plugins, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    environment.pop("DISPLAY", None)
    environment.pop("WAYLAND_DISPLAY", None)

    passed = failed = 0
    rows = []
    jackd = None
    with open(os.path.join(work, "jackd.out"), "w") as jackd_log:
        try:
            # -r: no real-time scheduling. -S: the server waits for every client in each cycle, so
            # that a busy machine makes cycles late, never skips a client's (the frames stay
            # exact); a long client timeout for the same reason.
            jackd = start(["jackd", "-n", server, "-r", "-S", "-t", "10000", "-d", "dummy", "-r", str(RATE), "-p", "256"],
                          environment, jackd_log)
            if not wait_for_server(environment, jackd):
                print("the JACK server did not start; its output is in %s/jackd.out" % work)
                print("0 passed, 1 failed")
                return 1
            for number, case in enumerate(CASES):
                if arguments.only and not any(text in case["name"] for text in arguments.only):
                    continue
                played, expected, largest, faults = run_case(number, case, arguments.client, environment, work)
                ok = not faults
                passed, failed = passed + ok, failed + (not ok)
                rows.append((case["name"], "%d of %d" % (played, expected), "%g" % largest, "pass" if ok else "FAIL"))
                for fault in faults:
                    print("  %s: %s" % (case["name"], fault))
        finally:
            stop(jackd)
            remove_leftovers(lambda name: server in name)

    width = max(len(row[0]) for row in rows) if rows else 10
    print("%-*s  %-10s  %-17s  %s" % (width, "jalv case", "notes", "samples off step", "result"))
    for row in rows:
        print("%-*s  %-10s  %-17s  %s" % ((width,) + row))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


def run_case(number, case, client, environment, work):
    log = os.path.join(work, "case%d.log" % number)
    jalv = None
    with open(os.path.join(work, "case%d.jalv.out" % number), "w") as jalv_log:
        try:
            # jalv reads commands from its standard input and quits when it closes.
            jalv = start(["jalv", "-n", JALV_CLIENT, "-x", PLUGIN_URI], environment, jalv_log,
                         stdin=subprocess.PIPE)
            command = [client, "--target", JALV_CLIENT, "--log", log, "--tempos", case["tempos"], "--metre", "4/4",
                       "--bbt", "1" if case.get("bbt", True) else "0", "--roll", "1" if case.get("roll", True) else "0",
                       "--press", str(case["press"]), "--release", str(case["release"]),
                       "--end", str(case["release"] + AFTER_RELEASE)]
            try:
                run = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=60,
                                     preexec_fn=die_with_this_script)
                output, finished = run.stdout + run.stderr, run.returncode == 0
            except subprocess.TimeoutExpired as timeout:
                output, finished = str(timeout.stdout or "") + str(timeout.stderr or ""), False
        finally:
            if jalv is not None and jalv.stdin is not None:
                jalv.stdin.close()
                try:
                    jalv.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            stop(jalv)
    if not finished:
        return 0, 0, 0, ["the JACK client did not run to its end:\n    " + "\n    ".join(output.strip().splitlines()[-8:])]
    return check_case(case, read_log(log))


if __name__ == "__main__":
    sys.exit(main())
