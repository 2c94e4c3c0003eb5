#!/usr/bin/env python3
"""Plays both built formats of Noteweft in Ardour (Debian's ardour, its headless session runner
luasession, Dummy backend, 48 kHz, 1024-sample buffers) and checks what they play.

Each case is one session (ardour-session.lua) with an LV2 and a VST3 track that play side by
side: a chord plug-in presses the keys, Noteweft plays them, a logger writes every note with its
sample on the session's clock and every time:Position that Ardour sends. The checks:

  - the first note comes on the step where it should (at the key press when the transport is
    stopped), and from there every step sounds up to the end: the note-ons lie one step apart,
    on Ardour's grid (each within Ardour's position resolution, 1/1920 of a quarter note, plus
    one sample), with nothing missing and nothing extra;
  - after a loop's wrap without Latch nothing sounds (the arpeggiator forgets held keys when the
    position moves back, outside Cubase);
  - every note-on has its note-off by the end: nothing hangs;
  - LV2 and VST3 give the same note-on times, and the same pitches where the order does not
    depend on the per-instance random key (a one-note chord).
"""

import argparse
import math
import os
import shutil
import subprocess
import sys

RATE = 48000
TICKS_PER_QUARTER = 1920  # Ardour's position resolution
FORMATS = ("LV2", "VST3")


class TempoMap:
    """Ardour's tempo map: constant tempos from their quarter-note positions on."""

    def __init__(self, points):
        # points: (quarter, notes per minute, note value); the tempo in quarter notes per minute
        self.points = []
        frame = 0.0
        for index, (quarter, npm, note_value) in enumerate(points):
            qpm = npm * 4.0 / note_value
            if index > 0:
                previous_quarter, _, previous_qpm = self.points[-1]
                frame += (quarter - previous_quarter) * 60.0 * RATE / previous_qpm
            self.points.append((quarter, frame, qpm))

    def segment_at_quarter(self, quarter):
        return [p for p in self.points if p[0] <= quarter + 1e-9][-1] if quarter >= 0 else self.points[0]

    def segment_at_frame(self, frame):
        return [p for p in self.points if p[1] <= frame + 1e-6][-1] if frame >= 0 else self.points[0]

    def frame_at(self, quarter):
        start, frame, qpm = self.segment_at_quarter(quarter)
        return frame + (quarter - start) * 60.0 * RATE / qpm

    def quarter_at(self, frame):
        start, start_frame, qpm = self.segment_at_frame(frame)
        return start + (frame - start_frame) * qpm / (60.0 * RATE)

    def samples_per_tick(self, frame):
        return 60.0 * RATE / self.segment_at_frame(frame)[2] / TICKS_PER_QUARTER


def parse_tempos(text):
    return [tuple(float(x) for x in point.split(":")) for point in text.split(";")]


# The cases. Frames at 120 quarter notes per minute: a quarter note is 24000, a 1/16 6000.
CASES = [
    dict(name="120 BPM, held chord", tempos="0:120:4", speed=4, step=0.25, press=0,
         script="roll;wait:2.5;stop;wait:0.3"),
    dict(name="90 BPM, held chord", tempos="0:90:4", speed=4, step=0.25, press=0, notes=1,
         script="roll;wait:2.5;stop;wait:0.3"),
    # The LV2's "speed" set to the value of its scale point "1/16", as read from the bundle with
    # lilv: what a host's list of the choices sends (Ardour 7.3 offers the LV2's choices as a
    # plain range, and its Lua reaches no property's scale points).
    dict(name="speed set through its scale point 1/16", tempos="0:120:4", speed=4, speed_point="1/16", step=0.25,
         press=0, notes=1, script="roll;wait:2;stop;wait:0.3"),
    dict(name="locate into a bar, then roll", tempos="0:120:4", speed=4, step=0.25, press=127200,
         script="locate:127200;wait:0.3;roll;wait:2;stop;wait:0.3"),
    dict(name="tempo 120 -> 90 at a bar line", tempos="0:120:4;8:90:4", speed=4, step=0.25,
         press=144000, notes=1, script="locate:144000;wait:0.3;roll;wait:3;stop;wait:0.3"),
    dict(name="6/8, quarter-note pulse", tempos="0:120:4", metre="6/8", speed=8, step=0.5, press=0,
         script="roll;wait:3;stop;wait:0.3"),
    dict(name="6/8, eighth-note pulse", tempos="0:240:8", metre="6/8", speed=8, step=0.5, press=0,
         notes=1, script="roll;wait:3;stop;wait:0.3"),
    dict(name="stopped, 90 BPM session", tempos="0:90:4", speed=4, step=0.25, press=-1, notes=1,
         script="wait:2"),
    dict(name="two-bar loop, Latch on", tempos="0:120:4", speed=4, step=0.25, press=0, latch=1,
         loop=(0, 192000), script="loop;wait:5.5;stop;wait:0.6"),
    dict(name="two-bar loop, Latch off", tempos="0:120:4", speed=4, step=0.25, press=0,
         loop=(0, 192000), silent_after_wrap=True, script="loop;wait:5.5;stop;wait:0.3"),
]


class Track:
    """What the logger of one track wrote."""

    def __init__(self):
        self.positions = []  # (sample, {key: value})
        self.ons = []  # (sample, frame, pitch, rolling)
        self.offs = []  # (sample, pitch)
        self.press = None
        self.release = None


def read_log(path):
    tracks = [Track() for _ in FORMATS]
    if not os.path.exists(path):
        return tracks
    with open(path) as log:
        for line in log:
            fields = line.split()
            if len(fields) < 3 or not fields[0].isdigit() or int(fields[0]) >= len(tracks):
                continue
            track = tracks[int(fields[0])]
            kind, sample = fields[1], int(fields[2])
            if kind == "pos":
                values = {}
                for field in fields[4:]:
                    key, _, value = field.partition("=")
                    try:
                        values[key] = float(value)
                    except ValueError:
                        values[key] = value
                track.positions.append((sample, values))
            elif kind == "on":
                track.ons.append((sample, float(fields[3]), int(fields[4]), fields[6] == "1"))
            elif kind == "off":
                track.offs.append((sample, int(fields[4])))
            elif kind == "press":
                track.press = sample
            elif kind == "release":
                track.release = sample
    return tracks


def transport_events(track):
    """The samples where the transport stopped after rolling, and where a loop wrapped."""
    stops, wraps = [], []
    rolling, last_frame = False, None
    for sample, values in track.positions:
        speed, frame = values.get("speed", 0.0), values.get("frame")
        if rolling and speed == 0.0:
            stops.append(sample)
        if rolling and speed != 0.0 and frame is not None and last_frame is not None and frame < last_frame:
            wraps.append(sample)
        rolling = speed != 0.0
        if frame is not None:
            last_frame = frame
    return stops, wraps


def check_track(case, tempo_map, track):
    """Returns (number of notes played, number expected, list of faults)."""
    faults = []
    ons = track.ons
    if track.press is None:
        return 0, 0, ["the chord was never pressed"]
    stops, wraps = transport_events(track)
    stopped_case = case["press"] < 0
    step = case["step"]
    stopped_qpm = tempo_map.points[0][2]

    def tolerance(frame):
        return tempo_map.samples_per_tick(frame) + 1.0

    # Where each note belongs: its step on the grid while rolling, or on the free-running clock.
    def step_samples(note):
        sample, frame, _, rolling = note
        if rolling:
            index = round(tempo_map.quarter_at(frame) / step)
            return tempo_map.frame_at((index + 1) * step) - tempo_map.frame_at(index * step)
        return step * 60.0 * RATE / stopped_qpm

    # Expected end of the notes: the stop without Latch, the keys' release with it (or stopped).
    if case.get("silent_after_wrap"):
        end = wraps[0] if wraps else None
    elif case.get("latch"):
        end = ons[-1][0] + step_samples(ons[-1]) / 2 if ons else track.release  # see below
    elif stopped_case:
        end = track.release
    else:
        end = stops[0] if stops else None
    if end is None:
        return len(ons), 0, ["the log shows no " + ("loop wrap" if case.get("silent_after_wrap") else "stop")]

    # The first note.
    if stopped_case:
        first_expected = track.press
    else:
        first_quarter = math.ceil(tempo_map.quarter_at(case["press"]) / step - 1e-9) * step
        first_expected = track.press + (tempo_map.frame_at(first_quarter) - case["press"])
    expected_count = 0
    position, duration = first_expected, None
    while position < end:
        expected_count += 1
        if stopped_case:
            duration = step * 60.0 * RATE / stopped_qpm
        else:
            frame = case["press"] + (position - track.press)
            loop = case.get("loop")
            if loop and frame >= loop[1]:
                frame -= loop[1] - loop[0]
            index = round(tempo_map.quarter_at(frame) / step)
            duration = tempo_map.frame_at((index + 1) * step) - tempo_map.frame_at(index * step)
        position += duration
    if not ons:
        return 0, expected_count, ["no note at all"]

    if abs(ons[0][0] - first_expected) > tolerance(ons[0][1]):
        faults.append("first note at sample %d, expected %d" % (ons[0][0], first_expected))

    for note in ons:
        sample, frame, pitch, rolling = note
        if rolling:
            quarter = tempo_map.quarter_at(frame)
            grid = tempo_map.frame_at(round(quarter / step) * step)
            if abs(frame - grid) > tolerance(frame):
                faults.append("note at frame %.1f is %.1f samples off the grid" % (frame, frame - grid))
        if sample > end + 2:
            faults.append("note at sample %d after the end at %d" % (sample, end))

    for previous, following in zip(ons, ons[1:]):
        expected = previous[0] + step_samples(previous)
        if abs(following[0] - expected) > tolerance(previous[1]):
            faults.append("note at sample %d follows the one at %d; the next step is at %.1f"
                          % (following[0], previous[0], expected))

    # The last step before the end sounds. A latched chord ends somewhere after the stop (Ardour
    # releases the keys it holds there, and Latch goes off later): it must play on through the
    # stop, at least two steps.
    last_step_start = position - duration
    if case.get("latch"):
        after_stop = [note for note in ons if stops and note[0] > stops[0]]
        if len(after_stop) < 2:
            faults.append("the latched chord did not play on after the stop")
    elif abs(ons[-1][0] - last_step_start) > tolerance(ons[-1][1]):
        faults.append("the last note is at sample %d, the last step before the end at %.1f"
                      % (ons[-1][0], last_step_start))

    # Nothing hangs: every note-on finds its note-off.
    sounding = {}
    events = [(s, 1, p) for s, p in track.offs] + [(s, 2, p) for s, _, p, _ in ons]
    for sample, kind, pitch in sorted(events):
        if kind == 1:
            sounding[pitch] = max(0, sounding.get(pitch, 0) - 1)
        else:
            if sounding.get(pitch, 0) > 0:
                faults.append("note %d at sample %d starts again before its note-off" % (pitch, sample))
            sounding[pitch] = sounding.get(pitch, 0) + 1
    hanging = sorted(p for p, count in sounding.items() if count > 0)
    if hanging:
        faults.append("notes still sounding at the end: %s" % hanging)
    return len(ons), expected_count, faults


def lv2_choice_value(arguments, parameter, label):
    """The value of the LV2 parameter's scale point of that label, as lilv reads it from the bundle
    (tests/lv2/ChoicePoints.cpp), or an empty text when there is none."""
    points = subprocess.run([arguments.choice_points, arguments.lv2, "urn:quillmark:noteweft"],
                            capture_output=True, text=True)
    for line in points.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) == 5 and fields[0].endswith(":" + parameter) and fields[3] == label:
            return fields[4]
    return ""


def find_ardour():
    try:
        files = subprocess.run(["dpkg", "-L", "ardour"], capture_output=True, text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None, None, None
    luasession = next((f for f in files if f.endswith("/luasession")), None)
    scanner = next((f for f in files if f.endswith("/ardour-vst3-scanner")), None)
    # Debian's wrapper sets up the library and data paths the runner needs.
    wrapper = next((f for f in files if os.path.basename(f).startswith("ardour") and f.endswith("-lua")), None)
    return luasession, wrapper, scanner


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lv2", required=True)
    parser.add_argument("--vst3", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--session-script", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--choice-points", required=True, help="the built lv2-choice-points (tests/lv2)")
    parser.add_argument("--only", action="append", help="run only the cases whose name contains this text")
    arguments = parser.parse_args()

    luasession, wrapper, scanner = find_ardour()
    if luasession is None or scanner is None:
        print("Ardour is not installed: scripts/test installs Debian's ardour package")
        print("0 passed, 1 failed")
        return 1
    library_dir = os.path.dirname(luasession)

    work = os.path.abspath(arguments.work)
    shutil.rmtree(work, ignore_errors=True)
    plugins = os.path.join(work, "plugins")
    for folder in ("home", "plugins/lv2", "plugins/vst3"):
        os.makedirs(os.path.join(work, folder))
    # Ardour sees these plug-ins and no others.
    for bundle, folder in ((arguments.lv2, "lv2"), (arguments.probe, "lv2"), (arguments.vst3, "vst3")):
        os.symlink(os.path.abspath(bundle), os.path.join(plugins, folder, os.path.basename(bundle.rstrip("/"))))
    home = os.path.join(work, "home")
    environment = dict(os.environ)
    environment.update(
        HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
        XDG_DATA_HOME=os.path.join(home, ".local/share"), LV2_PATH=os.path.join(plugins, "lv2"),
        VST3_PATH=os.path.join(plugins, "vst3"),
        LD_LIBRARY_PATH=library_dir + (":" + os.environ["LD_LIBRARY_PATH"] if os.environ.get("LD_LIBRARY_PATH") else ""))

    # Ardour loads VST3 plug-ins only from its scanner's cache.
    vst3_bundle = os.path.join(plugins, "vst3", os.path.basename(arguments.vst3.rstrip("/")))
    scan = subprocess.run([scanner, "-f", "-q", vst3_bundle], env=environment, capture_output=True, text=True)
    if scan.returncode != 0:
        print("ardour-vst3-scanner failed:\n" + scan.stdout + scan.stderr)
        print("0 passed, 1 failed")
        return 1

    runner = [wrapper] if wrapper else [luasession]
    passed = failed = 0
    rows = []
    for number, case in enumerate(CASES):
        if arguments.only and not any(text in case["name"] for text in arguments.only):
            continue
        log = os.path.join(work, "case%d.log" % number)
        lv2_speed = lv2_choice_value(arguments, "speed", case["speed_point"]) if "speed_point" in case else ""
        if "speed_point" in case and not lv2_speed:
            print("  %s: the LV2 bundle has no scale point %s for speed" % (case["name"], case["speed_point"]))
            failed += 1
            continue
        case_environment = dict(environment)
        case_environment.update(
            NOTEWEFT_ARDOUR_LOG=log, NW_SESSION_DIR=os.path.join(work, "session%d" % number),
            NW_TEMPOS=case["tempos"], NW_METRE=case.get("metre", "4/4"), NW_SPEED=str(case["speed"]),
            NW_LV2_SPEED=lv2_speed,
            NW_LATCH=str(case.get("latch", 0)), NW_NOTES=str(case.get("notes", 3)),
            NW_PRESS_AT=str(case["press"]), NW_SCRIPT=case["script"],
            NW_LOOP="%d:%d" % case["loop"] if "loop" in case else "")
        try:
            run = subprocess.run(runner + [arguments.session_script], env=case_environment, capture_output=True,
                                 text=True, timeout=180)
            output, finished = run.stdout + run.stderr, run.returncode == 0
        except subprocess.TimeoutExpired as timeout:
            output, finished = str(timeout.stdout or "") + str(timeout.stderr or ""), False
        with open(os.path.join(work, "case%d.out" % number), "w") as out:
            out.write(output)

        faults = []
        if not finished or "ardour-session: done" not in output:
            faults.append("the session did not run to its end:\n    " + "\n    ".join(output.strip().splitlines()[-8:]))
        tempo_map = TempoMap(parse_tempos(case["tempos"]))
        tracks = read_log(log)
        counts = []
        for name, track in zip(FORMATS, tracks):
            played, expected, track_faults = check_track(case, tempo_map, track)
            counts.append("%d of %d" % (played, expected))
            faults += ["%s: %s" % (name, fault) for fault in track_faults]

        # Both formats alike. Each logger counts samples from its own start, so the times are
        # compared from the key press, which both tracks see in the same cycle.
        lv2, vst3 = tracks
        differences = [abs((a[0] - (lv2.press or 0)) - (b[0] - (vst3.press or 0))) for a, b in zip(lv2.ons, vst3.ons)]
        if len(lv2.ons) != len(vst3.ons):
            faults.append("LV2 played %d notes, VST3 %d" % (len(lv2.ons), len(vst3.ons)))
        largest = max(differences) if differences else 0
        allowed = max((tempo_map.samples_per_tick(n[1]) + 1.0 for n in lv2.ons), default=1.0)
        if largest > allowed:
            faults.append("LV2 and VST3 note-ons differ by up to %d samples" % largest)
        if case.get("notes", 3) == 1 and [n[2] for n in lv2.ons] != [n[2] for n in vst3.ons]:
            faults.append("LV2 and VST3 played different pitches")
        same = "same" if largest == 0 and len(lv2.ons) == len(vst3.ons) else "within %d" % largest

        ok = not faults
        passed, failed = passed + ok, failed + (not ok)
        rows.append((case["name"], counts[0], counts[1], same, "pass" if ok else "FAIL"))
        for fault in faults:
            print("  %s: %s" % (case["name"], fault))

    width = max(len(row[0]) for row in rows) if rows else 10
    print("%-*s  %-10s  %-10s  %-12s  %s" % (width, "Ardour case", "LV2", "VST3", "note-ons", "result"))
    for row in rows:
        print("%-*s  %-10s  %-10s  %-12s  %s" % ((width,) + row))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
