// runepo: the game.
#include <cstdio>
#include <exception>

#include "app/entry.h"
#include "platform/kit.h"

int main() {
    try {
        if (!kit::settleWorkingFolder()) return 1;
        return runGame();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runepo: %s\n", e.what());
        return 1;
    }
}
