#!/usr/bin/env python3
"""Writes the example pattern files: one byte a step, bit 0 for channel 1."""
from pathlib import Path

HERE = Path(__file__).resolve().parent

RUNNING = [1 << c for c in range(8)]
EXAMPLES = {
    # One lamp runs from channel 1 to channel 8 and starts again.
    "running-light.r": RUNNING,
    # One lamp sweeps to the end and back, never lighting an end twice in a row.
    "scanner.r": RUNNING + RUNNING[-2:0:-1],
    # The lamps fill up one by one, then go out one by one from the first.
    "fill-and-empty.r": [(1 << n) - 1 for n in range(1, 9)] + [0xFF & ~((1 << n) - 1) for n in range(1, 9)],
    # Odd and even channels take turns.
    "alternate.r": [0x55, 0xAA],
    # Two lamps meet in the middle and part again.
    "meet-in-the-middle.r": [(1 << c) | (0x80 >> c) for c in range(4)] + [(1 << c) | (0x80 >> c) for c in range(2, 0, -1)],
    # Counts from 0 to 255 in binary, channel 1 the lowest bit: every byte a step.
    "binary-counter.r": list(range(256)),
    # Two beats and a pause, all lamps at once.
    "heartbeat.r": [0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00],
}

for name, steps in EXAMPLES.items():
    (HERE / name).write_bytes(bytes(steps))
