/*
 * Builds a widget tree from an XML descriptor whose root is gui. Elements are walked in document
 * order, and each named element becomes a widget: it is created, given its caption, size, text
 * size, colours and icon, attached to the parent, placed, and then registered by name. Panels
 * recurse into their own children. A layout element arranges the children its panel already has. A
 * counter shared across the whole tree caps the number of elements processed, and the name table
 * is the result.
 */
#include "gui/GuiLoader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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
#include "gui/GuiOwner.h"
#include "gui/GuiSkin.h"
#include "util/ArchiveFS.h"
#include "util/Log.h"
#include "util/NamedTable.h"

bool parseGuiColour(const char *text, Colour *colour)
{
    // The text must be exactly six hex digits; "FF8000" gives (1, 128/255, 0). A value of zero is
    // rejected, so "000000" leaves the colour unchanged.
    if (!text || std::strlen(text) != 6) return false;
    unsigned rgb = 0;
    if (std::sscanf(text, "%X", &rgb) != 1 || rgb == 0) return false;
    *colour = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
    return true;
}

GenericElement *guiElement(NamedTable *table, const char *name)
{
    // A null table gives null, so lookups can be chained on a failed load.
    return table ? static_cast<GenericElement *>(table->find(name)) : nullptr;
}

namespace {

// One descriptor being loaded.
struct Loader {
    GuiOwner *owner;           // owner of every widget
    NamedTable *names;         // result
    float defTextSize;         // `defTextSize` of the gui element, 0 when absent
    int processed;             // elements seen, at most kGuiMaxElements
    int nextId;                // ids of interactive widgets, from 1
    GenericElement *previous;  // widget created last ("#" references)
    bool bailed;               // the element limit was hit
};

const char *textAttr(const tinyxml2::XMLElement *e, const char *name)
{
    const char *value = e->Attribute(name);
    // Absent attributes read as an empty string, so callers can test the first character or build
    // a std::string without checking for null.
    return value ? value : "";
}

int intAttr(const tinyxml2::XMLElement *e, const char *name)
{
    int value = 0;
    // An absent or unparsable attribute leaves value untouched, so the result is 0.
    e->QueryIntAttribute(name, &value);
    return value;
}

float floatAttr(const tinyxml2::XMLElement *e, const char *name, float fallback = 0)
{
    double value = fallback;
    e->QueryDoubleAttribute(name, &value);
    return (float)value;
}

// The first of two attribute spellings that is present wins over the other.
float pairAttr(const tinyxml2::XMLElement *e, const char *preferred, const char *other)
{
    // When neither spelling is present the result is 0, which callers treat as "keep the default".
    if (e->Attribute(preferred)) return floatAttr(e, preferred);
    return floatAttr(e, other);
}

// Creates the widget of a tag with its kind's defaults; null for unknown tags.
GenericElement *createWidget(Loader &L, const std::string &tag, const tinyxml2::XMLElement *e)
{
    // Buttons, check boxes, radios, scrollbars and lists take consecutive ids from nextId in
    // document order, starting at 1. The other kinds are given no id here.
    GuiOwner *o = L.owner;
    if (tag == "button") {
        GButton *b = new GButton(o);
        b->id = L.nextId++;
        return b;
    }
    if (tag == "checkbox" || tag == "radio") {
        GCheckBox *c = tag == "radio" ? new GRadioButton(o) : new GCheckBox(o);
        c->id = L.nextId++;
        return c;
    }
    if (tag == "scrollbar") {
        const float min = floatAttr(e, "min", 0), max = floatAttr(e, "max", 1);
        GScrollBar *s = new GScrollBar(o, min, max, nullptr, intAttr(e, "vertical") > 0, L.nextId++);
        // Starts the scrollbar at 0 whatever its range.
        s->ownValue = 0;
        return s;
    }
    if (tag == "list") {
        GList *l = new GList(o);
        l->id = L.nextId++;
        return l;
    }
    if (tag == "label") {
        GLabel *l = new GLabel(o);
        // Without the attribute the alignment is 2; an explicit textAlign="0" gives 0.
        l->align = e->Attribute("textAlign") ? intAttr(e, "textAlign") : 2;
        return l;
    }
    if (tag == "image") {
        GImage *i = new GImage(o);
        intAttr(e, "stretch");  // read; images keep their centred square form
        return i;
    }
    if (tag == "panel") {
        GPanel *p = new GPanel(o);
        const bool filled = intAttr(e, "filled") != 0;
        // skinless wins over filled; a skinless panel is still filled when filled is set.
        p->skin = intAttr(e, "skinless") > 0 ? nullptr : filled ? skinFilledPanelFrame() : skinPanelFrame();
        p->fillCentre = filled;
        if (intAttr(e, "draggable") != 0) p->draggable = p->dragX = p->dragY = true;
        return p;
    }
    if (tag == "inputbox") {
        GInputBox *b = new GInputBox(o);
        const bool filled = intAttr(e, "filled") != 0;
        b->skin = filled ? skinFilledPanelFrame() : skinPanelFrame();
        b->fillCentre = filled;
        // The limit counts the terminating NUL; the largest box holds 126 characters.
        if (e->Attribute("maxLength")) b->setLimit(std::min(intAttr(e, "maxLength"), 126) + 1);
        b->numeric = intAttr(e, "numeric") > 0;
        b->emptyText = textAttr(e, "emptyText");
        // Only the first character of passwordMask is used.
        b->passwordMask = textAttr(e, "passwordMask")[0];
        return b;
    }
    if (tag == "progressbar") {
        GProgressBar *p = new GProgressBar(o);
        // The margin defaults to 0.15 and is clamped to 0..0.5, so 0.8 becomes 0.5.
        p->margin = std::max(0.0f, std::min(floatAttr(e, "margin", 0.15f), 0.5f));
        return p;
    }
    return nullptr;
}

void applyCaption(Loader &L, const std::string &tag, GenericElement *w, const tinyxml2::XMLElement *e)
{
    // The caption and its language tag bind to different strings by kind. An input box's text is
    // its content, and its tag binds the empty-text hint. Buttons, check boxes, radios and labels
    // bind the caption itself. Other kinds only store the tag.
    const char *caption = textAttr(e, "text");
    const char *tag2 = textAttr(e, "langTag");
    w->langTag = tag2;
    if (GInputBox *box = dynamic_cast<GInputBox *>(w)) {
        box->setText(caption);
        if (*tag2 && L.owner) L.owner->bindText(tag2, &box->emptyText);
        return;
    }
    if (tag == "button" || tag == "checkbox" || tag == "radio" || tag == "label") {
        w->text = caption;
        if (*tag2 && L.owner) L.owner->bindText(tag2, &w->text);
    }
}

void applyColours(GenericElement *w, const tinyxml2::XMLElement *e)
{
    // Only the control colour also resets the present colour, because colour animations start from
    // it. Absent or invalid colours keep the skin defaults.
    if (parseGuiColour(e->Attribute("controlColor"), &w->normalColour)) w->colour = w->normalColour;
    parseGuiColour(e->Attribute("hoverColor"), &w->hoverColour);
    parseGuiColour(e->Attribute("activateColor"), &w->activateColour);
    parseGuiColour(e->Attribute("disabledColor"), &w->disabledColour);
    parseGuiColour(e->Attribute("textColor"), &w->textColour);
}

void applyIcon(GenericElement *w, const tinyxml2::XMLElement *e)
{
    const int n = intAttr(e, "internalIcon");
    // Icons 1..kSkinInternalIcons map to internal index n-1, and -1 and -2 map to special icons 0
    // and 1. Any other value, 0 included, leaves the icon unset.
    if (n >= 1 && n <= kSkinInternalIcons)
        w->icon = skinInternalIcon(n - 1);
    else if (n == -1 || n == -2)
        w->icon = skinSpecialIcon(-n - 1);
    // Zero or negative scaling and speed keep their defaults.
    const float scaling = floatAttr(e, "iconScaling");
    if (scaling > 0) w->iconScale = scaling;
    const float speed = floatAttr(e, "animSpeed");
    if (speed > 0) w->showHideSpeed = speed;
    if (intAttr(e, "holding") > 0) w->holding = true;
}

// Places `w` next to the reference; false when there is none.
bool stack(Loader &L, GenericElement *w, const tinyxml2::XMLElement *e, GenericElement *previous)
{
    const int side = intAttr(e, "stack");
    const std::string ref = textAttr(e, "ref");
    // Side 1 places the widget above the reference, 2 to its right, 3 below and 4 to its left,
    // centred on the other axis.
    if (side < 1 || side > 4 || ref.empty()) return false;
    GenericElement *r = nullptr;
    // "#" means the widget created just before this one in document order, at any depth. A name
    // can only refer to an element registered earlier.
    if (ref == "#")
        r = previous;
    else {
        const int index = L.names->indexOf(ref.c_str());
        r = index >= 0 ? static_cast<GenericElement *>(L.names->valueAt(index)) : nullptr;
    }
    if (!r) {
        logInfo("Reference object not found : %s", ref.c_str());
        return false;
    }
    const float margin = floatAttr(e, "margin");
    // With the reference at (100, 50) sized 80x20, a 40x20 widget and margin 5, side 3 gives (120,
    // 75).
    const float cx = r->x + (r->width - w->width) / 2, cy = r->y + (r->height - w->height) / 2;
    switch (side) {
    case 1:
        w->setPosition(cx, r->y - w->height - margin);
        break;
    case 2:
        w->setPosition(r->x + r->width + margin, cy);
        break;
    case 3:
        w->setPosition(cx, r->y + r->height + margin);
        break;
    default:
        w->setPosition(r->x - w->width - margin, cy);
        break;
    }
    return true;
}

float alignAxis(int mode, float parentSize, float size, float margin, float keep)
{
    // Mode 1 aligns to the start plus the margin, 2 centres and ignores the margin, 3 aligns to
    // the end minus the margin, and any other mode keeps the present coordinate.
    switch (mode) {
    case 1:
        return margin;
    case 2:
        return (parentSize - size) / 2;
    case 3:
        return parentSize - size - margin;
    default:
        return keep;
    }
}

void place(Loader &L, GenericElement *w, GenericElement *parent, const tinyxml2::XMLElement *e,
           GenericElement *previous)
{
    // Stacking runs first. Parent alignment then overrides it on each aligned axis, and explicit
    // coordinates apply only when neither is used. Alignment without a parent leaves the position
    // as it was.
    const bool stacked = stack(L, w, e, previous);
    const int ax = intAttr(e, "parentAlignX"), ay = intAttr(e, "parentAlignY");
    if (ax == 0 && ay == 0) {
        if (!stacked) w->setPosition(pairAttr(e, "positionX", "posX"), pairAttr(e, "positionY", "posY"));
    } else if (parent) {
        const float margin = floatAttr(e, "margin");
        w->setPosition(alignAxis(ax, parent->width, w->width, margin, w->x),
                       alignAxis(ay, parent->height, w->height, margin, w->y));
    }
    // Shifts are added after all placement, and the hide offset is measured from the shifted
    // position.
    w->move(floatAttr(e, "shiftX"), floatAttr(e, "shiftY"));
    const float hideX = floatAttr(e, "hideX"), hideY = floatAttr(e, "hideY");
    if (hideX != 0 || hideY != 0) w->setHideOffset(hideX, hideY);
    if (intAttr(e, "hidden") > 0) {
        w->hidden = true;
        // Without a hide offset the element is flagged hidden but stays where it is.
        if (w->hasShowHide) w->setPosition(w->hiddenX, w->hiddenY);
    }
}

// Arranges the present children of `parent` in a row or a column.
void layout(GenericElement *parent, const tinyxml2::XMLElement *e)
{
    const std::string type = textAttr(e, "type");
    const bool h = type == "hstack";
    if (!h && type != "vstack") {
        logInfo("Unknown layout");
        return;
    }
    // Only children added before the layout element count, so the layout element should follow
    // them in the panel.
    if (!parent || parent->children.empty()) return;
    const bool hstretch = intAttr(e, "hstretch") != 0, vstretch = intAttr(e, "vstretch") != 0;
    const float spacing = floatAttr(e, "spacing"), margin = floatAttr(e, "margin");
    const int n = (int)parent->children.size();
    for (RObject2D *c : parent->children) {
        float w = c->width, hgt = c->height;
        if (h) {
            if (vstretch) hgt = parent->height - 2 * margin;
            // The margin only enters through stretching. For an hstack 300 wide with 3 children,
            // spacing 10, margin 5 and hstretch, each child is (300-20-10)/3 = 90 wide.
            if (hstretch) w = (parent->width - (n - 1) * spacing - 2 * margin) / n;
        } else {
            if (hstretch) w = parent->width - 2 * margin;
            if (vstretch) hgt = (parent->height - (n - 1) * spacing - 2 * margin) / n;
        }
        c->setSize(w, hgt);
    }
    float total = (n - 1) * spacing;
    for (RObject2D *c : parent->children) total += h ? c->width : c->height;
    // The row is centred along its axis. In the example above the total is 290, so the children
    // start at 5, 105 and 205, each centred across.
    float pen = ((h ? parent->width : parent->height) - total) / 2;
    for (RObject2D *c : parent->children) {
        if (h)
            c->setPosition(pen, (parent->height - c->height) / 2);
        else
            c->setPosition((parent->width - c->width) / 2, pen);
        pen += (h ? c->width : c->height) + spacing;
    }
}

void walk(Loader &L, const tinyxml2::XMLElement *first, GenericElement *parent);

void widget(Loader &L, const tinyxml2::XMLElement *e, GenericElement *parent)
{
    const std::string tag = e->Value();
    // Unknown tags, including a named layout element, create nothing and do not change the "#"
    // reference.
    GenericElement *w = createWidget(L, tag, e);
    if (!w) return;
    w->name = textAttr(e, "name");
    applyCaption(L, tag, w, e);
    const float width = pairAttr(e, "width", "sizeX"), height = pairAttr(e, "height", "sizeY");
    // A size of 0 keeps the widget's own default for that axis.
    w->setSize(width != 0 ? width : w->width, height != 0 ? height : w->height);
    // An element's textSize overrides the gui element's defTextSize; a result of 0 keeps the
    // default.
    const float size = e->Attribute("textSize") ? floatAttr(e, "textSize") : L.defTextSize;
    if (size != 0) w->textSize = 0.75f * size;
    applyColours(w, e);
    applyIcon(w, e);
    if (parent) parent->addChild(w);
    if (intAttr(e, "checked") > 0) {
        // A checked radio unchecks its siblings first: they form its group.
        if (GRadioButton *radio = dynamic_cast<GRadioButton *>(w))
            radio->select();
        else if (GCheckBox *box = dynamic_cast<GCheckBox *>(w))
            box->setChecked(true);
    }
    // L.previous is updated before placement but place receives the old value, so "#" refers to
    // the widget created before this one.
    GenericElement *previous = L.previous;
    L.previous = w;
    place(L, w, parent, e, previous);
    // Registering after placement and before the recursion lets child panels refer to this panel
    // by name and align to its final size.
    L.names->insert(w->name.c_str(), w);  // a repeated name keeps its first element
    if (tag == "panel") walk(L, e->FirstChildElement(), w);
}

void walk(Loader &L, const tinyxml2::XMLElement *first, GenericElement *parent)
{
    for (const tinyxml2::XMLElement *e = first; e && !L.bailed; e = e->NextSiblingElement()) {
        // Every element counts, named or not, and the limit applies to the whole tree. bailed also
        // stops the loops of all enclosing panels.
        if (L.processed >= kGuiMaxElements) {
            logError("GUI parsing too long, bailing out!");
            L.bailed = true;
            return;
        }
        L.processed++;
        if (*textAttr(e, "name"))
            widget(L, e, parent);
        else if (std::strcmp(e->Value(), "layout") == 0)
            layout(parent, e);
        else
            logInfo("XML : (other)");
    }
}

}  // namespace

NamedTable *loadGuiFromText(const char *xml, const char *label, GenericElement *parent, GuiOwner *owner)
{
    tinyxml2::XMLDocument doc;
    // A null text parses as empty, so it fails the root check below and gives null.
    doc.Parse(xml ? xml : "");
    const tinyxml2::XMLElement *root = doc.FirstChildElement("gui");
    if (!root) {
        logError("XML file doesn't contain GUI data");
        (void)label;
        return nullptr;
    }
    // Ids start at 1 and "#" has no reference until the first widget exists. With a null parent,
    // top-level widgets stay unattached and parent alignment is skipped for them.
    Loader L = {owner, new NamedTable(32), floatAttr(root, "defTextSize"), 0, 1, nullptr, false};
    L.names->reportMissing = true;
    walk(L, root->FirstChildElement(), parent);
    return L.names;
}

NamedTable *loadGui(const char *path, GenericElement *parent, GuiOwner *owner)
{
    MemBuffer *file = ArchiveFS::exists(path) ? ArchiveFS::readFile(path) : nullptr;
    if (!file) {
        logError("GUI XML descriptor not found : %s", path);
        return nullptr;
    }
    // The copy adds the terminating NUL that the archive buffer is not relied on to have, and it
    // makes freeing the buffer before parsing possible.
    const std::string xml((const char *)file->data, file->size);
    freeMemBuffer(file);
    return loadGuiFromText(xml.c_str(), path, parent, owner);
}
