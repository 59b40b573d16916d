#pragma once

// The platform's file dialogs as the program configures them: its option set and its filter
// text ("Text files (*.txt)|*.txt|All files|*.*": description and patterns in pairs, patterns
// separated by ";"), carried over to QFileDialog.

#include <QStringList>
#include <cstdint>
#include <string>

class QFileDialog;

using TOpenOptions = uint32_t;
enum : TOpenOptions {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
    ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};
// What the platform's dialogs start with.
constexpr TOpenOptions DefaultOpenOptions = ofHideReadOnly | ofEnableSizing;

// Qt's name filters ("Text files (*.txt)") from a filter text. Patterns already shown in
// brackets at the end of a description are not repeated; "*.*" becomes "*"; a last description
// without patterns is dropped.
QStringList FilterToNameFilters(const std::string& Filter);

// Applies the options that mean something to Qt's dialog: for an open dialog the file mode
// (several files, an existing file, any name), for a save dialog the overwrite prompt, and for
// both the links and hidden files.
void ApplyOpenOptions(QFileDialog& Dialog, TOpenOptions Options, bool ForSave);
