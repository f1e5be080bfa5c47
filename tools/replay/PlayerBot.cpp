#include "PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "play/PlaySim.h"

namespace {

const int kSampleFrames = 10;        // a waypoint at least every 10 frames, and at every change
const float kFlickPerPixel = 0.05f;  // jump strength per pixel of drag
const float kMaxSpeed = 10.0f;       // the ball's speed limit, pixels per frame
const int kPatience = 240;           // frames the bot tries for a jump before carrying on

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

// What the bot sees of the game at one frame.
struct Sight {
    float x, y, vx, vy, charge;
    bool transit;
    bool grounded;
    bool halted;  // the rewind buttons are up: play does not run
};

Sight look(const PlaySim &play)
{
    return {play.ball.x,
            play.ball.y,
            play.ball.velocity[0],
            play.ball.velocity[1],
            play.controls.jumpCharge,
            play.controls.transit.t != 0,
            play.ball.onGround != 0,
            play.rewindMode != 0};
}

// An action decided now and carried out at `frame`.
enum ActionKind { kActSteer, kActFlick, kActKey };

struct Action {
    int frame;
    ActionKind kind;
    int steer;  // -1 left, 0 none, 1 right; for a key: the key
    bool down;  // for a key: pressed or let go
    float dragX, dragY;
};

const float kGravity = 0.15f, kDamping = 0.995f;
const float kSteerRelease = 5.7f;  // speed a released steer still adds: 0.85 + 0.85^2 + ...
const float kDeadband = 0.3f;      // speed error left alone, pixels per frame
const int kLookAhead = 4;          // frames ahead on the route the speed target is taken
const float kPull = 0.08f;         // speed per pixel of distance off the route
const float kLost = 110;           // pixels off the route that call for a rewind
const int kLostFrames = 20;        // ... when it lasts this long
const int kHistory = 256;          // frames of own steering remembered
const int kMaxRewinds = 10;        // rewinds before the bot gives the run up
const float kBackOnRoute = 24;     // pixels from the route that count as on it
const float kRewindMargin = 40;    // route frames a rewind goes back before the last good place
const int kMaxHold = 600;          // frames the rewind key is held at most
const float kAirX = 0.4f;          // weight of the sideways distance when matching a ball in the air
const int kStall = 90;             // frames the ball may stay at one place of the route
const float kAimFrames = 25;       // a jump makes up for a missed take-off place within this

class Bot {
public:
    Bot(const BotRoute &route, const BotSettings &settings, unsigned seed)
        : route_(route), settings_(settings), rng_(seed), spread_(0.0f, settings.strengthJitter)
    {
    }

    // Decides on what was seen `reactionFrames` ago and acts on what is due.
    void frame(int now, const std::vector<Sight> &seen, Hands &hands)
    {
        hands_ = &hands;
        const int at = std::max(0, (int)seen.size() - 1 - settings_.reactionFrames);
        decide(now, seen[at], (int)seen.size() - 1 - at);
        act(now, seen.back().halted);
    }

    void trace(int now, const PlaySim &play) const
    {
        std::printf("bot %d clock=%.1f pos=%.0f,%.0f vel=%.2f,%.2f guess=%.0f,%.0f,%.2f steer=%d charge=%.2f stars=%d "
                    "off=%.0f rewinds=%d\n",
                    now, clock_, play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], px_, py_, pvx_,
                    steer_, play.controls.jumpCharge, play.stars.collected, off_, rewinds_);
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

    // Where the ball is now, from the old sight and the bot's own steering
    // since then (a player knows what their hands did), rolled on along a
    // plain throw: gravity and air drag, a resting ball stays on its floor.
    void predict(const Sight &s, int age, int lead)
    {
        px_ = s.x;
        py_ = s.y;
        pvx_ = s.vx;
        float vy = s.vy;
        const bool grounded = s.grounded && std::fabs(s.vy) < 0.5f;
        for (int k = age; k > 0; --k) {
            const int f = (now_ - k + kHistory) % kHistory;
            if (!live_[f]) continue;
            roll(steerHistory_[f], grounded, &vy);
        }
        // ... and on by the frames an action usually comes late (a person
        // learns their own lag), with the keys as they are.
        for (int k = 0; k < lead; ++k) {
            roll(keySteer_, grounded, &vy);
        }
        pvy_ = grounded ? 0 : vy;
    }

    // One frame of the ball as the game moves it: steering, a move by the
    // velocity, then gravity and drag.
    void roll(float steer, bool grounded, float *vy)
    {
        pvx_ = clampf(pvx_ + steer, -kMaxSpeed, kMaxSpeed);
        px_ += pvx_;
        pvx_ *= kDamping;
        if (grounded) return;
        py_ += *vy;
        *vy = (*vy + kGravity) * kDamping;
    }

    // The place on the route nearest to the ball, near the bot's clock: the
    // clock moves on along the route with the ball (ahead when it is fast,
    // behind when it is slow), never past a jump not made yet.
    float match(float x, float y, float lo, float hi, float timeWeight, float *distance) const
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
                const float cost = d + timeWeight * std::fabs(f - (clock_ + 1));
                if (cost < best) {
                    best = cost;
                    bestClock = f;
                    *distance = d;
                }
            }
        }
        return bestClock;
    }

    // The route's place and speed at a moment of its clock.
    void routeAt(float clock, float *x, float *y, float *vx) const
    {
        const auto &p = route_.points;
        size_t k = 0;
        while (k + 1 < p.size() && p[k + 1].frame <= clock) ++k;
        const Waypoint &a = p[k], &b = p[std::min(k + 1, p.size() - 1)];
        const float t = b.frame > a.frame ? clampf((clock - a.frame) / (b.frame - a.frame), 0, 1) : 0;
        *x = a.x + (b.x - a.x) * t;
        *y = a.y + (b.y - a.y) * t;
        *vx = a.vx + (b.vx - a.vx) * t;
    }

    int routeSteer(float clock) const
    {
        const auto &p = route_.points;
        size_t k = 0;
        while (k + 1 < p.size() && p[k + 1].frame <= clock) ++k;
        return p[k].steer;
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
        now_ = now;
        if (rewinding_) watchRewind(now, s, age);
        if (route_.points.empty() || rewinding_ || s.halted || s.transit) {
            if (s.halted) seenHalt_ = true;
            // A halt the bot did not ask for (the ball left the map): wind
            // back some more and play on, as a person would.
            if (s.halted && !rewinding_ && now - age > rewindEnds_ && rewinds_ < kMaxRewinds) rewind(now);
            return;
        }
        predict(s, age, settings_.timingJitter / 2);
        airborne_ = !s.grounded;
        const Waypoint *j = nextJump();
        const float floor = jumpsMade_ > 0 ? (float)route_.points[jumpsMade_ - 1].frame : 0.0f;
        const float cap = j ? (float)j->frame : (float)route_.points.back().frame;
        if (seenHalt_) {
            // Back from a rewind: find the ball on the route anew, anywhere up to here.
            seenHalt_ = false;
            clock_ = match(px_, py_, 0, clock_ + 60, 0.0f, &off_);
            jumpsMade_ = 0;
            while (jumpsMade_ < route_.points.size() && route_.points[jumpsMade_].frame < clock_) ++jumpsMade_;
            farthest_ = clock_;
            stalled_ = 0;
            return;
        }
        clock_ = match(px_, py_, std::max(floor, clock_ - 30), std::min(cap, clock_ + 90), 0.5f, &off_);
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
        if (j && clock_ >= j->frame - 2 && tryJump(now, *j, s)) return;
        steer(now);
    }

    // Jump where the route jumped, once the charge is full and the ball is
    // at the place, aimed from the velocity it has now.
    bool tryJump(int now, const Waypoint &j, const Sight &s)
    {
        if (flickPending_ || s.charge < 1.0f) return false;
        // At the place, or as near as this pass comes: the next frame takes
        // the ball farther away.
        const float reach = (s.grounded ? 20 : 48) + std::hypot(pvx_, pvy_);
        const float d = std::hypot(px_ - j.x, py_ - j.y);
        const float next = std::hypot(px_ + pvx_ - j.x, py_ + pvy_ - j.y);
        if (d > reach || (next < d && d > 2)) return false;
        flick(now, j);
        skipJump(j);
        return true;
    }

    void skipJump(const Waypoint &j)
    {
        jumpsMade_ = (size_t)(&j - route_.points.data()) + 1;
        clock_ = (float)j.frame;
        waited_ = 0;
    }

    // Steering: the route's speed a little ahead, pulled towards the route
    // where the ball is off it, with what the keys still add after letting go.
    void steer(int now)
    {
        float rx, ry, rvx, ax, ay, avx;
        routeAt(clock_, &rx, &ry, &rvx);
        const Waypoint *j = nextJump();
        const float ahead = j ? std::min(clock_ + kLookAhead, (float)j->frame) : clock_ + kLookAhead;
        routeAt(ahead, &ax, &ay, &avx);
        const float target = avx * judgement_ + clampf((rx - px_) * kPull, -3, 3);
        const float error = target - (pvx_ + keySteer_ * kSteerRelease);
        int steer = routeSteer(clock_);  // on the route: the steering the route had there
        if (error > kDeadband)
            steer = 1;
        else if (error < -kDeadband)
            steer = -1;
        want(now, steer);
    }

    // The ball is lost: hold the rewind key until the ball is seen back on
    // the route well before where it went wrong, then let play run on.
    void rewind(int now)
    {
        ++rewinds_;
        rewinding_ = true;
        holding_ = true;
        lostFrames_ = 0;
        stalled_ = 0;
        goal_ = std::max(0.0f, lastGood_ - kRewindMargin);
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
        match(s.x, s.y, 0, goal_, 0.0f, &d);
        const bool still = std::fabs(s.x - lastSeenX_) < 0.01f && std::fabs(s.y - lastSeenY_) < 0.01f;
        lastSeenX_ = s.x;
        lastSeenY_ = s.y;
        if (d > kBackOnRoute && !still && now < rewindFrom_ + kMaxHold) return;
        holding_ = false;
        const int release = inOrder(now + late());
        pending_.push_back({release, kActKey, kKeyRewind, false, 0, 0});
        const int resume = inOrder(release + 2 + late());
        pending_.push_back({resume, kActKey, kKeyResume, true, 0, 0});
        rewindEnds_ = inOrder(resume + 1);
        pending_.push_back({rewindEnds_, kActKey, kKeyResume, false, 0, 0});
    }

    // The jump the route asks for, aimed from the velocity the ball has now:
    // the route's move in the frame after its jump (the waypoint after a
    // jump is that frame's), bent so the ball makes up for taking off beside
    // the route's place within kAimFrames.
    void flick(int now, const Waypoint &w)
    {
        const Waypoint &after = (&w)[&w + 1 < route_.points.data() + route_.points.size() ? 1 : 0];
        const float ux = after.vx / kDamping, uy = after.vy / kDamping - kGravity;
        float ix = ux + (w.x - px_) / kAimFrames - pvx_;
        float iy = uy + (w.y - py_) / kAimFrames - pvy_;
        float length = std::hypot(ix, iy) / kFlickPerPixel * strength();
        float angle = std::atan2(iy, ix) + spread_(rng_) * 0.5f;
        length = clampf(length, 52, 200);
        Action a = {inOrder(now + late()), kActFlick, 0, false, std::cos(angle) * length, std::sin(angle) * length};
        a.dragY = clampf(a.dragY, -290, 170);
        a.dragX = clampf(a.dragX, -390, 390);
        pending_.push_back(a);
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

    void act(int now, bool halted)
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
        // The game's steering ramp: 0.025 a frame up to 0.2, fading by 0.85 when let go.
        const int f = now % kHistory;
        live_[f] = !halted;
        if (halted) {
            steerHistory_[f] = 0;
            return;
        }
        keySteer_ = clampf(keySteer_ + 0.025f * steer_, -0.2f, 0.2f);
        steerHistory_[f] = keySteer_;
        if (steer_ == 0) keySteer_ *= 0.85f;
    }

    void setSteer(int steer)
    {
        if (steer == steer_) return;
        if (steer_ != 0) hands_->key(steer_ > 0 ? kKeySteerRight : kKeySteerLeft, false);
        if (steer != 0) hands_->key(steer > 0 ? kKeySteerRight : kKeySteerLeft, true);
        steer_ = steer;
    }

    const BotRoute &route_;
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
    std::vector<float> steerHistory_ = std::vector<float>(kHistory, 0.0f);  // speed steering added, by frame
    std::vector<char> live_ = std::vector<char>(kHistory, 1);               // frames play ran
    float keySteer_ = 0;
    float px_ = 0, py_ = 0, pvx_ = 0, pvy_ = 0;  // the ball now, as the bot guesses it
    float off_ = 0;                              // distance from the route
    int now_ = 0;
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
    float goal_ = 0;      // the route's time a rewind goes back to
    float lastGood_ = 0;  // the route's time the ball was last on the route
    float lastSeenX_ = 0, lastSeenY_ = 0;
    int rewindEnds_ = -1;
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
    Bot bot(route, settings, seed);
    Hands hands;
    std::vector<Sight> seen;
    const int limit = route.frames * 3 + 900;  // the frame cap, rewinds included
    bool done = false;
    for (int now = 0; now < limit && !done; ++now) {
        seen.push_back(look(play));
        bot.frame(now, seen, hands);
        if (settings.trace) bot.trace(now, play);
        play.step(hands.take());
        play.events.clear();
        done = play.finished;
        if (play.rewindMode != 0 && bot.gaveUp()) break;
    }
    bot.releaseAll(hands);  // and one more frame with the hands off
    play.step(hands.take());
    play.events.clear();
    return done;
}
