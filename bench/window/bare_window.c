/* The least an SDL OpenGL window of the game's size costs, for measure.py to
 * subtract: the window, SDL's accelerated renderer with vsync and the same software
 * rasteriser threads as the game, a small blended texture drawn and presented 60
 * times a second. What the driver allocates for that (its GL context, the code LLVM
 * makes for its shaders, window buffers) is the driver's, not the game's.
 *
 * Usage: bare_window WIDTH HEIGHT SECONDS */
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  int w = argc > 1 ? atoi(argv[1]) : 1152, h = argc > 2 ? atoi(argv[2]) : 648;
  double seconds = argc > 3 ? atof(argv[3]) : 10;
  SDL_setenv("LP_NUM_THREADS", "4", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(
      win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
  if (!r) return 1;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
  static Uint32 pixels[64 * 64];
  for (int i = 0; i < 64 * 64; ++i) pixels[i] = 0x80ff8040u;
  SDL_UpdateTexture(t, NULL, pixels, 64 * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  Uint64 end = SDL_GetTicks64() + (Uint64)(seconds * 1000);
  while (SDL_GetTicks64() < end) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) end = 0;
    SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
    SDL_RenderClear(r);
    SDL_Rect dst = {w / 4, h / 4, w / 2, h / 2};
    SDL_RenderCopy(r, t, NULL, &dst);
    SDL_RenderPresent(r);
    SDL_Delay(16);
  }
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
