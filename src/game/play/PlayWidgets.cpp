/*
 * Null-safe show and hide for overlay widgets: the sliding pair defers to the element's own
 * show()/hide(), while the immediate pair acts only on elements that have show/hide and places
 * them at once.
 */
#include "play/PlayWidgets.h"

#include "gui/GenericElement.h"
#include "platform/AnimSlot.h"

void slideIn(GenericElement *element)
{
    if (element) element->show();
}

void slideOut(GenericElement *element)
{
    if (element) element->hide();
}

void showNow(GenericElement *element)
{
    if (!element || !element->hasShowHide) return;
    element->hidden = false;
    // The slot is stopped before the position is set, so a running slide cannot carry the element
    // away from its shown place.
    stopSlot(element->showHideSlot);
    element->setPosition(element->shownX, element->shownY);
}

void hideNow(GenericElement *element)
{
    if (element && element->hasShowHide) element->jumpToHidden();
}

bool isShown(const GenericElement *element) { return element && !element->hidden; }
