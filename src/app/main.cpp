// runepo: the game.
#include <cstdio>
#include <exception>

#include "app/entry.h"

int main() {
    try {
        return runGame();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runepo: %s\n", e.what());
        return 1;
    }
}
