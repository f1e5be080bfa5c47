// The player bot: plays a level the way a person does, following a route
// of waypoints. It sees the ball only as it was a reaction delay ago, steers
// with the keys towards the next waypoint and flicks a jump where the route
// says, every action a little late or early and a little too strong or weak
// by seeded chance. Its share of runs that finish with every star tells how
// forgiving a level is.
#pragma once

#include <string>
#include <vector>

class PlaySim;
struct PlayInput;

// A point the ball should pass (world pixels) with the velocity it should
// have there and the steering held there (-1 left, 0, 1 right); a jump
// waypoint also carries the flick's drag (pixels).
struct Waypoint {
    int frame;  // frames since the start when the route was here
    float x, y;
    float vx, vy;
    int steer;
    bool jump;
    float dragX, dragY;
};

struct BotRoute {
    std::vector<Waypoint> points;
    int frames = 0;  // frames of live play the route takes
};

struct BotSettings {
    int reactionFrames = 12;       // ~200 ms at 60 frames per second
    int timingJitter = 4;          // each action lands 0..n frames late
    float strengthJitter = 0.06f;  // relative spread of each steer and jump
    bool trace = false;            // one line per frame on stdout
};

// Reads the "route:" lines of a level source; false with a message when a
// waypoint does not parse or there is none.
bool loadBotRoute(const char *sourcePath, BotRoute &route, std::string &error);
std::string formatRouteLines(const BotRoute &route);

// Records a route while a script plays: call before each frame's input and
// after the frame ran.
class RouteRecorder {
public:
    void beforeFrame(const PlaySim &play);
    void afterFrame(const PlaySim &play, const PlayInput &input);
    BotRoute route;

private:
    float x_ = 0, y_ = 0, vx_ = 0, vy_ = 0, charge_ = 0;
    int steer_ = 0;
    float lastVx_ = 0;         // horizontal speed after the last frame
    bool sampleNext_ = false;  // the next frame gets a waypoint
    int drag_[2] = {0, 0};     // the last flick's drag
    int frame_ = 0;            // frames recorded so far
    int lastSample_ = -1000;
};

// One run of the bot from the level's start with `seed`; true when the
// level was finished (which needs every star).
bool runBot(PlaySim &play, const BotRoute &route, const BotSettings &settings, unsigned seed);
