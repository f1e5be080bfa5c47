#include "PlayerBot.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "ReplayScript.h"
#include "hl/MainLoop.h"
#include "hl/StateManager.h"
#include "play/PlayState.h"

namespace {

const int kSampleFrames = 15;        // a waypoint every quarter second of play
const float kSteerPerFrame = 0.2f;   // the most one frame of steering adds
const float kFlickPerPixel = 0.05f;  // jump strength per pixel of drag
const int kFlickOrigin[2] = {400, 300};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool parseWaypoint(const std::string &word, Waypoint &w)
{
    float v[6];
    char tail = 0;
    int n = std::sscanf(word.c_str(), "%f,%f,%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail);
    if (n != 4 && n != 6) return false;
    w = {v[0], v[1], v[2], v[3], n == 6, n == 6 ? v[4] : 0, n == 6 ? v[5] : 0};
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

    void releaseAll()
    {
        setSteer(0);
    }

private:
    int late() { return std::uniform_int_distribution<int>(0, settings_.timingJitter)(rng_); }
    float strength() { return 1.0f + spread_(rng_); }

    // Where the ball is now, from the old sight and the bot's own steering
    // since then (a player knows what their hands did).
    void predict(const Sight &s, int age, float *x, float *vx)
    {
        *x = s.x;
        *vx = s.vx;
        for (int k = age; k > 0; --k) {
            *vx += kSteerPerFrame * keyHistory_[(keyHistory_.size() - k) % keyHistory_.size()];
            *x += *vx;
        }
    }

    void advance(const Sight &s)
    {
        const auto &points = route_.points;
        while (next_ + 1 < points.size() && !points[next_].jump) {
            const Waypoint &w = points[next_], &after = points[next_ + 1];
            const float d = std::hypot(s.x - w.x, s.y - w.y), dAfter = std::hypot(s.x - after.x, s.y - after.y);
            bool reached = std::fabs(s.x - w.x) < 40 && std::fabs(s.y - w.y) < 56;
            if (!reached && !(dAfter < d && dAfter < 96)) break;
            ++next_;
        }
    }

    void decide(int now, const Sight &s, int age)
    {
        if (s.transit || route_.points.empty()) {
            want(now, 0);
            return;
        }
        advance(s);
        const Waypoint &w = route_.points[next_];
        float x, vx;
        predict(s, age, &x, &vx);
        if (w.jump && !flickPending_ && s.charge >= 1.0f && std::fabs(x - w.x) < 12 + std::fabs(vx) &&
            std::fabs(s.y - w.y) < 40) {
            flick(now, w, vx, s.vy);
            return;
        }
        float desired = (w.vx + clampf((w.x - x) * 0.04f, -3, 3)) * strength();
        float error = desired - vx;
        want(now, error > 0.3f ? 1 : (error < -0.3f ? -1 : 0));
    }

    // The jump the route asks for, aimed from the velocity the ball has now.
    void flick(int now, const Waypoint &w, float vx, float vy)
    {
        float ix = w.vx + w.dragX * kFlickPerPixel - vx;
        float iy = w.vy + w.dragY * kFlickPerPixel - vy;
        float length = std::hypot(ix, iy) / kFlickPerPixel * strength();
        float angle = std::atan2(iy, ix) + spread_(rng_) * 0.5f;
        length = clampf(length, 52, 200);
        Action a = {now + late(), true, 0, std::cos(angle) * length, std::sin(angle) * length};
        a.dragY = clampf(a.dragY, -290, 170);
        a.dragX = clampf(a.dragX, -390, 390);
        pending_.push_back(a);
        flickPending_ = true;
        if (next_ + 1 < route_.points.size()) ++next_;
    }

    void want(int now, int steer)
    {
        if (steer == decided_) return;
        decided_ = steer;
        pending_.push_back({now + late(), false, steer, 0, 0});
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
        keyHistory_[now % keyHistory_.size()] = (float)steer_;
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
    std::vector<float> keyHistory_ = std::vector<float>(64, 0.0f);   // steering held, by frame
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
            std::snprintf(word, sizeof word, "%.0f,%.0f,%.1f,%.1f,%.0f,%.0f", w.x, w.y, w.vx, w.vy, w.dragX, w.dragY);
        else
            std::snprintf(word, sizeof word, "%.0f,%.0f,%.1f,%.1f", w.x, w.y, w.vx, w.vy);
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
    const bool jumped = player.pointerUps() > ups_ && charge_ >= 1.0f && play.controls.jumpCharge < 1.0f;
    if (jumped) {
        const int *drag = player.lastDrag();
        route.points.push_back({x_, y_, vx_, vy_, true, (float)drag[0], (float)drag[1]});
        lastSample_ = play.frameCount;
        return;
    }
    if (play.controls.transit.t != 0) return;
    if (play.finished || play.frameCount - lastSample_ >= kSampleFrames) {
        if (play.finished && !route.points.empty() && !route.points.back().jump &&
            route.points.back().x == play.ball.x && route.points.back().y == play.ball.y)
            return;
        route.points.push_back({play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1], false, 0, 0});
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
        if (!runLoopIteration()) break;
        done = play.finished;
        if (play.rewindMode != 0) break;   // off the map: the run is lost
    }
    bot.releaseAll();
    injectPointer(SDL_MOUSEBUTTONUP, kFlickOrigin[0], kFlickOrigin[1]);
    runLoopIteration();
    return done;
}
