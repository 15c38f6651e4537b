#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes the generated seed inputs of the image and sound fuzz targets: a small file of every
format and variant the loaders accept, and the hostile inputs that once got past them (sizes
stated far beyond the file, arithmetic that overflowed). The output is committed; run it again
only to change the set.  Needs ImageMagick (for JPEG, WebP, GIF and BMP).
    python3 tests/fuzz/make_seeds.py
"""
import math
import os
import struct
import subprocess
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
images = os.path.join(here, "image_decode_fuzz_seeds")
sounds = os.path.join(here, "sound_decode_fuzz_seeds")


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def convert(name, *arguments):
    """An 8x6 picture with some colour and a transparent corner, written by ImageMagick."""
    subprocess.run(["convert", "-size", "8x6", "gradient:red-blue", "-alpha", "set", "-fill", "none",
                    "-draw", "rectangle 0,0 2,2", *arguments, os.path.join(images, name)], check=True)


def qoi(width, height, pixels):
    """A QOI file of RGBA pixels, each stored whole (the simplest valid stream)."""
    body = b"".join(b"\xff" + bytes(pixel) for pixel in pixels)
    return b"qoif" + struct.pack(">IIBB", width, height, 4, 0) + body + b"\x00" * 7 + b"\x01"


def jpeg_stating(width, height, size):
    """A baseline JPEG header stating width x height, with a few bytes of scan: little file, huge picture."""
    quantisation = b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    frame = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00"
    dc = b"\x00" + bytes([0, 1] + [0] * 14) + b"\x00"
    ac = b"\x10" + bytes([0, 1] + [0] * 14) + b"\x00"
    huffman = b"\xff\xc4" + struct.pack(">H", 2 + len(dc) + len(ac)) + dc + ac
    scan = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00\x00\x3f\x00"
    head = b"\xff\xd8" + quantisation + frame + huffman + scan
    return head + b"\x00" * (size - len(head) - 2) + b"\xff\xd9"


def webp_stating(width, height):
    """A lossy WebP frame header stating width x height and no picture data."""
    frame = b"\x10\x02\x00" + b"\x9d\x01\x2a" + struct.pack("<HH", width, height) + b"\x00" * 8
    return b"RIFF" + struct.pack("<I", 4 + 8 + len(frame)) + b"WEBP" + b"VP8 " + struct.pack("<I", len(frame)) + frame


def gif_frame_beyond_screen():
    """A 1x1 GIF screen whose one image states 30000x30000: readers size by the image."""
    screen = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, 30000, 30000, 0) + b"\x02\x02\x44\x01\x00"
    return screen + image + b"\x3b"


def bmp_os2(width, height):
    """An OS/2 (12-byte info header) 24-bit BMP."""
    row = (width * 3 + 3) & ~3
    pixels = bytes((x * 40) & 0xFF for x in range(row)) * height
    return (b"BM" + struct.pack("<IHHI", 26 + len(pixels), 0, 0, 26) + struct.pack("<IHHHH", 12, width, height, 1, 24)
            + pixels)


def wav(tag, channels, rate, bits, block_align, data, extra=b"", fact=None):
    """A RIFF WAVE file: format chunk (with extra bytes after the common 16), optional fact, data."""
    average = rate * block_align if tag == 1 or tag == 3 else rate * block_align // 2
    fmt = struct.pack("<HHIIHH", tag, channels, rate, average, block_align, bits)
    if tag != 1:
        fmt += struct.pack("<H", len(extra)) + extra
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if fact is not None:
        chunks += b"fact" + struct.pack("<II", 4, fact)
    chunks += b"data" + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) & 1 else b"")
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def tone(count, scale):
    return [int(scale * math.sin(k * 2 * math.pi * 440 / 8000)) for k in range(count)]


def mu_law(sample):
    sign = 0x80 if sample < 0 else 0
    magnitude = min(abs(sample), 32635) + 132
    exponent = max(0, magnitude.bit_length() - 8)
    mantissa = (magnitude >> (exponent + 3)) & 0x0F
    return ~(sign | exponent << 4 | mantissa) & 0xFF


def sound_seeds():
    samples = tone(400, 12000)
    write(sounds, "pcm16_mono.wav", wav(1, 1, 8000, 16, 2, struct.pack("<%dh" % len(samples), *samples)))
    stereo = [value for sample in samples for value in (sample, -sample)]
    write(sounds, "pcm16_stereo_44k.wav", wav(1, 2, 44100, 16, 4, struct.pack("<%dh" % len(stereo), *stereo)))
    write(sounds, "pcm8_mono.wav", wav(1, 1, 11025, 8, 1, bytes((s >> 8) + 128 for s in samples)))
    write(sounds, "pcm24_mono.wav", wav(1, 1, 8000, 24, 3, b"".join(struct.pack("<i", s << 8)[:3] for s in samples)))
    write(sounds, "float32_mono.wav", wav(3, 1, 22050, 32, 4, struct.pack("<%df" % len(samples), *[s / 32768 for s in samples])))
    write(sounds, "mulaw_mono.wav", wav(7, 1, 8000, 8, 1, bytes(mu_law(s) for s in samples)))
    write(sounds, "alaw_mono.wav", wav(6, 1, 8000, 8, 1, bytes(mu_law(s) ^ 0x55 for s in samples)))
    # IMA ADPCM: 256-byte blocks of 505 samples (a 4-byte header, then nibbles).
    ima_block = struct.pack("<hBB", 0, 0, 0) + bytes((k * 37) & 0xFF for k in range(252))
    write(sounds, "ima_adpcm_mono.wav", wav(0x11, 1, 8000, 4, 256, ima_block * 2, struct.pack("<H", 505), fact=1010))
    # MS ADPCM: 256-byte blocks of 500 samples (a 7-byte header, then nibbles), the seven standard coefficient pairs.
    coefficients = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
    extra = struct.pack("<HH", 500, 7) + b"".join(struct.pack("<hh", a, b) for a, b in coefficients)
    ms_block = struct.pack("<Bhhh", 1, 16, 0, 0) + bytes((k * 53) & 0xFF for k in range(249))
    write(sounds, "ms_adpcm_mono.wav", wav(2, 1, 8000, 4, 256, ms_block * 2, extra, fact=1000))
    # WAVE_FORMAT_EXTENSIBLE carrying 16-bit PCM.
    guid = struct.pack("<H", 1) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    extensible = struct.pack("<HI", 16, 4) + guid
    write(sounds, "extensible_pcm16.wav", wav(0xFFFE, 1, 8000, 16, 2, struct.pack("<%dh" % len(samples), *samples), extensible))
    # 81 bytes of µ-law stating a data chunk of 1.6 GB: the reader allocated what it stated.
    huge = wav(7, 1, 8000, 8, 1, b"")
    huge = huge[:-4] + struct.pack("<I", 0x60000000) + bytes(81 - len(huge))
    write(sounds, "mulaw_states_huge_data.wav", huge[:81])
    # The same without its RIFF header, which SDL's reader does without.
    write(sounds, "bare_wave_states_huge_data.wav", huge[8:81])
    # A format chunk stating more than the file holds, before the data.
    write(sounds, "fmt_states_huge_length.wav", b"RIFF\x40\x00\x00\x00WAVEfmt \xff\xff\xff\x7f" + bytes(40))
    with open(os.path.join(here, "..", "fixtures", "tone.mp3"), "rb") as source:
        mp3 = source.read()
    write(sounds, "tone.mp3", mp3)
    write(sounds, "tone_truncated.mp3", mp3[: len(mp3) // 3])
    write(sounds, "tone_id3v2_front.mp3", b"ID3\x03\x00\x00\x00\x00\x00\x0a" + bytes(10) + mp3)


def image_seeds():
    convert("small.jpg", "-quality", "80")
    convert("progressive.jpg", "-interlace", "Plane")
    convert("grey.jpg", "-colorspace", "Gray")
    convert("lossy.webp", "-quality", "50")
    convert("lossless.webp", "-define", "webp:lossless=true")
    convert("small.gif")
    convert("small24.bmp", "-alpha", "off", "-type", "TrueColor", "-define", "bmp:format=bmp3")
    convert("small32.bmp", "-define", "bmp:format=bmp4")
    convert("paletted8.bmp", "-colors", "16", "-type", "Palette", "-define", "bmp:format=bmp3")
    write(images, "os2_header.bmp", bmp_os2(5, 3))
    write(images, "small.qoi", qoi(3, 2, [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0)] * 2))
    # The sides multiplied in 64-bit signed arithmetic overflowed and slipped past the cap.
    write(images, "qoi_sides_overflow.qoi", bytes.fromhex("716f696689000008ff1234060400"))
    write(images, "jpeg_states_30000x24000.jpg", jpeg_stating(30000, 24000, 288))
    write(images, "webp_states_16383x16383.webp", webp_stating(16383, 16383))
    write(images, "gif_frame_beyond_screen.gif", gif_frame_beyond_screen())


if __name__ == "__main__":
    os.makedirs(sounds, exist_ok=True)
    sound_seeds()
    image_seeds()
