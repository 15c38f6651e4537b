# SPDX-License-Identifier: Zlib
"""Checks that each MP3 loops cleanly: decodes it with lame, compares it with the WAV it was
encoded from, and measures the join from its last sample back to its first.

    /usr/bin/python3 assets/check_loops.py WAVDIR data/a.mp3 data/b.mp3 ...

For every file it prints the decoded length against the source length (equal when the decoder
honours the encoder's delay and padding), and the size of the step across the join compared
with the steps between neighbouring samples inside the loop: a gap or a click shows as a join
step far above the usual ones. Exits 1 if a file fails either check.
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np


def read_wav(path):
    with wave.open(path, "rb") as f:
        data = np.frombuffer(f.readframes(f.getnframes()), "<i2").astype(float)
        return data.reshape(-1, f.getnchannels()) / 32768.0


def join_ratio(x):
    """Second difference at the join (across last -> first) over its 99.9th percentile inside."""
    ring = np.concatenate([x[-3:], x[:3]])
    at_join = np.abs(np.diff(ring, 2, axis=0)).max()
    inside = np.percentile(np.abs(np.diff(x, 2, axis=0)), 99.9)
    return at_join / inside


def main():
    wavdir, files = sys.argv[1], sys.argv[2:]
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for mp3 in files:
            name = os.path.splitext(os.path.basename(mp3))[0]
            source = read_wav(os.path.join(wavdir, name + ".wav"))
            decoded_path = os.path.join(tmp, name + ".wav")
            subprocess.run(["lame", "--quiet", "--decode", mp3, decoded_path], check=True)
            decoded = read_wav(decoded_path)
            ratio = join_ratio(decoded)
            # Error of the round trip, as a level below the loop's own level.
            n = min(len(source), len(decoded))
            error = np.sqrt(np.mean((decoded[:n] - source[:n]) ** 2) / np.mean(source[:n] ** 2))
            ok = len(decoded) == len(source) and ratio < 1.0
            failed |= not ok
            print(f"{mp3}: {len(decoded)} samples decoded, {len(source)} synthesised "
                  f"({len(source) / 44100:.2f} s); join step {ratio:.2f} of the loop's 99.9th "
                  f"percentile step; round-trip error {20 * np.log10(error):.1f} dB"
                  f"{'' if ok else '  <-- FAIL'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
