#!/usr/bin/env python3
"""FlightGear itself flying the aircraft's panel: `gauge-bench serve --feed`
on 127.0.0.1, and FlightGear's c172p, headless, sending to it through the
bench's protocol file, flown by the add-on feeds/flightgear/record-turn;
passes once the page's state shows FlightGear's airspeed and altitude on the
gauges with the engine running and the needles move from frame to frame.

Optional, and costs nothing when it does not run: skipped (exit 77, with the
reason) when FlightGear is not installed, and unless GAUGE_FLIGHTGEAR=1 asks
for it, since FlightGear takes minutes to start on a busy machine.

Usage: flightgear_feed_test.py GAUGE-BENCH AIRCRAFT-PANEL GAUGES-DIR PROTOCOL-DATA-DIR
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77
FGFS = os.environ.get("FGFS", "/usr/games/fgfs")
STARTUP_SECONDS = 600  # FlightGear's first start builds its navigation cache
# What makes FlightGear fly headless, rendering in software on a busy machine:
# the flight dynamics start without waiting for scenery, nothing of the scene
# is drawn, and the c172p starts its engine in the air (its "auto" state).
HEADLESS_FLIGHT = [
    "--prop:/sim/sceneryloaded-override=true",
    "--prop:/sim/rendering/draw-mask/terrain=false",
    "--prop:/sim/rendering/draw-mask/models=false",
    "--prop:/sim/rendering/draw-mask/aircraft=false",
    "--prop:/sim/rendering/draw-mask/clouds=false",
    "--prop:/sim/rendering/shaders/quality-level=0",
    "--prop:/sim/rendering/rembrandt/enabled=false",
    "--prop:/sim/frame-rate-throttle-hz=30",
    "--disable-freeze",
    "--prop:/sim/startup/splash-alpha=0",
    "--state=auto",
]


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def get(port, path):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=30) as reply:
        return json.load(reply)


def needle(state, panel, module):
    for place in panel["places"]:
        if place["module"] == module:
            for element in state["places"][place["id"]]["elements"]:
                if element["kind"] == "needle":
                    return element["value"]
    raise AssertionError(f"no needle shows {module}")


def end_group(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGINT)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main():
    bench, panel_file, gauges, protocol_data = sys.argv[1:5]
    if not os.access(FGFS, os.X_OK):
        skip(f"FlightGear is not installed ({FGFS}): scripts/install-deps flightgear")
    if os.environ.get("GAUGE_FLIGHTGEAR") != "1":
        skip("FlightGear takes minutes to start: GAUGE_FLIGHTGEAR=1 runs this test")
    for tool in ("xvfb-run", "dbus-run-session"):
        if not shutil.which(tool):
            skip(f"no {tool}: scripts/install-deps flightgear")

    scratch = tempfile.mkdtemp(prefix="flightgear-feed-")
    serve = subprocess.Popen([bench, "serve", panel_file, "--gauges", gauges, "--port", "0", "--rate", "20",
                              "--feed", "udp:0"], stdout=subprocess.PIPE, text=True, start_new_session=True)
    flightgear = None
    try:
        address = re.search(r"http://127\.0\.0\.1:(\d+)/", serve.stdout.readline())
        assert address, "serve printed no address"
        port = int(address.group(1))
        feed_port = int(get(port, "/api/feed")["address"].rsplit(":", 1)[1])
        panel = get(port, "/api/panel")
        with open(os.path.join(scratch, "fgfs.log"), "w") as log:
            flightgear = subprocess.Popen(
                ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 320x240x24", FGFS, "--aircraft=c172p",
                 "--airport=KSFO", "--in-air", "--altitude=3000", "--vc=100", "--heading=90", "--timeofday=noon",
                 "--disable-sound", "--disable-ai-traffic", "--disable-ai-models", "--disable-terrasync",
                 "--disable-splash-screen", "--disable-real-weather-fetch", "--disable-clouds", "--fog-fastest",
                 "--geometry=320x240", *HEADLESS_FLIGHT, f"--addon={os.path.join(protocol_data, 'record-turn')}",
                 f"--data={protocol_data}", f"--generic=socket,out,10,127.0.0.1,{feed_port},udp,gauge-bench"],
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                env=dict(os.environ, FG_HOME=os.path.join(scratch, "fghome")))
        deadline = time.monotonic() + STARTUP_SECONDS
        airspeeds = set()
        while time.monotonic() < deadline and flightgear.poll() is None:
            state = get(port, "/api/state")
            feed, tokens = state["feed"], state["tokens"]
            if (feed["receiving"] and 40 < tokens.get("0x3D", 0) < 160 and 1000 < tokens.get("0x4A", 0) < 5000
                    and tokens.get("0x186", 0) > 1500):
                assert needle(state, panel, "Tarvon_Airspeed") == tokens["0x3D"]
                assert needle(state, panel, "Tarvik_Altimeter") == tokens["0x4A"]
                airspeeds.add(needle(state, panel, "Tarvon_Airspeed"))
                if len(airspeeds) >= 3:
                    assert feed["refused"] == 0, feed["last_refusal"]
                    print(f"FlightGear flies the panel: airspeed needle at {sorted(airspeeds)}, "
                          f"{feed['records_per_second']} records/s")
                    return 0
            time.sleep(0.5)
        with open(os.path.join(scratch, "fgfs.log")) as log:
            print("".join(log.readlines()[-20:]))
        print(f"FAILED: no moving gauges from FlightGear within {STARTUP_SECONDS} s "
              f"(fgfs {'ended with ' + str(flightgear.returncode) if flightgear.poll() is not None else 'still running'})")
        return 1
    finally:
        if flightgear:
            end_group(flightgear)
        end_group(serve)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
