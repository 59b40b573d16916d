#pragma once

// Private parts of the tree view shared by its source files.

#include "databrowser/treeview/KCTreeView.h"

class QAction;

// The popup menu's entries, referenced by the update.
struct TKCTreeView::TMenuRefs {
    QAction *Add, *AddMultiple, *Properties = nullptr, *SepAdd;
    QAction *Tools, *Plugins, *ExportImport, *Export, *Import, *ImportPkg;
    QAction *Find, *FindNext, *Search, *AddToResults, *Evaluate, *Bookmarks, *SepBookmarks;
    QAction *Copy, *CopyPlain, *CopySub, *PropsToClip, *StructToClip;
    QAction *Paste, *PasteInto, *PasteAs, *PropsFromClip, *SepPaste;
    QAction *Sort, *ByName, *ByType, *ByProp, *MoveTop, *MoveUp, *MoveDown, *MoveBottom;
    QAction *Selection, *Invert, *SameLevel, *FirstSub, *SepSelection;
    QAction *Options, *ShowQuickbar, *ShowHints, *ShowLines, *SelectAdded, *AllowDragging;
    QAction *ShowNodes, *BgColor, *BgWindow, *BgButton, *BgCustom, *SetCustom, *SepOptions;
    QAction *Delete, *SepDelete, *Help;
};

// The extended application control's bookmarks root, or none.
TKC* TreeViewBookmarksRoot();
