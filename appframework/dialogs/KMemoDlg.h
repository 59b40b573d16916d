#pragma once

// The memo and rich-text dialogs: one text control filling the form, and the text viewer built
// on the rich-text one.

#include "appframework/dialogs/KBaseDialog.h"

class QPlainTextEdit;
class QTextEdit;

class TKMemoDlg : public TKBaseDialog {
public:
    TKMemoDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
              const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "Memo Dialog"; }
    bool IsSizeable() const override { return true; }
    // The strings become the memo's lines.
    void SetStrings(const TStringList& Strings) override;
    void GetLines(TStringList& Lines) const;

    QPlainTextEdit* Memo = nullptr;
};

class TKRichEditDlg : public TKBaseDialog {
public:
    TKRichEditDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                  const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "RichEdit Dialog"; }
    bool IsSizeable() const override { return true; }
    // The strings become the rich edit's lines, as plain text.
    void SetStrings(const TStringList& Strings) override;
    // The lines as formatted text: HTML is read as such; a format without a reader here (RTF,
    // for one) is shown as it stands.
    void SetRichLines(const TStringList& Lines);
    void GetLines(TStringList& Lines) const;

    QTextEdit* RichEdit = nullptr;
};

// Shows Lines in a rich-text dialog with an OK button, centred; Width and Height above 50
// replace the built size, a FontName replaces the font. AsRichText reads the lines as formatted
// text, else as plain lines.
void ShowTextViewer(bool AsRichText, const std::string& Caption,
                    const std::optional<std::string>& FontName, int32_t Width, int32_t Height,
                    const TStringList& Lines);
