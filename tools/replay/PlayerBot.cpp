#include "PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "play/PlaySim.h"

namespace {

const int kSampleFrames = 10;  // a waypoint at least every 10 frames, and at every change
const int kPatience = 240;     // frames the bot tries for a jump before carrying on

// The keys the bot uses (SDL 1.2 codes, as a script names them).
enum BotKey { kKeySteerLeft = 'a', kKeySteerRight = 'd', kKeyRewind = 'q', kKeyResume = 'r' };

// The bot's hands on the controls: what it holds and what it did since the
// last frame, as the play input of the next frame.
struct Hands {
    bool left = false, right = false, rewind = false;
    uint8_t pressed = 0;
    int16_t flick[2] = {0, 0};

    void key(int code, bool down)
    {
        if (code == kKeySteerLeft) left = down;
        if (code == kKeySteerRight) right = down;
        if (code == kKeyRewind) {
            if (down && !rewind) pressed |= kPressRewind;
            rewind = down;
        }
        if (code == kKeyResume && down) pressed |= kPressResume;
    }
    void flickBy(int dx, int dy)
    {
        pressed |= kPressFlick;
        flick[0] = (int16_t)dx;
        flick[1] = (int16_t)dy;
    }
    PlayInput take()
    {
        PlayInput input = {};
        input.held = (uint8_t)((left ? kHeldLeft : 0) | (right ? kHeldRight : 0) | (rewind ? kHeldRewind : 0));
        input.pressed = pressed;
        input.flick[0] = flick[0];
        input.flick[1] = flick[1];
        pressed = 0;
        flick[0] = flick[1] = 0;
        return input;
    }
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// "frame:x,y,vx,vy,steer" or, for a jump, "frame:x,y,vx,vy,steer,dragX,dragY".
bool parseWaypoint(const std::string &word, Waypoint &w)
{
    float v[7];
    int frame = 0;
    char tail = 0;
    int n = std::sscanf(word.c_str(), "%d:%f,%f,%f,%f,%f,%f,%f%c", &frame, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &tail);
    if ((n != 6 && n != 8) || frame < 0 || (v[4] != -1 && v[4] != 0 && v[4] != 1)) return false;
    w = {frame, v[0], v[1], v[2], v[3], (int)v[4], n == 8, n == 8 ? v[5] : 0, n == 8 ? v[6] : 0};
    return true;
}

// What the bot sees of the game at one frame: the ball and the controls as
// the screen shows them, and whether play runs.
struct Sight {
    BallBody ball;
    PlayControls controls;
    Scoring scoring;
    bool halted;     // the rewind buttons are up: play does not run
    uint32_t stars;  // bit i: the level's star i is still there
};

Sight look(const PlaySim &play)
{
    uint32_t stars = 0;
    for (int i = 0; i < play.stars.starCount && i < 32; ++i)
        if (starStateAt(play.stars, play.stars.stars[i].column, play.stars.stars[i].row) == 1) stars |= 1u << i;
    return {play.ball, play.controls, play.scoring, play.rewindMode != 0, stars};
}

// What the bot knows of the level: its cells and where its stars are.
struct BotMap {
    const PlayGrid &grid;
    int starCount;
    int star[kStarListSize][2];  // column, row
};

// The bot's feel for the ball: the game's own steering, tile effects and
// ball step on the level's cells, run on from something it saw with the keys
// it knows it pressed. A person's intuition of where a rolling ball goes
// next, floors and walls included.
struct Feel {
    BallBody ball;
    PlayControls controls;
    Scoring scoring;
    bool out;        // left the map: the game takes over
    uint32_t stars;  // as in Sight

    float distance(float x, float y) const { return std::hypot(ball.x - x, ball.y - y); }
};

Feel feelOf(const Sight &s) { return {s.ball, s.controls, s.scoring, false, s.stars}; }

// A star taken gives a fifth of a jump's charge.
void feelStars(Feel &f, const BotMap &map)
{
    for (int i = 0; i < map.starCount; ++i) {
        if (!(f.stars & (1u << i)) || map.star[i][0] != f.ball.cell[0] || map.star[i][1] != f.ball.cell[1]) continue;
        f.stars &= ~(1u << i);
        f.controls.jumpCharge += 0.2f;
    }
}

// One live frame as the play runs it, with `steer` held and a flick (or none).
void feelStep(Feel &f, const BotMap &map, int steer, const float *flick = nullptr)
{
    const PlayGrid &grid = map.grid;
    if (f.out) return;
    if (flick) flickImpulse(f.controls, f.ball, f.scoring, flick[0], flick[1]);
    refreshBallCell(f.ball, grid);
    if (f.controls.transit.t == 0) steerBall(f.controls, f.ball, steer<0, steer> 0, nullptr);
    const int *cell = f.ball.cell;
    if (cell[0] < 0 || cell[1] < 0 || cell[0] >= kPlayMapSize || cell[1] >= kPlayMapSize) {
        f.out = true;
        return;
    }
    feelStars(f, map);
    applyTileEffect(f.controls, f.ball, grid, f.scoring, nullptr);
    updateJumpCharge(f.controls, f.ball);
    if (f.controls.transit.t != 0) {
        stepTransit(f.controls.transit, f.ball);
    } else {
        stepBall(f.ball, grid, nullptr);
        f.ball.contact = 0;
    }
}

// What the bot's hands gave the game at one frame.
struct Sent {
    int steer;
    bool flicked;
    float flick[2];
    bool live;  // the frame was one of live play
};

// An action decided now and carried out at `frame`.
enum ActionKind { kActSteer, kActFlick, kActKey };

struct Action {
    int frame;
    ActionKind kind;
    int steer;  // -1 left, 0 none, 1 right; for a key: the key
    bool down;  // for a key: pressed or let go
    float dragX, dragY;
};

const int kMaxLate = 8;          // late frames a jump's aim allows for at most
const float kGravity = 0.15f;    // the ball's fall, pixels per frame per frame
const float kLost = 110;         // pixels off the route that call for a rewind
const int kLostFrames = 20;      // ... when it lasts this long
const int kHistory = 256;        // frames of own input remembered
const int kMaxRewinds = 10;      // rewinds before the bot gives the run up
const float kBackOnRoute = 24;   // pixels from the route that count as on it
const float kRewindMargin = 40;  // route frames a rewind goes back before the last good place
const int kMaxHold = 600;        // frames the rewind key is held at most
const float kMatchSpeed = 3;     // pixels of place one pixel per frame of velocity is worth when matching
const float kAirX = 0.4f;        // weight of the sideways distance when matching a ball in the air
const int kStall = 90;           // frames the ball may stay at one place of the route
const int kHorizon = 16;         // frames ahead a steer is judged by
const int kMinHorizon = 6;       // ... at least, also just before a jump
const float kSpeedWeight = 8;    // pixels of place error one pixel per frame of speed error is worth
const int kTry = 5;              // frames a steer is judged held before the route's takes over
const float kKeep = 16;          // a new steer must beat the held one by this (squared pixels)
const float kStarMiss = 5000;    // cost of missing a star the route takes (squared pixels)
const float kGoodFlight = 900;   // mean squared miss of a flight that follows the route
const int kJumpWait = 60;        // frames the bot waits for a take-off that flies right
const int kTakeOffLook = 8;      // frames ahead a better take-off is looked for
const int kFlight = 60;          // frames of the route after a jump the aim is judged by

class Bot {
public:
    Bot(const BotRoute &route, const PlaySim &play, const BotSettings &settings, unsigned seed)
        : route_(route), map_{play.grid, std::min(play.stars.starCount, 32), {}}, settings_(settings), rng_(seed),
          spread_(0.0f, settings.strengthJitter)
    {
        for (int i = 0; i < map_.starCount; ++i) {
            map_.star[i][0] = play.stars.stars[i].column;
            map_.star[i][1] = play.stars.stars[i].row;
        }
        findRouteStars();
    }

    // Decides on what was seen `reactionFrames` ago and acts on what is due.
    void frame(int now, const std::vector<Sight> &seen, Hands &hands)
    {
        hands_ = &hands;
        const int at = std::max(0, (int)seen.size() - 1 - settings_.reactionFrames);
        decide(now, seen[at], (int)seen.size() - 1 - at);
        act(now);
    }

    // What the hands gave the game at `now`, and whether play ran.
    void sent(int now, const PlayInput &input, bool live)
    {
        Sent &s = sent_[now % kHistory];
        s.steer = ((input.held & kHeldRight) ? 1 : 0) - ((input.held & kHeldLeft) ? 1 : 0);
        s.flicked = (input.pressed & kPressFlick) != 0;
        s.flick[0] = input.flick[0];
        s.flick[1] = input.flick[1];
        s.live = live;
    }

    void trace(int now, const PlaySim &play) const
    {
        std::printf("bot %d clock=%.1f pos=%.0f,%.0f vel=%.2f,%.2f guess=%.0f,%.0f,%.2f steer=%d charge=%.2f stars=%d "
                    "off=%.0f rewinds=%d\n",
                    now, clock_, play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], now_.ball.x,
                    now_.ball.y, now_.ball.velocity[0], steer_, play.controls.jumpCharge, play.stars.collected, off_,
                    rewinds_);
    }

    bool gaveUp() const { return rewinds_ >= kMaxRewinds && !rewinding_; }

    void releaseAll(Hands &hands)
    {
        hands_ = &hands;
        setSteer(0);
        hands.key(kKeyRewind, false);
    }

private:
    int late() { return std::uniform_int_distribution<int>(0, settings_.timingJitter)(rng_); }
    float strength() { return 1.0f + spread_(rng_); }
    int lead() const { return settings_.timingJitter / 2; }  // a person learns their usual lag

    // Where the ball is now: the old sight run on with the bot's own keys
    // since (frames of rewind or halt leave the ball where it was seen).
    void predict(const Sight &s, int age)
    {
        now_ = feelOf(s);
        for (int k = age; k > 0; --k) {
            const Sent &in = sent_[(frame_ - k + kHistory) % kHistory];
            if (in.live) feelStep(now_, map_, in.steer, in.flicked ? in.flick : nullptr);
        }
    }

    // The ball `frames` on from now with the keys as they are.
    Feel ahead(int frames) const
    {
        Feel f = now_;
        for (int k = 0; k < frames; ++k) feelStep(f, map_, steer_);
        return f;
    }

    // The place on the route nearest to the ball, near the bot's clock: the
    // clock moves on along the route with the ball (ahead when it is fast,
    // behind when it is slow), never past a jump not made yet.
    float match(float x, float y, const float *velocity, float lo, float hi, float timeWeight, float *distance) const
    {
        const auto &p = route_.points;
        float best = 1e30f, bestClock = clock_;
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            const Waypoint &a = p[k], &b = p[k + 1];
            if (b.frame < lo || a.frame > hi) continue;
            const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            // Two candidates on the segment: the point nearest the ball, and
            // the point where the clock would be a frame on (where the route
            // lingers, places alone cannot tell its moments apart).
            const float span = (float)(b.frame - a.frame);
            const float near = len2 > 0 ? clampf(((x - a.x) * dx + (y - a.y) * dy) / len2, 0, 1) : 0;
            const float onward = span > 0 ? clampf((clock_ + 1 - a.frame) / span, 0, 1) : 0;
            for (float t : {near, onward}) {
                const float f = clampf(a.frame + t * span, lo, hi);
                const float u = span > 0 ? clampf((f - a.frame) / span, 0, 1) : 0;
                // In the air the height cannot be steered: the place on the
                // route is found by height first.
                const float d = std::hypot((a.x + dx * u - x) * (airborne_ ? kAirX : 1.0f), a.y + dy * u - y);
                float cost = d + timeWeight * std::fabs(f - (clock_ + 1));
                // Where the route passes a place twice, the way the ball
                // moves tells which pass it is on.
                if (velocity)
                    cost += kMatchSpeed *
                            std::hypot(a.vx + (b.vx - a.vx) * u - velocity[0], a.vy + (b.vy - a.vy) * u - velocity[1]);
                if (cost < best) {
                    best = cost;
                    bestClock = f;
                    *distance = d;
                }
            }
        }
        return bestClock;
    }

    // The route's place and velocity at a moment of its clock.
    Waypoint routeAt(float clock) const
    {
        const auto &p = route_.points;
        size_t k = 0;
        while (k + 1 < p.size() && p[k + 1].frame <= clock) ++k;
        const Waypoint &a = p[k], &b = p[std::min(k + 1, p.size() - 1)];
        const float t = b.frame > a.frame ? clampf((clock - a.frame) / (b.frame - a.frame), 0, 1) : 0;
        Waypoint w = a;
        if (&a == &b) {
            // Past the last waypoint (the finish comes a few frames on): on
            // along its velocity.
            const float t = clock - a.frame;
            w.x = a.x + a.vx * t;
            w.y = a.y + (a.vy + kGravity * t / 2) * t;
            return w;
        }
        w.x = a.x + (b.x - a.x) * t;
        w.y = a.y + (b.y - a.y) * t;
        w.vx = a.vx + (b.vx - a.vx) * t;
        w.vy = a.vy + (b.vy - a.vy) * t;
        return w;
    }

    int routeSteer(float clock) const { return routeAt(clock).steer; }

    // The route's frame at each star: the first frame its path (between
    // waypoints, a curve through their places and velocities) is in the
    // star's cell; -1 for a star it does not pass.
    void findRouteStars()
    {
        const auto &p = route_.points;
        for (int i = 0; i < kStarListSize; ++i) routeStar_[i] = -1;
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            const Waypoint &a = p[k], &b = p[k + 1];
            const int n = b.frame - a.frame;
            for (int f = 0; f < n; ++f) {
                const float t = (float)f / (float)n, t2 = t * t, t3 = t2 * t;
                const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
                const float x = h00 * a.x + h10 * (float)n * a.vx + h01 * b.x + h11 * (float)n * b.vx;
                const float y = h00 * a.y + h10 * (float)n * a.vy + h01 * b.y + h11 * (float)n * b.vy;
                for (int i = 0; i < map_.starCount; ++i)
                    if (routeStar_[i] < 0 && (int)(x / map_.grid.tileWidth) == map_.star[i][0] &&
                        (int)(y / map_.grid.tileHeight) == map_.star[i][1])
                        routeStar_[i] = a.frame + f;
            }
        }
    }

    // The stars the route takes in (from, to] that `f` has not taken, and
    // how near a run of the bot's feel comes to each.
    struct StarWatch {
        uint32_t due = 0;
        float nearest[32];
    };

    StarWatch starsDue(const Feel &f, float from, float to) const
    {
        StarWatch w;
        for (int i = 0; i < map_.starCount; ++i) {
            w.nearest[i] = 1e9f;
            if ((f.stars & (1u << i)) && routeStar_[i] > from && routeStar_[i] <= to) w.due |= 1u << i;
        }
        return w;
    }

    void watchStars(StarWatch &w, const Feel &f) const
    {
        const float T = (float)map_.grid.tileWidth, TH = (float)map_.grid.tileHeight;
        for (int i = 0; i < map_.starCount; ++i) {
            if (!(w.due & (1u << i))) continue;
            const float left = map_.star[i][0] * T, top = map_.star[i][1] * TH;
            const float dx = std::max({left - f.ball.x, 0.0f, f.ball.x - left - T});
            const float dy = std::max({top - f.ball.y, 0.0f, f.ball.y - top - TH});
            w.nearest[i] = (f.stars & (1u << i)) ? std::min(w.nearest[i], std::hypot(dx, dy)) : 0.0f;
        }
    }

    // A star the route takes and the run misses costs more than any miss of place.
    float starPenalty(const StarWatch &w, const Feel &f) const
    {
        float penalty = 0;
        for (int i = 0; i < map_.starCount; ++i)
            if ((w.due & f.stars & (1u << i)) != 0) penalty += kStarMiss + w.nearest[i] * w.nearest[i] * 4;
        return penalty;
    }

    // The next jump still to make; null when none is left.
    const Waypoint *nextJump() const
    {
        for (size_t k = jumpsMade_; k < route_.points.size(); ++k)
            if (route_.points[k].jump) return &route_.points[k];
        return nullptr;
    }

    void decide(int now, const Sight &s, int age)
    {
        frame_ = now;
        if (rewinding_) watchRewind(now, s, age);
        if (route_.points.empty() || rewinding_ || s.halted) {
            if (s.halted) seenHalt_ = true;
            // A halt the bot did not ask for (the ball left the map): wind
            // back some more and play on, as a person would.
            if (s.halted && !rewinding_ && now - age > rewindEnds_ && rewinds_ < kMaxRewinds) rewind(now);
            return;
        }
        predict(s, age);
        if (now_.out) return;  // gone off the map: the game halts it
        airborne_ = !now_.ball.onGround;
        const float px = now_.ball.x, py = now_.ball.y;
        const Waypoint *j = nextJump();
        const float floor = jumpsMade_ > 0 ? (float)route_.points[jumpsMade_ - 1].frame : 0.0f;
        const float cap = j ? (float)j->frame : (float)route_.points.back().frame;
        if (seenHalt_) {
            // Back from a rewind: find the ball on the route anew, anywhere up to here.
            seenHalt_ = false;
            clock_ = match(px, py, now_.ball.velocity, 0, clock_ + 60, 0.0f, &off_);
            jumpsMade_ = 0;
            while (jumpsMade_ < route_.points.size() && route_.points[jumpsMade_].frame < clock_) ++jumpsMade_;
            farthest_ = clock_;
            stalled_ = 0;
            return;
        }
        clock_ =
            match(px, py, now_.ball.velocity, std::max(floor, clock_ - 30), std::min(cap, clock_ + 90), 0.5f, &off_);
        if (j && clock_ >= j->frame) ++waited_;
        if (j && waited_ > kPatience) {
            skipJump(*j);  // given up: carry on without it
            return;
        }
        // Stuck where the route goes on (a jump that did not carry), or far
        // off it: rewind and try again.
        if (clock_ > farthest_ + 0.5f || (j && clock_ >= j->frame)) {
            farthest_ = std::max(farthest_, clock_);
            stalled_ = 0;
        } else {
            ++stalled_;
        }
        lostFrames_ = off_ > kLost ? lostFrames_ + 1 : 0;
        if (off_ < kBackOnRoute) lastGood_ = clock_;
        if ((lostFrames_ > kLostFrames || stalled_ > kStall) && rewinds_ < kMaxRewinds) {
            rewind(now);
            return;
        }
        if (j && clock_ >= j->frame - 2 && tryJump(now, *j)) return;
        // A ball in a portal leaves with the velocity it came in with: the
        // keys do nothing there.
        if (now_.controls.transit.t == 0) steer(now);
    }

    // Jump where the route jumped, once the charge is full and the ball is
    // near the place (as the bot's feel has it when the flick lands), at the
    // frame whose best flight follows the route's best, aimed so.
    bool tryJump(int now, const Waypoint &j)
    {
        if (flickPending_) return false;
        const Feel off = ahead(lead());
        if (!canJump(off, j)) return false;
        float drag[2], later[2];
        const float error = aim(now_, j, drag);
        // A better take-off a little later is waited for.
        Feel next = now_;
        for (int k = 0; k < kTakeOffLook; ++k) {
            feelStep(next, map_, steer_);
            Feel nextOff = next;
            for (int i = 0; i < lead(); ++i) feelStep(nextOff, map_, steer_);
            if (canJump(nextOff, j) && aim(next, j, later) < error) return false;
        }
        // No flick from here follows the route: steer to the place and wait
        // a while, then go back and come again, and in the end jump anyway.
        if (error > kGoodFlight && waited_ < kJumpWait) return false;
        if (error > kGoodFlight && again_ < 2 && rewinds_ < kMaxRewinds) {
            rewind(now);
            return true;
        }
        flick(now, drag);
        skipJump(j);
        return true;
    }

    bool canJump(const Feel &off, const Waypoint &j) const
    {
        const float reach = (off.ball.onGround ? 20 : 48) + std::hypot(off.ball.velocity[0], off.ball.velocity[1]);
        return off.controls.jumpCharge >= 1.0f && off.distance(j.x, j.y) <= reach;
    }

    // How far a flight with the flick `drag` from `off` passes from the
    // route's flight after the jump `j` (squared pixels, summed over its waypoints).
    float flightError(const Feel &off, const Waypoint &j, const float *drag) const
    {
        Feel f = off;
        feelStep(f, map_, j.steer, drag);
        float error = 0;
        int done = 1;
        StarWatch stars = starsDue(off, (float)j.frame - 1, (float)(j.frame + kFlight));
        watchStars(stars, f);
        int count = 0;
        auto compare = [&](int frame, float x, float y) {
            ++count;
            for (; done < frame - j.frame; ++done) {
                feelStep(f, map_, routeSteer((float)(j.frame + done)));
                watchStars(stars, f);
            }
            const float d = f.distance(x, y);
            error += d * d;
        };
        const Waypoint *w = &j + 1, *end = route_.points.data() + route_.points.size();
        for (; w < end && w->frame <= j.frame + kFlight && !w->jump; ++w) compare(w->frame, w->x, w->y);
        // The route ends at the finish a few frames after its last waypoint.
        if (w == end && route_.frames > end[-1].frame) {
            const Waypoint last = routeAt((float)route_.frames);
            compare(route_.frames, last.x, last.y);
        }
        return error / (float)std::max(count, 1) + starPenalty(stars, f);
    }

    // The flick whose flight follows the route's best, searched from the
    // route's own drag by length and angle; returns that flight's error.
    float aim(const Feel &now, const Waypoint &j, float *drag) const
    {
        float length = clampf(std::hypot(j.dragX, j.dragY), 52, 200);
        float angle = std::atan2(j.dragY, j.dragX);
        // The flick lands 0 to timingJitter frames late: the aim is judged
        // over every such take-off alike.
        Feel off[kMaxLate + 1];
        const int lates = std::min(settings_.timingJitter, kMaxLate) + 1;
        off[0] = now;
        for (int k = 1; k < lates; ++k) {
            off[k] = off[k - 1];
            feelStep(off[k], map_, steer_);
        }
        auto errorAt = [&](float l, float a) {
            const float d[2] = {std::cos(a) * l, std::sin(a) * l};
            float sum = 0;
            for (int k = 0; k < lates; ++k) sum += flightError(off[k], j, d);
            return sum / (float)lates;
        };
        float best = errorAt(length, angle);
        float stepLength = 24, stepAngle = 0.16f;
        for (int round = 0; round < 7; ++round) {
            bool better = false;
            const float tries[4][2] = {{stepLength, 0}, {-stepLength, 0}, {0, stepAngle}, {0, -stepAngle}};
            for (const auto &t : tries) {
                const float l = clampf(length + t[0], 52, 200), a = angle + t[1];
                const float e = errorAt(l, a);
                if (e < best) {
                    best = e;
                    length = l;
                    angle = a;
                    better = true;
                }
            }
            if (!better) {
                stepLength *= 0.5f;
                stepAngle *= 0.5f;
            }
        }
        drag[0] = std::cos(angle) * length;
        drag[1] = std::sin(angle) * length;
        return best;
    }

    void skipJump(const Waypoint &j)
    {
        jumpsMade_ = (size_t)(&j - route_.points.data()) + 1;
        clock_ = (float)j.frame;
        waited_ = 0;
    }

    // How far the ball ends from the route's place and velocity `frames` on,
    // with the keys as they are until an action lands, `steer` for a while and
    // then the route's steering.
    float steerError(int steer, int frames, const Waypoint &target) const
    {
        Feel f = now_;
        StarWatch stars = starsDue(f, clock_ - 1, clock_ + (float)frames);
        for (int k = 0; k < frames; ++k) {
            const int held = k < lead() ? steer_ : (k < lead() + kTry ? steer : routeSteer(clock_ + (float)k));
            feelStep(f, map_, held);
            watchStars(stars, f);
        }
        const float ex = f.ball.x - target.x, ey = f.ball.y - target.y;
        const float evx = (f.ball.velocity[0] - target.vx * judgement_) * kSpeedWeight;
        const float evy = (f.ball.velocity[1] - target.vy) * kSpeedWeight;
        return ex * ex + ey * ey + evx * evx + evy * evy + starPenalty(stars, f);
    }

    // Steering: the key that brings the ball nearest to the route's place and
    // speed a little ahead, as the bot's feel plays each out; a held key is
    // kept unless another is clearly better.
    void steer(int now)
    {
        const Waypoint *j = nextJump();
        float end = clock_ + kHorizon;
        if (j) end = std::min(end, (float)j->frame);
        const int frames = std::max(kMinHorizon, (int)std::ceil(end - clock_));
        const Waypoint target = routeAt(std::min(clock_ + frames, j ? (float)j->frame : 1e9f));
        float cost[3];
        int best = decided_;
        for (int s = -1; s <= 1; ++s) cost[s + 1] = steerError(s, frames, target);
        for (int s = -1; s <= 1; ++s)
            if (cost[s + 1] < cost[best + 1] && cost[s + 1] + kKeep < cost[decided_ + 1]) best = s;
        want(now, best);
    }

    // The ball is lost: hold the rewind key until the ball is seen back on
    // the route well before where it went wrong, then let play run on. Each
    // new rewind from about the same place goes back farther.
    void rewind(int now)
    {
        ++rewinds_;
        rewinding_ = true;
        holding_ = true;
        lostFrames_ = 0;
        stalled_ = 0;
        waited_ = 0;
        again_ = std::fabs(lastGood_ - rewoundFrom_) < kRewindMargin ? again_ + 1 : 0;
        rewoundFrom_ = lastGood_;
        goal_ = std::max(0.0f, lastGood_ - kRewindMargin * (float)(1 + again_));
        want(now, 0);
        rewindFrom_ = inOrder(now + late());
        pending_.push_back({rewindFrom_, kActKey, kKeyRewind, true, 0, 0});
        rewindEnds_ = rewindFrom_ + kMaxHold;
    }

    // While the rewind key is held: let go once the ball is seen there (or
    // the recording is used up), and press play.
    void watchRewind(int now, const Sight &s, int age)
    {
        if (!holding_ || now - age <= rewindFrom_ + 1) return;
        float d = 0;
        match(s.ball.x, s.ball.y, nullptr, 0, goal_, 0.0f, &d);
        const bool still = std::fabs(s.ball.x - lastSeenX_) < 0.01f && std::fabs(s.ball.y - lastSeenY_) < 0.01f;
        lastSeenX_ = s.ball.x;
        lastSeenY_ = s.ball.y;
        if (d > kBackOnRoute && !still && now < rewindFrom_ + kMaxHold) return;
        holding_ = false;
        const int release = inOrder(now + late());
        pending_.push_back({release, kActKey, kKeyRewind, false, 0, 0});
        const int resume = inOrder(release + 2 + late());
        pending_.push_back({resume, kActKey, kKeyResume, true, 0, 0});
        rewindEnds_ = inOrder(resume + 1);
        pending_.push_back({rewindEnds_, kActKey, kKeyResume, false, 0, 0});
    }

    // The flick as the hand makes it: a little off in strength and angle.
    void flick(int now, const float *drag)
    {
        const float length = clampf(std::hypot(drag[0], drag[1]) * strength(), 52, 200);
        const float angle = std::atan2(drag[1], drag[0]) + spread_(rng_) * 0.5f;
        pending_.push_back(
            {inOrder(now + late()), kActFlick, 0, false, std::cos(angle) * length, std::sin(angle) * length});
        flickPending_ = true;
    }

    // Actions are carried out in the order they were decided.
    int inOrder(int frame)
    {
        lastPlanned_ = std::max(lastPlanned_, frame);
        return lastPlanned_;
    }

    void want(int now, int steer)
    {
        if (steer == decided_) return;
        decided_ = steer;
        judgement_ = strength();  // each steer misjudges the speed a little
        pending_.push_back({inOrder(now + late()), kActSteer, steer, false, 0, 0});
    }

    void act(int now)
    {
        for (size_t i = 0; i < pending_.size();) {
            if (pending_[i].frame > now) {
                ++i;
                continue;
            }
            const Action a = pending_[i];
            pending_.erase(pending_.begin() + (long)i);
            if (a.kind == kActFlick) {
                hands_->flickBy((int)std::lround(a.dragX), (int)std::lround(a.dragY));
                flickPending_ = false;
            } else if (a.kind == kActKey) {
                hands_->key(a.steer, a.down);
            } else {
                setSteer(a.steer);
            }
        }
        if (rewinding_ && now >= rewindEnds_) rewinding_ = false;
    }

    void setSteer(int steer)
    {
        if (steer == steer_) return;
        if (steer_ != 0) hands_->key(steer_ > 0 ? kKeySteerRight : kKeySteerLeft, false);
        if (steer != 0) hands_->key(steer > 0 ? kKeySteerRight : kKeySteerLeft, true);
        steer_ = steer;
    }

    const BotRoute &route_;
    BotMap map_;
    BotSettings settings_;
    Hands *hands_ = nullptr;  // the controls of the frame being decided
    std::mt19937 rng_;
    std::normal_distribution<float> spread_;
    float clock_ = -1;             // the route's time the ball is at
    size_t jumpsMade_ = 0;         // waypoints before this need no jump any more
    int decided_ = 0, steer_ = 0;  // steering decided, and held now
    float judgement_ = 1;          // how the current steer misjudges the speed
    bool flickPending_ = false;
    std::vector<Action> pending_;
    std::vector<Sent> sent_ = std::vector<Sent>(kHistory, Sent{0, false, {0, 0}, true});
    Feel now_ = {};  // the ball now, as the bot guesses it
    float off_ = 0;  // distance from the route
    int frame_ = 0;  // the frame being decided
    int lastPlanned_ = 0;
    int waited_ = 0;  // frames the clock has waited at a jump
    int lostFrames_ = 0;
    float farthest_ = 0;  // the route's time the ball got to since the last rewind
    int stalled_ = 0;     // frames without getting farther
    int rewinds_ = 0;
    bool rewinding_ = false, seenHalt_ = false;
    bool airborne_ = false;
    bool holding_ = false;  // the rewind key is down
    int rewindFrom_ = 0;
    float goal_ = 0;             // the route's time a rewind goes back to
    float lastGood_ = 0;         // the route's time the ball was last on the route
    float rewoundFrom_ = -1000;  // lastGood_ at the last rewind
    int again_ = 0;              // rewinds in a row from about the same place
    float lastSeenX_ = 0, lastSeenY_ = 0;
    int rewindEnds_ = -1;
    int routeStar_[kStarListSize];  // the route's frame at each star, -1: none
};

}  // namespace

bool loadBotRoute(const char *sourcePath, BotRoute &route, std::string &error)
{
    std::ifstream in(sourcePath);
    if (!in) {
        error = std::string("cannot read ") + sourcePath;
        return false;
    }
    std::string line;
    route = BotRoute();
    for (int number = 1; std::getline(in, line) && line != "map:" && line != "map:\r"; ++number) {
        std::istringstream words(line);
        std::string key, word;
        words >> key;
        if (key == "routeFrames:") words >> route.frames;
        if (key != "route:") continue;
        while (words >> word) {
            Waypoint w;
            if (!parseWaypoint(word, w)) {
                error = std::string(sourcePath) + ":" + std::to_string(number) + ": bad waypoint \"" + word + "\"";
                return false;
            }
            route.points.push_back(w);
        }
    }
    if (route.points.empty()) error = std::string(sourcePath) + ": no \"route:\" lines";
    return !route.points.empty();
}

std::string formatRouteLines(const BotRoute &route)
{
    std::string text = "routeFrames: " + std::to_string(route.frames) + "\n";
    const size_t perLine = 8;
    for (size_t i = 0; i < route.points.size(); ++i) {
        const Waypoint &w = route.points[i];
        char word[112];
        if (w.jump)
            std::snprintf(word, sizeof word, "%d:%.0f,%.0f,%.2f,%.2f,%d,%.0f,%.0f", w.frame, w.x, w.y, w.vx, w.vy,
                          w.steer, w.dragX, w.dragY);
        else
            std::snprintf(word, sizeof word, "%d:%.0f,%.0f,%.2f,%.2f,%d", w.frame, w.x, w.y, w.vx, w.vy, w.steer);
        text += (i % perLine == 0 ? (i ? "\nroute: " : "route: ") : " ") + std::string(word);
    }
    return text + "\n";
}

void RouteRecorder::beforeFrame(const PlaySim &play)
{
    x_ = play.ball.x;
    y_ = play.ball.y;
    vx_ = play.ball.velocity[0];
    vy_ = play.ball.velocity[1];
    charge_ = play.controls.jumpCharge;
}

void RouteRecorder::afterFrame(const PlaySim &play, const PlayInput &input)
{
    if (play.finished && !route.points.empty() && route.frames == play.frameCount) return;  // done
    route.frames = play.frameCount;
    const int frame = frame_++;
    // The steering held during the frame.
    const int steer = ((input.held & kHeldRight) ? 1 : 0) - ((input.held & kHeldLeft) ? 1 : 0);
    // A change of steering gets a waypoint of its own; after a jump or a
    // knock (a speed change no steering makes) so does the next frame.
    const bool knocked = std::fabs(play.ball.velocity[0] - lastVx_) > 0.5f;
    lastVx_ = play.ball.velocity[0];
    const bool changed = steer != steer_;
    steer_ = steer;
    const bool flicked = (input.pressed & kPressFlick) != 0;
    const bool jumped = flicked && charge_ >= 1.0f && play.controls.jumpCharge < 1.0f;
    if (flicked) {
        drag_[0] = input.flick[0];
        drag_[1] = input.flick[1];
    }
    const bool forced = sampleNext_;
    sampleNext_ = jumped || knocked;
    if (!jumped && !changed && !forced && frame - lastSample_ < kSampleFrames) return;
    // The place and speed before the frame, with what was done in it.
    route.points.push_back(
        {frame, x_, y_, vx_, vy_, steer, jumped, jumped ? (float)drag_[0] : 0.0f, jumped ? (float)drag_[1] : 0.0f});
    lastSample_ = frame;
}

bool runBot(PlaySim &play, const BotRoute &route, const BotSettings &settings, unsigned seed)
{
    play.reset();  // the level from its start, as a restart does
    Bot bot(route, play, settings, seed);
    Hands hands;
    std::vector<Sight> seen;
    const int limit = route.frames * 3 + 900;  // the frame cap, rewinds included
    bool done = false;
    for (int now = 0; now < limit && !done; ++now) {
        seen.push_back(look(play));
        bot.frame(now, seen, hands);
        if (settings.trace) bot.trace(now, play);
        const PlayInput input = hands.take();
        play.step(input);
        bot.sent(now, input, play.frame == kFrameLive);
        play.events.clear();
        done = play.finished;
        if (play.rewindMode != 0 && bot.gaveUp()) break;
    }
    bot.releaseAll(hands);  // and one more frame with the hands off
    play.step(hands.take());
    play.events.clear();
    return done;
}
