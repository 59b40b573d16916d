#pragma once

// The copy manager's copies on the system clipboard, under a private format, so that items
// copied in one window of the program can be pasted in another.

#include <string>

class QMimeData;
class TKCCopyManager;

constexpr const char* KCItemRecordsMimeType = "application/x-padrel-item-records";

// The copies as mime data (owned by the caller); none when nothing is held.
QMimeData* CreateCopiesMimeData(const TKCCopyManager& Copies);
// Puts the copy manager's copies on the clipboard; false when it holds none.
bool PutCopiesOnClipboard();
bool ClipboardHasCopies();
// Takes copies from the clipboard into the copy manager; answers an error text, empty on
// success. Damaged or foreign data changes nothing.
std::string TakeCopiesFromClipboard();
