// GalleryState ("gallery-state"): every widget kind on one screen, drawn with
// the real skin and font. A developer screen for checking the look of the
// GUI toolkit; the display tests take its screenshot.
#pragma once

#include "StateNames.h"
#include "app/GameState.h"

class GButton;
class GCheckBox;
class GRadioButton;
class GScrollBar;
class GList;
class GLabel;
class GImage;
class GPanel;
class GInputBox;
class GProgressBar;

class GalleryState : public GameState {
public:
    const char *name() const override { return kStateGallery; }
    void create() override;
    void update() override;
    void draw() override;
    void onGuiEvent(const GuiEvent &event) override;

    // The widgets, for tests.
    GPanel *panel = nullptr;           // left column: buttons, check boxes and radios
    GButton *button = nullptr;         // caption only
    GButton *iconButton = nullptr;     // icon at the left end and a caption
    GCheckBox *checkBox = nullptr;     // ticked
    GCheckBox *checkBoxOff = nullptr;  // clear
    GRadioButton *radioA = nullptr;    // one group of two
    GRadioButton *radioB = nullptr;
    GScrollBar *scrollBar = nullptr;   // horizontal, 0..1 at 0.5
    GList *list = nullptr;             // a few rows, second selected
    GLabel *label = nullptr;           // title
    GImage *image = nullptr;           // an internal skin icon
    GInputBox *inputBox = nullptr;     // with text
    GInputBox *passwordBox = nullptr;  // masked
    GProgressBar *progress = nullptr;  // 60 %
    int events = 0;                    // GUI events received
};
