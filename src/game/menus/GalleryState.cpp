/*
 * Builds one instance of each GUI widget kind in create() at fixed places on an 800 by 480 screen,
 * and keeps pointers so tests can inspect them. After creation nothing changes: update() does
 * nothing, draw() only paints the flat backdrop, and onGuiEvent() only counts events.
 */
#include "menus/GalleryState.h"

#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GImage.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GList.h"
#include "gui/GPanel.h"
#include "gui/GProgressBar.h"
#include "gui/GRadioButton.h"
#include "gui/GScrollBar.h"
#include "gui/GuiSkin.h"
#include "render/Renderer.h"

namespace {
// Creates a widget for the given state, sizes it, places it in parent coordinates and attaches it
// under parent. It is used for every widget whose constructor takes only the state.
template <class T> T *add(GameState *owner, GenericElement *parent, float x, float y, float w, float h)
{
    T *e = new T(owner);
    e->setSize(w, h);
    e->setPosition(x, y);
    parent->addChild(e);
    return e;
}
}  // namespace

void GalleryState::create()
{
    GenericElement *root = guiRoot();
    label = add<GLabel>(this, root, 0, 4, 800, 40);
    label->setText("Widget gallery");
    label->textSize = 30;

    // The left panel holds both buttons, both check boxes and a nested framed group, and child
    // positions such as (20, 20) are relative to it.
    panel = add<GPanel>(this, root, 10, 50, 300, 420);
    panel->skin = skinFilledPanelFrame();
    panel->fillCentre = true;
    button = add<GButton>(this, panel, 20, 20, 260, 56);
    button->setText("Button");
    button->id = 1;
    iconButton = add<GButton>(this, panel, 20, 90, 260, 56);
    iconButton->setText("Icon left");
    iconButton->icon = skinInternalIcon(0);
    iconButton->iconLeft = true;
    iconButton->id = 2;
    checkBox = add<GCheckBox>(this, panel, 20, 165, 260, 40);
    checkBox->setText("Checked");
    checkBox->setChecked(true);
    checkBoxOff = add<GCheckBox>(this, panel, 20, 215, 260, 40);
    checkBoxOff->setText("Not checked");
    GPanel *group = add<GPanel>(this, panel, 10, 265, 280, 140);
    group->skin = skinPanelFrame();
    // The two radio buttons share the inner group panel; selecting radioB last leaves B chosen.
    radioA = add<GRadioButton>(this, group, 15, 20, 250, 40);
    radioA->setText("Choice A");
    radioB = add<GRadioButton>(this, group, 15, 75, 250, 40);
    radioB->setText("Choice B");
    radioB->select();

    // Built by hand because its constructor takes a range and further arguments: range 0..1, thumb
    // set to the middle.
    scrollBar = new GScrollBar(this, 0, 1, nullptr, false, 3);
    scrollBar->setSize(460, 48);
    scrollBar->setPosition(325, 55);
    scrollBar->setValue(0.5f);
    root->addChild(scrollBar);

    list = add<GList>(this, root, 325, 115, 300, 200);
    list->textSize = 30;
    for (const char *row : {"First row", "Second row", "Third row", "Fourth row", "Fifth row"}) list->addItem(row);
    // Index 1 is the second of the five rows.
    list->setSelection(1);

    image = add<GImage>(this, root, 640, 115, 145, 145);
    image->icon = skinInternalIcon(1);

    inputBox = add<GInputBox>(this, root, 325, 330, 225, 60);
    inputBox->setText("Hello");
    passwordBox = add<GInputBox>(this, root, 560, 330, 225, 60);
    passwordBox->setText("secret");
    passwordBox->passwordMask = '*';
    passwordBox->skin = skinFilledPanelFrame();
    passwordBox->fillCentre = true;

    progress = add<GProgressBar>(this, root, 325, 405, 460, 52.5f);
    progress->setProgress(0.6f);
    // Keyboard navigation covers every widget under the root.
    setKeyScope(root);
}

void GalleryState::update() {}

void GalleryState::draw()
{
    const Colour background = {0.1f, 0.12f, 0.16f};
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &background, 1);
    setBlendMode(Alpha);
}

void GalleryState::onGuiEvent(const GuiEvent &) { events++; }
