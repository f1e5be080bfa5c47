// The game's version text, shown on the main menu.
const char *gameVersion() { return "1.0"; }
