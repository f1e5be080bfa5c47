#include "gui/MessageBox.h"

#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GuiOwner.h"
#include "gui/GuiSkin.h"
#include "render/Renderer.h"

namespace {

GLabel *makeLabel(GuiOwner *owner, GPanel *panel, const char *caption)
{
    GLabel *label = new GLabel(owner);
    label->align = 2;
    label->setText(caption);
    label->setSize(0.8f * panel->width, 50);
    label->textSize = 37.5f;
    panel->addChild(label);
    return label;
}

GButton *makeButton(GuiOwner *owner, GPanel *panel, const char *caption, const char *tag, float centreX)
{
    GButton *b = new GButton(owner);
    b->id = 1;
    b->setText(caption);
    b->setSize(0.4f * panel->width, 0.3f * panel->height);
    b->setPosition(centreX - b->width / 2, panel->height - b->height - 20);
    b->textSize = 30;
    b->textColour = skinTextColour();
    if (tag && owner) {
        b->langTag = tag;
        owner->bindText(tag, &b->text);
    }
    panel->addChild(b);
    return b;
}

// A message broken into two lines runs down from under the title at this
// size, so that both lines stay above the buttons.
const float kBrokenMessageSize = 30;

// Panel, text and title; the buttons are added by the callers.
DialogParts makeDialog(const char *title, const char *text, GuiOwner *owner)
{
    const Viewport *view = currentViewport();
    const float W = view->logicalWidth, H = view->logicalHeight;
    DialogParts parts = {};
    GPanel *panel = new GPanel(owner);
    panel->skin = skinFilledPanelFrame();
    panel->fillCentre = true;
    panel->interactive = false;
    panel->setSize(W / 2, H / 2);
    panel->setPosition(W / 4, H / 4);
    panel->setHideOffset(0, 1.1f * H - H / 4);
    parts.panel = panel;
    parts.text = makeLabel(owner, panel, text);
    parts.text->maxLines = 2;                         // messages break into two lines before they shrink to the floor
    parts.text->brokenLineSize = kBrokenMessageSize;  // two lines fit between title and buttons
    parts.text->setPosition((parts.panel->width - parts.text->width) / 2, 0.3f * panel->height);
    parts.title = makeLabel(owner, panel, title);
    parts.title->setPosition(parts.text->x, parts.text->y - parts.text->height + 10);
    return parts;
}

}  // namespace

DialogParts createMessageBox(const char *title, const char *text, GuiOwner *owner)
{
    DialogParts parts = makeDialog(title, text, owner);
    parts.first = makeButton(owner, parts.panel, "OK", "_G_OK", parts.panel->width / 2);
    return parts;
}

DialogParts createQuestionBox(const char *title, const char *text, GuiOwner *owner, bool translate)
{
    DialogParts parts = makeDialog(title, text, owner);
    const float centre = parts.panel->width / 2;
    const float half = 0.4f * parts.panel->width / 2;
    parts.first = makeButton(owner, parts.panel, "Yes", translate ? "_G_YES" : nullptr, centre - half);
    parts.second = makeButton(owner, parts.panel, "No", translate ? "_G_NO" : nullptr, centre + half);
    return parts;
}
