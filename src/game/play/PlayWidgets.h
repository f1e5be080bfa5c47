// The play screen's overlay widgets and the null-safe moves the play logic
// makes with them (slide in, slide out, or jump at once).
#pragma once

class GenericElement;
class GButton;
class GCheckBox;
class GLabel;
class NamedTable;

// Any widget may be null (no descriptor, headless tools): every use checks.
struct PlayWidgets {
    NamedTable *table;  // the descriptor's name table (owned)
    GenericElement *btnPause;
    GenericElement *pauseMenu;
    GenericElement *btnReset;
    GenericElement *btnEdit;
    GenericElement *btnExit;
    GenericElement *btnResume;
    GenericElement *settings;
    GCheckBox *chkGravity;
    GCheckBox *chkLighting;
    GCheckBox *chkFlare;
    GenericElement *btnRevBack;
    GenericElement *btnRevFwd;
    GenericElement *btnPlay;
    GButton *btnOptions;  // made in code
    GButton *btnLeft;
    GButton *btnRight;
    GButton *btnVoteUp;
    GButton *btnVoteDown;
    GenericElement *spinner;
    GButton *btnNext;
    GenericElement *restartDialog;  // dialog panels
    GenericElement *exitDialog;
    GenericElement *restartYes, *restartNo;
    GenericElement *exitYes, *exitNo;
    int steerIdleSteps;  // logic steps since a steering pad was last held
    GenericElement *voteDialog;  // thanks (or the failure) after a vote from the pause menu
    GLabel *voteLine;
    GenericElement *voteOk;
};

// Slide to the shown / hidden position (elements without a hide offset stay put).
void slideIn(GenericElement *element);
void slideOut(GenericElement *element);
// The same without sliding.
void showNow(GenericElement *element);
void hideNow(GenericElement *element);
// At (or sliding to) the shown position; false for null.
bool isShown(const GenericElement *element);
