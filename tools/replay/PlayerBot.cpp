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

const int kSampleFrames = 5;         // a waypoint every 5 frames of play
const float kFlickPerPixel = 0.05f;  // jump strength per pixel of drag
const float kMaxSpeed = 10.0f;       // the ball's speed limit, pixels per frame
const size_t kLookAhead = 6;         // waypoints the bot looks ahead on the route
const float kCorrection = 0.8f;      // speed error that overrides the learned steering
const int kFlickOrigin[2] = {400, 300};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool parseWaypoint(const std::string &word, Waypoint &w)
{
    float v[7];
    char tail = 0;
    int n = std::sscanf(word.c_str(), "%f,%f,%f,%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        &tail);
    if ((n != 5 && n != 7) || (v[4] != -1 && v[4] != 0 && v[4] != 1)) return false;
    w = {v[0], v[1], v[2], v[3], (int)v[4], n == 7, n == 7 ? v[5] : 0, n == 7 ? v[6] : 0};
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
        std::printf("bot %d pos=%.0f,%.0f vel=%.2f,%.2f waypoint=%zu steer=%d charge=%.2f stars=%d\n", now,
                    play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], next_, steer_,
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

    // Where on the route the ball is: the waypoint a little ahead that
    // matches its place and speed best (never past a jump still to make).
    void advance(float x, float y, float vx)
    {
        const auto &points = route_.points;
        size_t best = next_;
        float bestCost = 1e30f;
        for (size_t k = next_; k < points.size() && k < next_ + kLookAhead; ++k) {
            const Waypoint &w = points[k];
            const float cost = std::fabs(x - w.x) + std::fabs(y - w.y) + 8 * std::fabs(vx - w.vx);
            if (cost < bestCost) {
                bestCost = cost;
                best = k;
            }
            if (w.jump) break;
        }
        next_ = best;
    }

    void decide(int now, const Sight &s, int age)
    {
        now_ = now;
        if (s.transit || route_.points.empty()) {
            want(now, 0);
            return;
        }
        float x, y, vx;
        predict(s, age, &x, &y, &vx);
        advance(x, y, vx);
        const Waypoint &w = route_.points[next_];
        waited_ = next_ == waitingFor_ ? waited_ + 1 : 0;   // impatience at a jump not yet made
        waitingFor_ = next_;
        // A jump is made from where the route made it, moving about as fast.
        if (w.jump && !flickPending_ && s.charge >= 1.0f && std::fabs(x - w.x) < 8 + std::fabs(vx) &&
            std::fabs(y - w.y) < 72 && std::fabs(vx - w.vx) < 0.3f + 0.15f * std::fabs(w.vx) + 0.02f * waited_) {
            flick(now, w, vx, s.vy);
            return;
        }
        // The learned steering, corrected when the ball is clearly off.
        const float error = (w.vx + clampf((w.x - x) * 0.03f, -2, 2)) * strength() - vx;
        int steer = w.steer;
        if (error > kCorrection) steer = 1;
        else if (error < -kCorrection) steer = -1;
        want(now, steer);
    }

    // The jump the route asks for, aimed from the velocity the ball has now.
    void flick(int now, const Waypoint &w, float vx, float vy)
    {
        float ix = w.vx + w.dragX * kFlickPerPixel - vx;
        float iy = w.vy + w.dragY * kFlickPerPixel - vy;
        float length = std::hypot(ix, iy) / kFlickPerPixel * strength();
        float angle = std::atan2(iy, ix) + spread_(rng_) * 0.5f;
        length = clampf(length, 52, 200);
        Action a = {inOrder(now + late()), true, 0, std::cos(angle) * length, std::sin(angle) * length};
        a.dragY = clampf(a.dragY, -290, 170);
        a.dragX = clampf(a.dragX, -390, 390);
        pending_.push_back(a);
        flickPending_ = true;
        if (next_ + 1 < route_.points.size()) ++next_;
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
    size_t next_ = 0;                 // waypoint steered for
    int decided_ = 0, steer_ = 0;     // steering decided, and held now
    bool flickPending_ = false;
    std::vector<Action> pending_;
    std::vector<float> steerHistory_ = std::vector<float>(64, 0.0f);   // speed steering added, by frame
    float keySteer_ = 0;
    int now_ = 0;
    int lastPlanned_ = 0;
    size_t waitingFor_ = 0;
    int waited_ = 0;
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
        char word[96];
        if (w.jump)
            std::snprintf(word, sizeof word, "%.0f,%.0f,%.2f,%.2f,%d,%.0f,%.0f", w.x, w.y, w.vx, w.vy, w.steer, w.dragX,
                          w.dragY);
        else
            std::snprintf(word, sizeof word, "%.0f,%.0f,%.2f,%.2f,%d", w.x, w.y, w.vx, w.vy, w.steer);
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
    route.frames = play.frameCount;
    // The steering held during the frame, as the play state read it.
    steer_ = (isKeyDown(kKeySteerRight) || isKeyDown(kKeyRight) ? 1 : 0) -
             (isKeyDown(kKeySteerLeft) || isKeyDown(kKeyLeft) ? 1 : 0);
    const bool jumped = player.pointerUps() > ups_ && charge_ >= 1.0f && play.controls.jumpCharge < 1.0f;
    if (jumped) {
        const int *drag = player.lastDrag();
        route.points.push_back({x_, y_, vx_, vy_, steer_, true, (float)drag[0], (float)drag[1]});
        lastSample_ = play.frameCount;
        return;
    }
    if (play.controls.transit.t != 0) return;
    if (play.finished || play.frameCount - lastSample_ >= kSampleFrames) {
        if (play.finished && !route.points.empty() && !route.points.back().jump &&
            route.points.back().x == play.ball.x && route.points.back().y == play.ball.y)
            return;
        route.points.push_back(
            {play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], steer_, false, 0, 0});
        lastSample_ = play.frameCount;
    }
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
