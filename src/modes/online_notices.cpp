/*
 * Puts the session's remaining seconds into the translated waiting line, cut at 159 bytes, and
 * draws it in a notice box.
 */
#include "modes/online_notices.h"

#include <cstdio>

#include "data/language.h"
#include "ui/notice_box.h"

void drawWaitingNotice(const net::Session& session, int centreX, int y, int font) {
    char line[160];
    std::snprintf(line, sizeof line, tr("相手を待っています…（あと %u 秒）"),
                  unsigned(session.secondsBeforeGivingUp()));
    ui::drawNoticeBox(centreX, y, line, font);
}
