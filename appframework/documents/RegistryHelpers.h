#pragma once

// Settings readers that never fail (a missing key, a missing value or a value of the wrong type
// gives the caller's default) and, on top of them, the remembered placement of a window and the
// colour dialog's custom colours under a key and a name prefix.

#include "platform/system/Registry.h"

#include <cstdint>
#include <string>

class QWidget;
class TColorDialog;

// Readers on an open registry object.
bool RegReadBool(TRegistry& Registry, const std::string& Name, bool Default);
int32_t RegReadInteger(TRegistry& Registry, const std::string& Name, int32_t Default);
// Default also when the stored string is empty.
void RegReadString(TRegistry& Registry, const std::string& Name, const std::string& Default,
                   std::string& Value);

// Readers and writer that open Key below RootKey themselves. The readers never create the key.
void RegReadKeyString(HKEY RootKey, const std::string& Key, const std::string& Name,
                      std::string& Value);
int32_t RegReadKeyInteger(HKEY RootKey, const std::string& Key, const std::string& Name,
                          int32_t Default);
// Creates the key when absent; raises ERegistryException when the value cannot be stored.
bool RegWriteKeyInteger(HKEY RootKey, const std::string& Key, const std::string& Name,
                        int32_t Value);

// Placement values below the current user's Key: Prefix + " Width", " Height", " Top", " Left"
// and " Maximised". Loading sets the size (when WithSize) and the position, centring the form
// on the screen when nothing is stored, and answers the stored maximised state without applying
// it. The key is created when absent.
void LoadFormPlacement(QWidget* Form, const std::string& Key, const std::string& Prefix,
                       bool& Maximised, bool WithSize);
// A maximised form stores only its maximised state, so the last normal placement stays.
// Raises ERegistryException when the values cannot be stored.
void SaveFormPlacement(QWidget* Form, const std::string& Key, const std::string& Prefix,
                       bool WithSize);

// The custom colours as Prefix + "Color Dialog Custom Color " + 0 to 15 below the current
// user's Key. Nothing happens for no dialog (and, when saving, for an empty list).
void LoadCustomColors(TColorDialog* ColorDialog, const std::string& Key, const std::string& Prefix);
void SaveCustomColors(TColorDialog* ColorDialog, const std::string& Key, const std::string& Prefix);
