// GUI descriptors: XML files (read through the archives) that describe a
// screen's widgets. loadGui creates one widget per named element, sizes,
// colours and places it (absolute, aligned in its parent, stacked next to
// another element, or arranged by a layout directive), numbers the
// interactive ones in document order, binds captions to language tags and
// returns a table from element name to element.
//
//   <gui defTextSize="30">
//     <panel name="pnlMain" width="300" height="225" filled="1">
//       <button name="btnOk" text="OK" langTag="_G_OK" parentAlignX="2" />
//       <button name="btnBack" ref="#" stack="3" margin="10" />
//       <layout type="vstack" spacing="10" />
//     </panel>
//   </gui>
#pragma once

class NamedTable;
class GuiOwner;
class GenericElement;

enum { kGuiMaxElements = 128 };  // elements processed per descriptor

// Reads `path` and builds its widgets under `parent` (top-level widgets stay
// unattached when `parent` is null), owned by `owner`. Returns the name
// table (element name -> GenericElement*, misses logged as
// "Key missing - \"name\""), which the caller deletes; null when the file is
// missing or holds no `gui` element. The widgets belong to their parents.
NamedTable *loadGui(const char *path, GenericElement *parent, GuiOwner *owner);
// The same from XML text already in memory (`label` names it in log lines).
NamedTable *loadGuiFromText(const char *xml, const char *label, GenericElement *parent, GuiOwner *owner);

// The element registered under `name` (logged when missing), or null.
GenericElement *guiElement(NamedTable *table, const char *name);

// Parses a six-digit RRGGBB colour: false (colour untouched) for any other
// length and for 000000.
struct Colour;
bool parseGuiColour(const char *text, Colour *colour);
