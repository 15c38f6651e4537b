// SPDX-License-Identifier: Zlib
// presets.cpp - what a new effect starts from: a few common effects, laid out as a person writes
// them (the text a save keeps), drawn with the soft dot so that they play wherever the file is
// saved, and a single plain burst for starting from nothing.
#include "tools/editor/editor.h"

// Supplies the starting texts for a new effect as a table of name, one-line help and complete
// JSON, which the chooser lists in order and hands to UsePreset by index. Position sets both the
// button number and the key: rain at index 3 shows as "4  rain" and answers to SDL_SCANCODE_1 + 3,
// the 4 key, so reordering entries changes the keys. Names are also spelled out in main.cpp's
// usage text, which must be kept in step by hand. In rain, "onDeath": 2 counts emitters from one
// and means the second, the splash, so inserting an emitter before it means renumbering. Each raw
// string opens right at its brace, so the text has no blank first line, and ends with a newline.
const std::vector<EffectPreset> effectPresets = {
    {"burst", "a flash of sparks flying out and slowing down, once", R"({
  "duration": 1,
  "emitters": [
    {
      "blend": "add", "burst": 60, "lifetime": [0.4, 0.8],
      "speed": [200, 500], "drag": 2,
      "startSize": 24, "endSize": 4,
      "colour": ["#ffffff", "#ffb050"], "alpha": [1, 0]
    }
  ]
}
)"},
    {"fire", "flames rising from a flat ellipse, looping", R"({
  "duration": 1,
  "loop": true,
  "warmup": 1,
  "emitters": [
    {
      "blend": "add", "rate": 120, "lifetime": [0.6, 1],
      "shape": "ellipse", "shapeWidth": 80, "shapeHeight": 16,
      "speed": [60, 140], "direction": [-100, -80], "gravity": -150,
      "startSize": 56, "endSize": 12,
      "colour": ["#ffe28a", "#ff7a2a", "#a01800"], "alpha": [0, 0.9, 0]
    }
  ]
}
)"},
    {"smoke", "slow grey puffs that grow, drift and fade, looping", R"({
  "duration": 1,
  "loop": true,
  "warmup": 2,
  "emitters": [
    {
      "rate": 25, "lifetime": [2, 3],
      "shape": "ellipse", "shapeWidth": 60, "shapeHeight": 20,
      "speed": [30, 60], "direction": [-100, -80], "accelerationX": 15,
      "startSize": 40, "endSize": 160, "spin": [-30, 30],
      "colour": ["#8a8a8a", "#505050"], "alpha": [0, 0.45, 0]
    }
  ]
}
)"},
    {"rain", "drops falling from a wide line, each splashing where it ends, looping", R"({
  "duration": 1,
  "loop": true,
  "warmup": 1,
  "emitters": [
    {
      "rate": 150, "lifetime": [0.35, 0.45],
      "shape": "line", "shapeWidth": 900,
      "speed": [900, 1100], "direction": [95, 100],
      "startSize": 5,
      "colour": "#a8c8ff", "alpha": 0.8,
      "onDeath": 2
    },
    {
      "burst": 4, "lifetime": [0.2, 0.35],
      "speed": [60, 160], "direction": [-160, -20], "gravity": 700,
      "startSize": 4,
      "colour": "#c8dcff", "alpha": [0.8, 0]
    }
  ]
}
)"},
    {"sparkles", "twinkling points in a round area, looping", R"({
  "duration": 1,
  "loop": true,
  "emitters": [
    {
      "blend": "add", "rate": 60, "lifetime": [0.3, 0.9],
      "shape": "ellipse", "shapeWidth": 240, "shapeHeight": 240,
      "speed": [0, 30],
      "startSize": [6, 16], "sizeCurve": [0.5, 1.4, 0],
      "colour": ["#ffffff", "#ffe08a"], "alpha": [0, 1, 0], "hueVariation": 40
    }
  ]
}
)"},
    {"nothing", "one plain burst of white dots, to build up from", R"({
  "duration": 1,
  "emitters": [
    {"burst": 30, "lifetime": [0.5, 1], "speed": [100, 300]}
  ]
}
)"},
};
