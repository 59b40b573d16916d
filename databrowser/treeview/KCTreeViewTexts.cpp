/*
 * Supplies the tree view's captions and messages by identifier. The table pairs each identifier
 * with a built-in English text; the first call of LoadTreeViewText registers the whole table with
 * the resource strings, and that call and each later one then look the identifier up there.
 * StripAmpersands works apart from the table, on whatever caption it is given. Callers may build a
 * longer caption from several of these texts.
 */
#include "databrowser/treeview/KCTreeViewTexts.h"

#include "itemframework/text/KCResStrings.h"

namespace {

// An ampersand marks the letter after it as a menu's accelerator key, which is why some wordings
// occur twice, as "Delete" and "&Delete". Several rows are pieces rather than whole captions: the
// quickbar joins tvFind and tvEllipsis into "Find...", and tvSortPlain, a space and tvByName into
// "Sort Subitems By &Name". A change to a piece shows in each caption built from it.
const TKResString TreeViewTexts[] = {
    {tvAdd, "Add"},
    {tvAddMultiple, "Add Multiple"},
    {tvPropertiesDlg, "Properties..."},
    {tvTools, "&Tools"},
    {tvPlugins, "&Plugins"},
    {tvExportImport, "E&xport/Import"},
    {tvExport, "E&xport"},
    {tvImport, "I&mport"},
    {tvImportPackage, "Import &Package"},
    {tvFind, "Find"},
    {tvEllipsis, "..."},
    {tvFindNext, "Find Next"},
    {tvSearch, "Sear&ch"},
    {tvToSearchResults, "to &Search Results"},
    {tvEvaluateSearch, "E&valuate Search"},
    {tvBookmarks, "&Bookmarks"},
    {tvAddToBookmarks, "Add to &Bookmarks"},
    {tvAddBookmark, "Add Boo&kmark"},
    {tvCopy, "&Copy"},
    {tvCopyPlain, "Copy"},
    {tvIncludingSubitems, "including &Subitems"},
    {tvPropertiesToClipboard, "Properties to Clipboard"},
    {tvStructureToClipboard, "Structure to Clipboard"},
    {tvPaste, "&Paste"},
    {tvInto, "&Into"},
    {tvAsSubitemsIn, "As &Subitems In"},
    {tvPropertiesFromClipboard, "Properties from Clipboard"},
    {tvAppend, "(Append)"},
    {tvSort, "S&ort"},
    {tvSortPlain, "Sort"},
    {tvByName, "Subitems By &Name"},
    {tvByType, "Subitems By &Type"},
    {tvByProperty, "Subitems By &Property"},
    {tvMoveToTop, "Move Item To &Top"},
    {tvMoveUp, "Move Item &Up"},
    {tvMoveDown, "Move Item &Down"},
    {tvMoveToBottom, "Move Item To &Bottom"},
    {tvSelection, "&Selection"},
    {tvInvertSelection, "&Invert Selection"},
    {tvSelectSameLevel, "Select &All on Same Level"},
    {tvSelectFirstSubitem, "Select First &Subitem"},
    {tvOptions, "O&ptions"},
    {tvShowQuickbar, "Show &Quickbar"},
    {tvShowQuickbarHints, "Show Quickbar &Hints"},
    {tvShowConnectingLines, "Show Connecting &Lines"},
    {tvSelectAddedChild, "Select added child after add"},
    {tvAllowDragging, "Allow &Dragging"},
    {tvShowNodes, "&Show Nodes"},
    {tvBackgroundColor, "&Background Color"},
    {tvWindow, "&Window"},
    {tvButton, "&Button"},
    {tvCustom, "&Custom"},
    {tvSetCustomColor, "&Set Custom Color"},
    {tvDelete, "Delete"},
    {tvDeleteAmp, "&Delete"},
    {tvNone, "None"},
    {tvItems, "Items"},
    {tvAddAmp, "&Add"},
    {tvAddMultipleAmp, "&Add Multiple"},
    {tvCtrlToAddMultiple, "(+Ctrl to Add Multiple Items)"},
    {tvCopyIncludeSubitems, "Copy Include Subitem(s)?"},
    {tvPasteAsSubitems, "Paste As Subitem(s)?"},
    {tvAddMultipleRange, "Add multiple items number out of range"},
    {tvAddMultipleItems, "Add Multiple Items"},
    {tvNumberToAdd, "Number to Add"},
    {tvConfirmDelete, "Are you sure you want to delete the selected items?"},
    {tvSortAscending, "Sort items in ascending order?"},
    {tvSortOnProperty, "Sort on Property"},
    {tvNoItemsSelected, "No items selected"},
    {tvClipboardNoText, "The Clipboard does not contain any text"},
    {tvCountMismatch, "Selected object count does not match Clipboard text."},
    {tvNoMatches, "No matches found"},
    {tvNoMoreMatches, "No more matches found"},
    {tvLookFor, "Look for"},
    {tvSelectPropsToCopy, "Select Properties To Copy"},
    {tvSelectPropsToPaste, "Select Properties To Paste"},
    {tvSave, "Save"},
    {tvAs, "As"},
    {tvLoad, "Load"},
    {tvFrom, "From"},
    {tvImportPackageTitle, "Import Package"},
    {tvHelp, "Help"},
    {tvCustomizeToolbars, "Customize Toolbars"},
    {tvAddNewToolbar, "Add New Toolbar"},
    {tvAddToolbarSeperator, "Add Toolbar Seperator"},
    {tvAddToolbarButton, "Add Toolbar Button"},
    {tvAddSelectedActionButton, "Add Selected Action Toolbar Button"},
    {tvProperties, "Properties"},
    {tvAction, "Action"},
    {tvShortcut, "Shortcut"},
    {tvButtonType, "Button Type"},
    {tvApply, "&Apply"},
    {tvOK, "&OK"},
    {tvToolbarOptions, "Toolbar Options"},
    {tvFlatButtons, "Flat Buttons"},
    {tvShowCaptions, "Show Captions"},
    {tvShowImages, "Show Images"},
    {tvShowButtonHints, "Show Button Hints"},
    {tvCheckButton, "Check Button"},
    {tvDropDownButton, "Drop Down Button"},
    {tvButtonPlain, "Button"},
    {tvToolbarButtonCaption, "Toolbar Button Caption"},
    {tvEnterNewCaption, "Enter new caption"},
};

} // namespace

std::string LoadTreeViewText(TKCTreeViewText Id)
{
    // The initialiser of a static local runs once, at the first call, even when several threads
    // arrive together, so the table is registered before the first lookup and not again. If
    // registering throws, the next call tries again.
    static const bool registered = [] {
        RegisterResStrings(TreeViewTexts);
        return true;
    }();
    (void)registered;
    return LoadResString(Id);
}

// Drops each ampersand and keeps all other characters in order: "E&xport/Import" becomes
// "Export/Import". A doubled one, which menus show as a single ampersand, vanishes whole, so "A &&
// B" keeps only the two spaces between its letters. Empty text gives empty text.
std::string StripAmpersands(const std::string& Text)
{
    std::string S;
    for (char c : Text)
        if (c != '&')
            S += c;
    return S;
}
