# SPDX-License-Identifier: Zlib
"""Synthesises the game's three looping sounds as 44.1 kHz stereo WAV files.

    /usr/bin/python3 assets/sounds.py OUTDIR   -> OUTDIR/stage2_bgm.wav, wind_se.wav, dageki6.wav

Every sound is rendered into a ring: a note or hit whose tail runs past the end of the loop
wraps round to its start, echoes are circular shifts and the wind is built in the frequency
domain, so the last sample leads into the first exactly as any two neighbours do. With the
encoder's gapless tag the MP3 then loops without a gap or a click.
"""
import sys
import wave

import numpy as np

RATE = 44100
rng = np.random.default_rng(2024)   # fixed seed: the same files on every run


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(length, attack, decay, sustain, release, hold):
    """ADSR in samples: attack, decay to the sustain level, hold it, then release to 0."""
    a = np.linspace(0, 1, max(attack, 1), endpoint=False)
    d = np.linspace(1, sustain, max(decay, 1), endpoint=False)
    s = np.full(max(hold - attack - decay, 0), sustain)
    r = np.linspace(sustain, 0, max(release, 1))
    shape = np.concatenate([a, d, s, r])[:length]
    return np.pad(shape, (0, length - shape.size))


def add_ring(ring, start, signal, pan=0.0):
    """Adds a mono signal into a stereo ring buffer at `start`, wrapping past the end."""
    n = ring.shape[0]
    left, right = np.cos((pan + 1) * np.pi / 4), np.sin((pan + 1) * np.pi / 4)
    index = (start + np.arange(signal.size)) % n
    np.add.at(ring[:, 0], index, signal * left * np.sqrt(2))
    np.add.at(ring[:, 1], index, signal * right * np.sqrt(2))


def tone(freq, seconds, harmonics, vibrato=0.0):
    """A band-limited tone from a list of (harmonic number, amplitude)."""
    t = np.arange(int(seconds * RATE)) / RATE
    phase = 2 * np.pi * freq * t
    if vibrato:
        phase += vibrato * np.sin(2 * np.pi * 5.5 * t) * np.clip(t * 3 - 0.3, 0, 1)
    out = np.zeros_like(t)
    for k, amp in harmonics:
        if freq * k < RATE / 2 - 2000:
            out += amp * np.sin(k * phase)
    return out


def noise_burst(seconds, low, high):
    """White noise band-passed in the frequency domain to low..high Hz."""
    n = int(seconds * RATE)
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    spectrum[(freqs < low) | (freqs > high)] = 0
    out = np.fft.irfft(spectrum, n)
    return out / (np.abs(out).max() + 1e-9)


# ----------------------------------------------------------------------------- music
BPM = 120
BEAT = 60.0 / BPM
BARS = 16
CHORDS = ["C", "G", "Am", "F", "C", "G", "F", "G", "F", "G", "Em", "Am", "Dm", "G", "C", "G"]
TRIADS = {"C": [60, 64, 67], "G": [55, 59, 62], "Am": [57, 60, 64], "F": [53, 57, 60],
          "Em": [52, 55, 59], "Dm": [50, 53, 57]}
# The tune, one bar per string, eight eighth-note slots: a note, "-" to hold, "." to rest.
MELODY = [
    "E5 - G5 - C6 - - -", "B5 - A5 G5 D5 - - -", "C6 - B5 A5 E5 - A5 -", "F5 - G5 A5 C6 - - -",
    "E6 - D6 C6 G5 - E5 -", "D5 - G5 - B5 - D6 -", "C6 - A5 - F5 - A5 G5", "G5 - - - B5 - D6 -",
    "A5 - C6 - F6 - E6 D6", "D6 - B5 - G5 - A5 B5", "G5 - - E5 G5 - B5 -", "A5 - - - E6 - C6 -",
    "D6 - F6 - E6 D6 C6 A5", "B5 - D6 - G6 - F6 -", "E6 - - - C6 - G5 -", "B5 - D6 - B5 - G5 -",
]
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def parse_note(name):
    return 12 * (int(name[1:]) + 1) + NOTE_NAMES[name[0]]


def melody_notes():
    """(start beat, length in beats, midi note) for the whole tune."""
    notes = []
    for bar, line in enumerate(MELODY):
        slots = line.split()
        for i, slot in enumerate(slots):
            if slot in "-.":
                continue
            length = 1
            while i + length < len(slots) and slots[i + length] == "-":
                length += 1
            notes.append((bar * 4 + i * 0.5, length * 0.5, parse_note(slot)))
    return notes


def kick():
    t = np.arange(int(0.35 * RATE)) / RATE
    freq = 45 + 90 * np.exp(-t * 30)
    body = np.sin(2 * np.pi * np.cumsum(freq) / RATE) * np.exp(-t * 9)
    click = noise_burst(0.35, 1000, 5000) * np.exp(-t * 200) * 0.3
    return body + click


def snare():
    t = np.arange(int(0.25 * RATE)) / RATE
    body = np.sin(2 * np.pi * 190 * t) * np.exp(-t * 25) * 0.5
    rattle = noise_burst(0.25, 1500, 9000) * np.exp(-t * 18) * 0.8
    return body + rattle


def hat(open_hat=False):
    seconds = 0.22 if open_hat else 0.06
    t = np.arange(int(seconds * RATE)) / RATE
    return noise_burst(seconds, 7000, 16000) * np.exp(-t * (14 if open_hat else 70))


def pluck(note, seconds, bright):
    """Soft plucked chord tone: a few harmonics that fade quickly."""
    out = tone(midi_hz(note), seconds, [(1, 1.0), (2, 0.5 * bright), (3, 0.25 * bright), (4, 0.12 * bright)])
    t = np.arange(out.size) / RATE
    return out * np.exp(-t * 7) * np.minimum(1, t * 400)


def music():
    total = int(round(BARS * 4 * BEAT * RATE))
    ring = np.zeros((total, 2))
    beat = lambda b: int(round(b * BEAT * RATE))

    # Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths, a fill into every fourth bar.
    k, s, h, ho = kick(), snare(), hat(), hat(True)
    for bar in range(BARS):
        b0 = bar * 4
        add_ring(ring, beat(b0), k * 0.6)
        add_ring(ring, beat(b0 + 2), k * 0.6)
        if bar % 4 == 3:
            add_ring(ring, beat(b0 + 2.5), k * 0.6)
        add_ring(ring, beat(b0 + 1), s * 0.55, -0.1)
        add_ring(ring, beat(b0 + 3), s * 0.55, -0.1)
        if bar % 4 == 3:
            add_ring(ring, beat(b0 + 3.5), s * 0.35, 0.1)
            add_ring(ring, beat(b0 + 3.75), s * 0.4, -0.1)
        for e in range(8):
            add_ring(ring, beat(b0 + e * 0.5), (ho if e % 2 else h) * (0.09 if e % 2 else 0.08), 0.35)

    # Bass: octave-bouncing eighths on the chord's root.
    for bar, chord in enumerate(CHORDS):
        root = TRIADS[chord][0] - 24
        while root < 33:
            root += 12
        for e in range(8):
            note = root + (12 if e % 2 else 0)
            sig = tone(midi_hz(note), 0.3, [(1, 1.0), (2, 0.45), (3, 0.3), (4, 0.15), (5, 0.1)])
            sig *= envelope(sig.size, 60, 4000, 0.55, 3000, int(0.22 * RATE))
            add_ring(ring, beat(bar * 4 + e * 0.5), sig * 0.32)

    # Chords: off-beat stabs, a little to the left.
    for bar, chord in enumerate(CHORDS):
        for off in (0.5, 1.5, 2.5, 3.5):
            for note in TRIADS[chord]:
                add_ring(ring, beat(bar * 4 + off), pluck(note + 12, 0.35, 0.8) * 0.09, -0.45)

    # Bell arpeggio in the second half, to the right.
    for bar in range(8, BARS):
        notes = TRIADS[CHORDS[bar]]
        pattern = [notes[0] + 24, notes[1] + 24, notes[2] + 24, notes[1] + 24] * 4
        for i, note in enumerate(pattern):
            f = midi_hz(note)
            t = np.arange(int(0.4 * RATE)) / RATE
            bell = np.sin(2 * np.pi * f * t + 1.2 * np.exp(-t * 6) * np.sin(2 * np.pi * 2 * f * t))
            add_ring(ring, beat(bar * 4 + i * 0.25), bell * np.exp(-t * 9) * np.minimum(1, t * 300) * 0.06, 0.5)

    # Lead: a square-ish voice with vibrato, and a circular echo for some space.
    lead = np.zeros((total, 2))
    square = [(1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14), (9, 0.11), (2, 0.15)]
    for start, length, note in melody_notes():
        seconds = length * BEAT
        sig = tone(midi_hz(note), seconds + 0.15, square, vibrato=0.6)
        sig *= envelope(sig.size, 200, 3000, 0.7, int(0.15 * RATE), int(seconds * RATE))
        add_ring(lead, beat(start), sig * 0.17)
    delay = beat(0.75)
    lead = lead + 0.28 * np.roll(lead[:, ::-1], delay, axis=0) + 0.1 * np.roll(lead, 2 * delay, axis=0)
    ring += lead
    return ring


# ----------------------------------------------------------------------------- wind
def wind():
    """8 s of wind: shaped noise built directly as a periodic spectrum, with gusts whose
    envelopes make whole cycles over the loop."""
    seconds = 8.0
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    freqs = np.fft.rfftfreq(n, 1 / RATE)

    def band(centre, width, tilt=1.0):
        spectrum = rng.standard_normal(freqs.size) + 1j * rng.standard_normal(freqs.size)
        shape = np.exp(-0.5 * ((np.log(np.maximum(freqs, 1)) - np.log(centre)) / width) ** 2)
        shape /= np.maximum(freqs, 20) ** (0.5 * tilt) / 20 ** (0.5 * tilt)
        out = np.fft.irfft(spectrum * shape, n)
        return out / np.sqrt(np.mean(out ** 2))

    def cycles(*terms):
        """1 + sum of a * sin(2 pi k t / loop + phase), k whole numbers: periodic in the loop."""
        return 1 + sum(a * np.sin(2 * np.pi * k * t / seconds + p) for k, a, p in terms)

    gust = cycles((1, 0.35, 0.3), (3, 0.2, 1.7), (7, 0.08, 4.0))
    whistle = np.clip(cycles((2, 0.6, 2.2), (5, 0.25, 0.4)) - 0.6, 0, None)
    out = np.zeros((n, 2))
    for ch, pan_phase in enumerate((0.0, 1.9)):
        sway = cycles((2, 0.15, pan_phase))
        rumble = band(180, 0.7) * 0.55
        rush = band(700, 0.6) * 0.45 * gust
        hiss = band(2500, 0.5) * 0.18 * gust ** 2
        howl = band(900, 0.06, 0) * 0.25 * whistle
        out[:, ch] = (rumble * (0.6 + 0.4 * gust) + rush + hiss + howl) * sway
    return out


# ----------------------------------------------------------------------------- impacts
def impact(size):
    """One smash: a falling thump, a crack and a rattle of debris."""
    seconds = 0.5
    t = np.arange(int(seconds * RATE)) / RATE
    freq = 50 + 130 * np.exp(-t * 25)
    thump = np.sin(2 * np.pi * np.cumsum(freq) / RATE) * np.exp(-t * 12)
    crack = noise_burst(seconds, 900, 6000) * np.exp(-t * 35)
    debris = np.zeros_like(t)
    for _ in range(int(10 * size)):
        at = int(rng.uniform(0.03, 0.3) * RATE)
        length = int(0.02 * RATE)
        piece = noise_burst(0.02, 2000, 9000) * np.exp(-np.arange(length) / RATE * 250)
        debris[at:at + length] += piece[: max(0, min(length, debris.size - at))] * rng.uniform(0.2, 0.5)
    debris *= np.exp(-t * 6)
    return size * (thump * 0.9 + crack * 0.55) + debris * 0.35


def impacts():
    """A 1.6 s rhythm at 150 beats a minute: SMASH . smash . SMASH smash . crash."""
    beat = 0.4
    n = int(round(4 * beat * RATE))
    ring = np.zeros((n, 2))
    for at, size, pan in [(0, 1.0, -0.1), (1, 0.6, 0.25), (2, 1.0, 0.1), (2.5, 0.7, -0.25), (3.5, 0.8, 0.15)]:
        add_ring(ring, int(round(at * beat * RATE)), impact(size), pan)
    return ring


def normalise(stereo, peak):
    """Removes any DC offset and scales the largest sample to `peak` (a fraction of full scale)."""
    stereo = stereo - stereo.mean(axis=0)
    return stereo * (peak / np.abs(stereo).max())


# The break scene starts the hit and a second copy of the wind in one frame (a mixer chunk may
# fall between the two), while the wind copy that the charge scene started plays on from wherever
# it has got to. The mixer adds the three and clips at full scale, so the hit and the wind share
# one gain that keeps the worst sum of the three below full scale. The music never plays with them.
BREAK_PEAK = 10 ** (-1.0 / 20)   # that worst sum, as a fraction of full scale
MIXER_CHUNK = 1024               # sample frames the game's mixer mixes at a time


def break_worst(hit, wind):
    """The largest sum, either way and in either channel, of the hit and a wind copy started with
    it or a chunk after it, with the other wind copy at its own largest value at that moment."""
    period = np.lcm(len(hit), len(wind))
    hits = np.tile(hit, (period // len(hit), 1))
    winds = np.tile(wind, (period // len(wind), 1))
    sums = [hits[:MIXER_CHUNK]]        # the hit alone while a late wind copy has not started
    sums += [hits + np.roll(winds, lag, axis=0) for lag in (0, MIXER_CHUNK)]
    high = max((s.max(axis=0) + wind.max(axis=0)).max() for s in sums)
    low = min((s.min(axis=0) + wind.min(axis=0)).min() for s in sums)
    return max(high, -low)


def write_wav(path, stereo):
    data = np.round(stereo * 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data.tobytes())


def main():
    outdir = sys.argv[1]
    bgm = normalise(music(), 0.8)
    wind_se = normalise(wind(), 0.55)
    hit = normalise(impacts(), 0.85)
    gain = min(1.0, BREAK_PEAK / break_worst(hit, wind_se))
    print(f"sounds: hit and wind at {20 * np.log10(gain):+.2f} dB for the break scene's worst overlap")
    write_wav(f"{outdir}/stage2_bgm.wav", bgm)
    write_wav(f"{outdir}/wind_se.wav", wind_se * gain)
    write_wav(f"{outdir}/dageki6.wav", hit * gain)


if __name__ == "__main__":
    main()
