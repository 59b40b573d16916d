#include "appframework/dialogs/KDialogTexts.h"

#include "itemframework/text/KCResStrings.h"

namespace {

const TKResString DialogTexts[] = {
    {dtAvailableOptions, "Available Options"},
    {dtDirectoryExists, "The directory already exists"},
    {dtUnableToCreateDirectory, "Unable to create directory"},
    {dtCalculationError, "Calculation error."},
};

} // namespace

std::string LoadDialogText(TKDialogText Id)
{
    static const bool registered = [] {
        RegisterResStrings(DialogTexts);
        return true;
    }();
    (void)registered;
    return LoadResString(Id);
}
