#pragma once

// Property values of items as TAB-separated text lines, one line per item, for the clipboard
// commands of the tree view. Logic only: the view does the clipboard and the dialogs.
//
//     Snapper<TAB>12<TAB>\r\n       one line per item, a TAB after every value
//
// Props are property indexes of the first item's class. A paste gives a field to an item of
// another class only when its class has that index with the same tag and type, so a field never
// reaches a property it was not copied from.

#include "itemframework/items/KCTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Lines of the items of exactly the first item's class, each ended by CR LF. An undefined
// number (of a class that has one) is written as "" (two double quotes).
std::string PropertiesToText(const TKCItemList& Items, const std::vector<int32_t>& Props);

// The lines of a clipboard text (split at CR LF, LF or CR), without the empty line after the
// last line break.
std::vector<std::string> SplitPropertyLines(const std::string& Text);

// Line's fields go to Target's properties in Props order, as long as fields remain: strings
// as text, numbers when the field is one (else skipped), booleans true when the field holds
// "T" or "Y" in any case, texts as the whole string list, list indexes by their choice; other
// types consume their field unchanged. A day field also takes a day written as text, as it is
// shown and copied; a time of day after it is not kept. First is the item whose class Props
// belong to. Answers what was not kept (the times of day), one line each; empty when nothing.
std::string PastePropertyLine(TKCItem* Target, TKCItem* First, const std::vector<int32_t>& Props,
                              const std::string& Line);

// Why Line could not be pasted into Target because a data file could not keep one of its
// texts; empty when it can. A paste checks every line first, so a refused paste changes nothing.
std::string UnstorablePastedText(TKCItem* Target, TKCItem* First,
                                 const std::vector<int32_t>& Props, const std::string& Line);

// Whether Target's class has property Index with the tag and type it has in First's class.
bool SharesProperty(TKCItem* Target, TKCItem* First, int32_t Index);
