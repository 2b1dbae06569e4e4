// What the online screens say while the other side is silent: the wait, on a box of its own, with
// the seconds left before the game gives up on it.
#pragma once

#include "net/session.h"

void drawWaitingNotice(const net::Session& session, int centreX, int y, int font);
