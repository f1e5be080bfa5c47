// Checks that every caption a screen binds to a language tag fits the widget
// that draws it, by the widget's own fitting rule (shrunk to the floor size
// is fine, cut with "..." is not).
#pragma once

#include <string>
#include <vector>

#include "app/GameState.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GLabel.h"
#include "gui/GenericElement.h"
#include "render/Font.h"
#include "render/TextFit.h"

// "tag: text" of a caption that does not fit; empty when it fits or the
// element draws no fitted caption.
inline std::string captionOverflow(const GenericElement &e, const char *tag)
{
    FittedLine line;
    if (const GButton *b = dynamic_cast<const GButton *>(&e))
        b->fitCaption(&line);
    else if (const GCheckBox *c = dynamic_cast<const GCheckBox *>(&e))
        c->fitCaption(&line);
    else if (const GLabel *l = dynamic_cast<const GLabel *>(&e))
        l->fitCaption(&line);
    else
        return "";
    return line.cut ? std::string(tag) + ": \"" + e.text + "\"" : "";
}

// Collects the overflows of `element` and its subtree, for the captions the
// state binds to tags. Counts the captions checked in *checked.
inline void collectOverflows(const GameState &state, const GenericElement *element, std::vector<std::string> &out,
                             int *checked)
{
    if (!element) return;
    for (const TextBinding &b : state.textBindings()) {
        if (b.target != &element->text) continue;
        const std::string overflow = captionOverflow(*element, b.tag);
        if (!overflow.empty()) out.push_back(overflow);
        ++*checked;
    }
    for (RObject2D *child : element->children) collectOverflows(state, asElement(child), out, checked);
}
