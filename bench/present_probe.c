/* Timing probe for bench/window_bench.py, preloaded into the real game (LD_PRELOAD); the game
 * itself has no switch for it. Writes one line per event to the file named by
 * RUNEPO_PROBE_OUT, flushed every 60 presents so a killed run keeps its log:
 *   start NS             the probe was loaded (the process is starting)
 *   present NS           a present returned
 *   key NS               the event poll delivered a key press
 * NS is CLOCK_MONOTONIC in nanoseconds. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* out;
static unsigned long presents;

static unsigned long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (unsigned long long)t.tv_sec * 1000000000ull + (unsigned long long)t.tv_nsec;
}

__attribute__((constructor)) static void probe_start(void) {
    const char* path = getenv("RUNEPO_PROBE_OUT");
    if (path) out = fopen(path, "w");
    if (out) fprintf(out, "start %llu\n", now_ns());
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (!out) return;
    fprintf(out, "present %llu\n", now_ns());
    if (++presents % 60 == 0) fflush(out);
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    const int got = real(event);
    if (got && out && event && event->type == SDL_KEYDOWN && !event->key.repeat)
        fprintf(out, "key %llu\n", now_ns());
    return got;
}
