// The registered names of the game's screens, for switchTo, findState,
// postEvent and each state's name(). The on-screen keyboard's name is the
// engine's (kStateVKeyb in hl/GameState.h): the manager treats it apart.
#pragma once

const char *const kStateSplash = "splash-state";
const char *const kStateMainMenu = "main-menu";
const char *const kStateOptions = "options-state";
const char *const kStateAbout = "about-state";
const char *const kStateGallery = "gallery-state";
const char *const kStateSlotBrowser = "slot-browse-state";
const char *const kStatePlay = "play-state";
const char *const kStateEditor = "dummy-state";
const char *const kStateLogin = "login-state";
const char *const kStateOnlineBrowser = "online-browser";

// The slot browser's section in the state-parameter store; the other screens'
// sections carry their state's name.
const char *const kParamsSlotBrowser = "slot-browser";
