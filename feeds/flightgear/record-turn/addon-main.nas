# Flies the c172p for the bench's FlightGear recording. Once the flight
# dynamics run, a simple pilot works ten times a second: from 8 s on it keeps
# the cruise configuration (flaps up, full-rich mixture, throttle 0.9, the
# c172p's own start-up sets an approach), the elevator holds 3000 ft through
# the pitch, and the ailerons hold a bank of 0, then 20 degrees right (a turn)
# from 40 s to 70 s after the flight dynamics started, then 0 again.

var t0 = 0;
var last_pitch = 0;
var last_roll = 0;
var last_t = 0;

var clamp = func(v, lo, hi) { v < lo ? lo : (v > hi ? hi : v) };

var cruise = func {
    setprop("/controls/flight/flaps", 0);
    setprop("/controls/engines/current-engine/mixture", 1);
    setprop("/controls/engines/engine[0]/mixture", 1);
    setprop("/controls/engines/current-engine/throttle", 0.9);
    setprop("/controls/engines/engine[0]/throttle", 0.9);
    setprop("/controls/switches/magnetos", 3);
    setprop("/controls/switches/starter", 0);
};

var bank_target = func(t) {
    if (t >= 40 and t < 70) return 20;
    return 0;
};

var pilot = func {
    var t = getprop("/sim/time/elapsed-sec") - t0;
    if (t >= 8) {
        if (t < 20) cruise();
        var alt = getprop("/position/altitude-ft");
        var vs = getprop("/velocities/vertical-speed-fps");
        var pitch_target = clamp(1.5 + 0.01 * (3000 - alt) - 0.1 * vs, -4, 6);
        var pitch = getprop("/orientation/pitch-deg");
        var roll = getprop("/orientation/roll-deg");
        var dt = t - last_t > 0.01 ? t - last_t : 0.1;
        var q = (pitch - last_pitch) / dt;
        var p = (roll - last_roll) / dt;
        # Elevator: positive is nose down. Aileron: positive rolls right.
        setprop("/controls/flight/elevator", clamp(0.04 * (pitch - pitch_target) + 0.02 * q, -0.4, 0.4));
        setprop("/controls/flight/aileron", clamp(0.03 * (bank_target(t) - roll) - 0.015 * p, -0.3, 0.3));
        last_pitch = pitch;
        last_roll = roll;
    }
    last_t = t;
};
var timer = maketimer(0.1, pilot);

var main = func(addon) {
    var go = func {
        t0 = getprop("/sim/time/elapsed-sec");
        last_pitch = getprop("/orientation/pitch-deg");
        last_roll = getprop("/orientation/roll-deg");
        print("gauge-bench record-turn: flight dynamics running, pilot starts in 8 s");
        timer.start();
    };
    if (getprop("/sim/fdm-initialized")) go();
    else {
        var l = nil;
        l = setlistener("/sim/signals/fdm-initialized", func(n) {
            if (n.getBoolValue()) { removelistener(l); go(); }
        });
    }
};
