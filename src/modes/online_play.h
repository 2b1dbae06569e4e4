// Versus against a player on another machine: the round of two fields played through the online
// session with rollback (this side's field answers at once, the other's is predicted and set
// right when its buttons arrive), the players' names and the ping under the fields, the pause of
// either side, the notice while the other side is silent, and the hand-over to the result; a
// session that ends mid-round keeps the round's replay and goes back to the menu with its notice.
#pragma once

#include "match/play_round.h"
#include "match/replay_recorder.h"
#include "net/session.h"
#include "ui/fade.h"
#include "ui/fitted_text.h"
#include "ui/scene.h"
#include "ui/screen_fonts.h"

class C_OnlinePlay : public C_Scene {
public:
    void load() override;
    bool update() override;
    void draw() const override;

    PlayRound round{2};
    ReplayRecorder recorder;
    ui::ScreenPhase phase;
    ui::ScreenFonts fonts;
    int noticeFrames = 0;  // frames the end notice has shown
    bool resumeAsked = false;
    ui::FittedText names[2], pauserName;

private:
    void playTick(net::Session& session);
    void updatePaused(net::Session& session);
    void finishRound(const RoundStanding& standing);
    // The session ended before the round did.
    void sessionEnded();
    void writeDesyncReport(const net::Session& session) const;
};
