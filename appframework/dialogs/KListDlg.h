#pragma once

// A choice from a list: a one-column report list whose double click accepts, and the font
// choice built on it with a preview of the selected font.

#include "appframework/dialogs/KBaseDialog.h"
#include "platform/core/StringList.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class TKListDlg : public TKBaseDialog {
public:
    TKListDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
              const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "List Dialog"; }
    bool IsSizeable() const override { return true; }
    // Also brings the selected entry into view and gives it the focus mark.
    void FocusMainControl() override;
    // Closes the dialog with OK; the list's double click.
    virtual void Accept();

    // Replaces the entries: one per string, its object the entry's data.
    void SetStrings(const TStringList& Strings) override;
    // SetStrings(Items).
    void UpdateList();

    // Empty, or nullptr, when nothing is selected.
    std::string GetSelectedText() const;
    void* GetSelectedObject() const;
    // An Index outside the entries clears the selection.
    void SetSelectedIndex(int32_t Index);
    int32_t GetSelectedIndex() const;
    // Select the first entry with that caption (letter case ignored); LocateText answers it.
    void SelectText(const std::string& Text);
    QTreeWidgetItem* LocateText(const std::string& Text);
    // Select the first entry with that data; two names for one operation.
    void SelectObject(const void* Data);
    void SelectData(const void* Data) { SelectObject(Data); }
    // Keeps the entries sorted by caption.
    void SetSorted(bool Sorted);
    bool IsSorted() const { return FSorted; }
    int32_t GetCount() const;
    std::string GetEntryText(int32_t Index) const;

    // The dialog's own list, shown by UpdateList.
    TStringList Items;
    QTreeWidget* ListView = nullptr;

private:
    void Select(QTreeWidgetItem* Entry);

    bool FSorted = false;
};

class TKFontListDlg : public TKListDlg {
public:
    TKFontListDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                  const std::string& RegistryKeyBase);

    // The sample text in the selected font.
    QLabel* Preview = nullptr;

private:
    void UpdatePreview();
};

// The text the preview shows.
extern const char* const FontPreviewText;
