/* Timing probe for bench/window_bench.py, preloaded into the real game (LD_PRELOAD); the game
 * itself has no switch for it. Writes one line per event to the file named by
 * RUNEPO_PROBE_OUT, flushed every 60 presents so a killed run keeps its log:
 *   start NS             the probe was loaded (the process is starting)
 *   present NS           a present returned (through a renderer or the window's own surface)
 *   key NS               the event poll delivered a key press
 *   cpu F NS             processor time of the process after F frames, every 60 frames (the
 *                        game polls events until none is left once at the start of each frame)
 * NS is CLOCK_MONOTONIC in nanoseconds.
 * RUNEPO_PROBE_EXIT_AT=N ends the process at once when its frame N + 1 starts, and
 * RUNEPO_PROBE_UNPACED=1 turns the frame limiter's sleeps into no-ops, so that a run of N frames
 * can be timed flat out, as runepo-headless runs them. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static FILE* out;
static unsigned long presents;
static unsigned long frames;
static unsigned long exit_at;
static int unpaced;

static unsigned long long now_ns_of(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (unsigned long long)t.tv_sec * 1000000000ull + (unsigned long long)t.tv_nsec;
}

static unsigned long long now_ns(void) { return now_ns_of(CLOCK_MONOTONIC); }

__attribute__((constructor)) static void probe_start(void) {
    const char* path = getenv("RUNEPO_PROBE_OUT");
    const char* at = getenv("RUNEPO_PROBE_EXIT_AT");
    exit_at = at ? strtoul(at, NULL, 10) : 0;
    unpaced = getenv("RUNEPO_PROBE_UNPACED") != NULL;
    if (path) out = fopen(path, "w");
    if (out) fprintf(out, "start %llu\n", now_ns());
}

static void presented(void) {
    ++presents;
    if (out) {
        fprintf(out, "present %llu\n", now_ns());
        if (presents % 60 == 0) fflush(out);
    }
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    presented();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*);
    if (!real) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    const int result = real(window);
    presented();
    return result;
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    const int got = real(event);
    if (!got) {
        const unsigned long done = frames++;
        if (out && done % 60 == 0) fprintf(out, "cpu %lu %llu\n", done, now_ns_of(CLOCK_PROCESS_CPUTIME_ID));
        if (exit_at && done >= exit_at) {
            if (out) fflush(out);
            _exit(0);
        }
    }
    if (got && out && event && event->type == SDL_KEYDOWN && !event->key.repeat)
        fprintf(out, "key %llu\n", now_ns());
    return got;
}

/* The frame limiter sleeps to absolute deadlines with this; SDL's own delays do not use it. */
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remain) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    if (unpaced) return 0;
    if (!real)
        real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT,
                                                                                        "clock_nanosleep");
    return real(clock, flags, request, remain);
}
