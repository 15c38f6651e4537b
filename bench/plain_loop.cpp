// SPDX-License-Identifier: Zlib
// plain_loop.cpp - the like-for-like peer of key_pixel_bench: a plain SDL2 loop that draws the
// charge scene's sprites (the game's data/ images) with SDL_RenderCopyEx on SDL's software
// renderer straight into the window's own image (SDL_FRAMEBUFFER_ACCELERATION=0, the game's
// path), paced with SDL_Delay to 60 frames a second. S shows the second picture (the sky tinted),
// T the first again, as the game's S and T go between its title and score screens. Escape or a
// close ends it.
//   plain_loop DATA_DIRECTORY
#include <SDL.h>
#include <SDL_image.h>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Sprite {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

Sprite Load(SDL_Renderer* renderer, const std::string& path) {
    Sprite sprite;
    SDL_Surface* image = IMG_Load(path.c_str());
    if (image == nullptr) {
        std::fprintf(stderr, "plain_loop: %s: %s\n", path.c_str(), IMG_GetError());
        return sprite;
    }
    sprite.texture = SDL_CreateTextureFromSurface(renderer, image);
    sprite.width = image->w;
    sprite.height = image->h;
    SDL_FreeSurface(image);
    SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
    return sprite;
}

// Source region (x, y, w, h) of the sprite to (x, y) scaled, turned by degrees about its centre.
void Draw(SDL_Renderer* renderer, const Sprite& sprite, SDL_Rect source, float x, float y, float scale, double degrees) {
    SDL_Rect target = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(source.w * scale),
                       static_cast<int>(source.h * scale)};
    SDL_RenderCopyEx(renderer, sprite.texture, &source, &target, degrees, nullptr, SDL_FLIP_NONE);
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = argc > 1 ? argv[1] : "data";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "plain_loop: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* window = SDL_CreateWindow("plain loop", 0, 0, 1920, 1080, SDL_WINDOW_BORDERLESS);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "plain_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    Sprite sky = Load(renderer, data + "/sky.png"), field = Load(renderer, data + "/field.png");
    Sprite rock = Load(renderer, data + "/rock.png"), tree = Load(renderer, data + "/tree.png");
    Sprite ball = Load(renderer, data + "/ball2.png"), mash = Load(renderer, data + "/rendaE.png");
    Sprite prompt = Load(renderer, data + "/spase_rennda.png");
    SDL_SetTextureBlendMode(sky.texture, SDL_BLENDMODE_NONE);  // opaque, as the game's background

    bool second = false;                        // which of the two pictures
    const float scroll = 0;                     // the layers stay put, so the sky's pixels change only on a key
    float spin = 0, wobble = 0;
    int frame = 0;
    const double frameMilliseconds = 1000.0 / 60.0;
    double next = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / SDL_GetPerformanceFrequency();
    for (bool running = true; running; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                if (event.key.keysym.scancode == SDL_SCANCODE_S) second = true;
                if (event.key.keysym.scancode == SDL_SCANCODE_T) second = false;
                if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) running = false;
            }
        }
        spin += 3.0f;
        wobble += 2.0f;

        if (second) SDL_SetTextureColorMod(sky.texture, 96, 96, 255);
        else SDL_SetTextureColorMod(sky.texture, 255, 255, 255);
        const SDL_Rect whole = {0, 0, 1920, 1080}, decor = {0, 0, 512, 720}, ballRect = {0, 0, 256, 256};
        const SDL_Rect mashRect = {(frame / 6 % 4) * 512, 0, 512, 512}, promptRect = {0, 0, 512, 256};
        Draw(renderer, sky, whole, -scroll / 1.5f, 0, 1, 0);
        Draw(renderer, sky, whole, 1920 - scroll / 1.5f, 0, 1, 0);
        Draw(renderer, field, whole, -scroll, 0, 1, 0);
        Draw(renderer, field, whole, 1920 - scroll, 0, 1, 0);
        Draw(renderer, rock, decor, 100 - scroll, 55 + 360, 0.5f, 0);
        Draw(renderer, rock, decor, 2020 - scroll, 55 + 360, 0.5f, 0);
        Draw(renderer, tree, decor, 680 - scroll, 30 + 360, 0.5f, 0);
        Draw(renderer, tree, decor, 1870 - scroll, 30 + 360, 0.5f, 0);
        Draw(renderer, ball, ballRect, 0, 412 - 128, 1, spin);
        Draw(renderer, mash, mashRect, 704, 100, 1, 0);
        Draw(renderer, prompt, promptRect, 704 - 256, 200 - 128, 1, 10.0 * std::sin(wobble * 3.14159 / 180));
        SDL_RenderPresent(renderer);

        next += frameMilliseconds;
        double now = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / SDL_GetPerformanceFrequency();
        if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
        else next = now;                        // late: no catching up
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
