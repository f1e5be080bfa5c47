// WatchBar: the strip over the play screen while a kept run is watched:
// the "Replay" caption, the speed with its slower and faster buttons, and
// Back. It only shows and reports; the play state acts.
#pragma once

class GameState;
class GenericElement;
class GButton;
class GLabel;
class GPanel;

enum WatchBarAction { kWatchBarNone, kWatchBarSlower, kWatchBarFaster, kWatchBarBack };

class WatchBar {
public:
    WatchBar();
    // Builds the hidden strip under the owner's GUI root.
    void create(GameState &owner);
    void show(const char *speedText);
    void hide();
    void setSpeed(const char *speedText);
    WatchBarAction actionOf(const GenericElement *sender) const;

    GPanel *panel;  // owned by the GUI root; null before create()
    GLabel *caption;
    GLabel *speed;
    GButton *btnSlower, *btnFaster, *btnBack;
};
