#include "PlayerBot.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "ReplayScript.h"
#include "hl/Input.h"
#include "hl/MainLoop.h"
#include "hl/StateManager.h"
#include "play/PlayState.h"

namespace {

const int kSampleFrames = 10;        // a waypoint at least every 10 frames, and at every change
const float kFlickPerPixel = 0.05f;  // jump strength per pixel of drag
const float kMaxSpeed = 10.0f;       // the ball's speed limit, pixels per frame
const int kPatience = 240;           // frames the bot tries for a jump before carrying on
const float kCorrection = 0.8f;      // speed error that overrides the learned steering
const int kFlickOrigin[2] = {400, 300};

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
};

Sight look(const PlayState &play)
{
    return {play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], play.controls.jumpCharge,
            play.controls.transit.t != 0};
}

// An action decided now and carried out at `frame`.
struct Action {
    int frame;
    bool flick;
    int steer;          // -1 left, 0 none, 1 right
    float dragX, dragY;
};

class Bot {
public:
    Bot(const BotRoute &route, const BotSettings &settings, unsigned seed)
        : route_(route), settings_(settings), rng_(seed), spread_(0.0f, settings.strengthJitter)
    {
    }

    // Decides on what was seen `reactionFrames` ago and acts on what is due.
    void frame(int now, const std::vector<Sight> &seen)
    {
        const int at = std::max(0, (int)seen.size() - 1 - settings_.reactionFrames);
        decide(now, seen[at], (int)seen.size() - 1 - at);
        act(now);
    }

    void trace(int now, const PlayState &play) const
    {
        std::printf("bot %d clock=%d pos=%.0f,%.0f vel=%.2f,%.2f waypoint=%zu steer=%d charge=%.2f stars=%d\n", now,
                    clock_, play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], cursor_, steer_,
                    play.controls.jumpCharge, play.stars.collected);
    }

    void releaseAll()
    {
        setSteer(0);
    }

private:
    int late() { return std::uniform_int_distribution<int>(0, settings_.timingJitter)(rng_); }
    float strength() { return 1.0f + spread_(rng_); }

    // Where the ball is now, from the old sight and the bot's own steering
    // since then (a player knows what their hands did).
    void predict(const Sight &s, int age, float *x, float *y, float *vx)
    {
        *x = s.x;
        *y = s.y + s.vy * age;
        *vx = s.vx;
        for (int k = age; k > 0; --k) {
            *vx = clampf(*vx + steerHistory_[(steerHistory_.size() + now_ - k) % steerHistory_.size()], -kMaxSpeed,
                         kMaxSpeed);
            *x += *vx;
        }
    }

    // The route at its own clock: the last waypoint at or before `clock`,
    // and the place and speed there, between two waypoints in proportion
    // (knocks and jumps have waypoints of their own on both sides).
    size_t routeAt(int clock, float *x, float *vx) const
    {
        const auto &points = route_.points;
        size_t k = cursor_;
        while (k + 1 < points.size() && points[k + 1].frame <= clock) ++k;
        const Waypoint &a = points[k];
        const Waypoint &b = points[std::min(k + 1, points.size() - 1)];
        const float t = b.frame > a.frame ? clampf((float)(clock - a.frame) / (b.frame - a.frame), 0, 1) : 0;
        *x = a.x + (b.x - a.x) * t;
        *vx = a.vx + (b.vx - a.vx) * t;
        return k;
    }

    // The next jump still to make; the route's size when none is left.
    size_t nextJump() const
    {
        size_t k = jumpsMade_;
        while (k < route_.points.size() && !route_.points[k].jump) ++k;
        return k;
    }

    void decide(int now, const Sight &s, int age)
    {
        now_ = now;
        if (route_.points.empty()) return;
        float x, y, vx;
        predict(s, age, &x, &y, &vx);
        const size_t jump = nextJump();
        const Waypoint *j = jump < route_.points.size() ? &route_.points[jump] : nullptr;
        // The route's clock waits at a jump not made yet, for a while.
        if (j && clock_ >= j->frame && waited_ < kPatience) ++waited_;
        else ++clock_;
        if (j && waited_ >= kPatience) {
            jumpsMade_ = jump + 1;   // given up: carry on without it
            waited_ = 0;
        }
        if (s.transit) {
            want(now, 0);
            return;
        }
        // Jump at the route's moment, or a little early where the ball comes
        // closest to the place.
        const bool closest = j && std::fabs(x + vx - j->x) >= std::fabs(x - j->x);
        if (j && !flickPending_ && (clock_ >= j->frame || (clock_ >= j->frame - 3 && closest)) && s.charge >= 1.0f &&
            std::fabs(x - j->x) < 8 + std::fabs(vx) && std::fabs(y - j->y) < 72 &&
            std::fabs(vx - j->vx) < 0.3f + 0.15f * std::fabs(j->vx) + 0.02f * waited_) {
            flick(now, *j, vx, s.vy);
            jumpsMade_ = jump + 1;
            clock_ = j->frame;
            waited_ = 0;
            j = nullptr;
        }
        float rx, rvx;
        int steer = 0;
        if (j && clock_ >= j->frame) {
            rx = j->x;     // waiting at the jump: back to its place
            rvx = j->vx;
        } else {
            cursor_ = routeAt(clock_, &rx, &rvx);
            steer = route_.points[cursor_].steer;   // the steering learned for this moment
        }
        // ... corrected when the ball is clearly off.
        const float error = (rvx + clampf((rx - x) * 0.03f, -2, 2)) * strength() - vx;
        if (error > kCorrection) steer = 1;
        else if (error < -kCorrection) steer = -1;
        want(now, steer);
    }

    // The jump the route asks for, aimed from the velocity the ball has now.
    void flick(int now, const Waypoint &w, float vx, float vy)
    {
        // The game's flick: 0.05 a pixel of drag, at most 10.
        const float drag = std::hypot(w.dragX, w.dragY);
        const float push = drag > 0 ? std::min(drag * kFlickPerPixel, kMaxSpeed) / drag : 0.0f;
        float ix = w.vx + w.dragX * push - vx;
        float iy = w.vy + w.dragY * push - vy;
        float length = std::hypot(ix, iy) / kFlickPerPixel * strength();
        float angle = std::atan2(iy, ix) + spread_(rng_) * 0.5f;
        length = clampf(length, 52, 200);
        Action a = {inOrder(now + late()), true, 0, std::cos(angle) * length, std::sin(angle) * length};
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
        pending_.push_back({inOrder(now + late()), false, steer, 0, 0});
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
            if (a.flick) {
                injectPointer(SDL_MOUSEMOTION, kFlickOrigin[0], kFlickOrigin[1]);
                injectPointer(SDL_MOUSEBUTTONDOWN, kFlickOrigin[0], kFlickOrigin[1]);
                int x = kFlickOrigin[0] + (int)std::lround(a.dragX), y = kFlickOrigin[1] + (int)std::lround(a.dragY);
                injectPointer(SDL_MOUSEMOTION, x, y);
                injectPointer(SDL_MOUSEBUTTONUP, x, y);
                flickPending_ = false;
            } else {
                setSteer(a.steer);
            }
        }
        // The game's steering ramp: 0.025 a frame up to 0.2, fading by 0.85 when let go.
        keySteer_ = clampf(keySteer_ + 0.025f * steer_, -0.2f, 0.2f);
        steerHistory_[now % steerHistory_.size()] = keySteer_;
        if (steer_ == 0) keySteer_ *= 0.85f;
    }

    void setSteer(int steer)
    {
        if (steer == steer_) return;
        if (steer_ != 0) injectKey(steer_ > 0 ? kKeySteerRight : kKeySteerLeft, false);
        if (steer != 0) injectKey(steer > 0 ? kKeySteerRight : kKeySteerLeft, true);
        steer_ = steer;
    }

    const BotRoute &route_;
    BotSettings settings_;
    std::mt19937 rng_;
    std::normal_distribution<float> spread_;
    int clock_ = -1;                  // the route's time the bot is at
    size_t cursor_ = 0;               // waypoint at or before the clock
    size_t jumpsMade_ = 0;            // waypoints before this need no jump any more
    int decided_ = 0, steer_ = 0;     // steering decided, and held now
    bool flickPending_ = false;
    std::vector<Action> pending_;
    std::vector<float> steerHistory_ = std::vector<float>(64, 0.0f);   // speed steering added, by frame
    float keySteer_ = 0;
    int now_ = 0;
    int lastPlanned_ = 0;
    int waited_ = 0;                  // frames the clock has waited at a jump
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
            std::snprintf(word, sizeof word, "%d:%.0f,%.0f,%.2f,%.2f,%d,%.0f,%.0f", w.frame, w.x, w.y, w.vx, w.vy, w.steer,
                          w.dragX, w.dragY);
        else
            std::snprintf(word, sizeof word, "%d:%.0f,%.0f,%.2f,%.2f,%d", w.frame, w.x, w.y, w.vx, w.vy, w.steer);
        text += (i % perLine == 0 ? (i ? "\nroute: " : "route: ") : " ") + std::string(word);
    }
    return text + "\n";
}

void RouteRecorder::beforeFrame(const PlayState &play, const ReplayPlayer &player)
{
    x_ = play.ball.x;
    y_ = play.ball.y;
    vx_ = play.ball.velocity[0];
    vy_ = play.ball.velocity[1];
    charge_ = play.controls.jumpCharge;
    ups_ = player.pointerUps();
}

void RouteRecorder::afterFrame(const PlayState &play, const ReplayPlayer &player)
{
    if (play.finished && !route.points.empty() && route.frames == play.frameCount) return;   // done
    route.frames = play.frameCount;
    const int frame = frame_++;
    // The steering held during the frame, as the play state read it.
    const int steer = (isKeyDown(kKeySteerRight) || isKeyDown(kKeyRight) ? 1 : 0) -
                      (isKeyDown(kKeySteerLeft) || isKeyDown(kKeyLeft) ? 1 : 0);
    // A change of steering gets a waypoint of its own; after a jump or a
    // knock (a speed change no steering makes) so does the next frame.
    const bool knocked = std::fabs(play.ball.velocity[0] - lastVx_) > 0.5f;
    lastVx_ = play.ball.velocity[0];
    const bool changed = steer != steer_;
    steer_ = steer;
    const bool jumped = player.pointerUps() > ups_ && charge_ >= 1.0f && play.controls.jumpCharge < 1.0f;
    const bool forced = sampleNext_;
    sampleNext_ = jumped || knocked;
    if (!jumped && !changed && !forced && frame - lastSample_ < kSampleFrames) return;
    // The place and speed before the frame, with what was done in it.
    const int *drag = player.lastDrag();
    route.points.push_back({frame, x_, y_, vx_, vy_, steer, jumped, jumped ? (float)drag[0] : 0.0f,
                            jumped ? (float)drag[1] : 0.0f});
    lastSample_ = frame;
}

bool runBot(PlayState &play, const BotRoute &route, const BotSettings &settings, unsigned seed)
{
    switchTo(&play, kSlideNone);   // the level from its start, as a restart does
    Bot bot(route, settings, seed);
    std::vector<Sight> seen;
    const int limit = route.frames * 2 + 600;
    bool done = false;
    for (int now = 0; now < limit && !done; ++now) {
        seen.push_back(look(play));
        bot.frame(now, seen);
        if (settings.trace) bot.trace(now, play);
        if (!runLoopIteration()) break;
        done = play.finished;
        if (play.rewindMode != 0) break;   // off the map: the run is lost
    }
    bot.releaseAll();
    injectPointer(SDL_MOUSEBUTTONUP, kFlickOrigin[0], kFlickOrigin[1]);
    runLoopIteration();
    return done;
}
