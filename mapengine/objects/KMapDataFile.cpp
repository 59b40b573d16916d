/*
 * Moves the geometry of a TKMO between the object and a file, with the dialogs and texts both
 * directions need. Import asks for a name, then LoadMapDataFile reads the bytes, MapDataFileError
 * judges them, and a record that passes is handed to the object. Export asks the object for its
 * used bytes and hands them to SaveBufferToFile. Titles and messages go through Text, which
 * registers this module's strings before the first lookup.
 */
#include "mapengine/objects/KMapDataFile.h"

#include "appframework/dialogs/KFileDialogs.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/objects/KMO.h"
#include "platform/widgets/MessageDialogs.h"

#include <optional>
#include <vector>

namespace {

enum : uint16_t {
    rsSelect = 65210,
    rsSpecify = 65212,
    rsExportError = 65232,
    rsIllegalFileFormat = 65242,
    rsImportError = 65243,
    // The strings from here on are registered by RegisterTexts, those above are merely looked up.
    // The ids count up from 64460 to 64463, so one inserted in the middle shifts those after it.
    rsMapDataFiles = 64460,
    rsNoMapDataToExport,
    rsMapDataFileTooLarge,
    rsMapDataFileDamaged,
};

void RegisterTexts()
{
    static const TKResString texts[] = {
        {rsMapDataFiles, "Map Object Data Files"},
        {rsNoMapDataToExport, "No map data to export."},
        {rsMapDataFileTooLarge, "A map object data file holds less than 25,000,000 bytes"},
        {rsMapDataFileDamaged, "Damaged map object data"},
    };
    static const bool done = [] {
        RegisterResStrings(texts);
        return true;
    }();
    (void)done;
}

std::string Text(uint16_t Id)
{
    RegisterTexts();
    return LoadResString(Id);
}

TKFileDialogParams DialogParams(uint16_t TitleWord, TOpenOptions Options)
{
    TKFileDialogParams p;
    p.Title = Text(TitleWord) + " " + Text(rsMapDataFiles);
    p.Filter = Text(rsMapDataFiles) + "|*.KMD";
    p.DefaultExt = "KMD";
    p.Options = Options;
    return p;
}

TKMO* FirstMapObject(const TKCItemList& Items)
{
    for (TKCItem* item : Items)
        if (auto* mo = dynamic_cast<TKMO*>(item))
            return mo;
    return nullptr;
}

} // namespace

std::string MapDataFilesText()
{
    return Text(rsMapDataFiles);
}

std::string NoMapDataToExportText()
{
    return Text(rsNoMapDataToExport);
}

std::string MapDataFileError(const uint8_t* Data, size_t Size, const std::string& FileName)
{
    const std::string illegal = Text(rsIllegalFileFormat) + "(" + FileName + ")";
    // The size test comes before LoadLE16, which reads two bytes; a record of four bytes or fewer
    // is refused whatever its tag.
    if (!Data || Size <= 4 || LoadLE16(Data) != ShapeRecordTag)
        return illegal;
    const std::string damage = ValidateShapeRecord(Data, Size);
    if (!damage.empty())
        return illegal + ": " + Text(rsMapDataFileDamaged) + ": " + damage;
    return {};
}

void TKMO::LoadMapDataFile(const std::string& FileName, bool Notify_, std::string& Error,
                           uint64_t Offset, uint64_t Size)
{
    std::optional<std::vector<uint8_t>> buffer;
    const std::string illegal = Text(rsIllegalFileFormat) + "(" + FileName + ")";
    // Zero for both Offset and Size means the whole file, bounded by MapDataFileLimit. Any other
    // pair selects a range, to which that limit is not applied here.
    if (Offset == 0 && Size == 0) {
        uint64_t fileSize = 0;
        Error = LoadFileToBuffer(FileName, MapDataFileLimit, buffer, fileSize);
        // No error and no buffer together mark an oversized file, as distinct from one that could
        // not be read.
        if (Error.empty() && !buffer) {
            Error = illegal + ": " + Text(rsMapDataFileTooLarge);
            return;
        }
    } else {
        Error = LoadFileRange(FileName, Offset, Size, buffer);
    }
    if (!Error.empty())
        return;
    // A file too short for the range gives no buffer.
    Error = buffer ? MapDataFileError(buffer->data(), buffer->size(), FileName) : illegal;
    if (!Error.empty())
        return;
    // The object is first touched here, after the checks, so a failed load leaves its geometry as
    // it was. SetMapData gets a pointer into the local buffer, AttachMapData the buffer itself.
    if (Notify_)
        SetMapData(buffer->size(), buffer->data());
    else
        AttachMapData(std::move(*buffer), false);
}

void TKMO::ImportMapData()
{
    std::string file;
    if (!FileDialogs().OpenFileName(
            DialogParams(rsSelect, ofPathMustExist | ofFileMustExist | ofShareAware |
                                       ofEnableIncludeNotify | ofEnableSizing),
            file))
        return;
    std::string error;
    LoadMapDataFile(file, true, error);
    if (!error.empty())
        ShowError(Text(rsImportError) + ": " + error);
}

void TKMO::ExportMapData()
{
    uint32_t used = 0;
    const TKShapeRecord* rec = GetMapData(used);
    // Tested before the dialog, so that no file name is asked for in vain.
    if (!rec || used == 0) {
        ShowError(Text(rsNoMapDataToExport));
        return;
    }
    std::string file;
    if (!FileDialogs().SaveFileName(
            DialogParams(rsSpecify, ofOverwritePrompt | ofHideReadOnly | ofPathMustExist |
                                        ofNoReadOnlyReturn | ofEnableSizing),
            file))
        return;
    const std::string error = SaveBufferToFile(file, rec, used);
    if (!error.empty())
        ShowError(Text(rsExportError) + ": " + error);
}

void ImportMapDataTool(void* Sender, const TKCItemList& Items)
{
    if (TKMO* mo = FirstMapObject(Items))
        mo->ImportMapData();
}

void ExportMapDataTool(void* Sender, const TKCItemList& Items)
{
    if (TKMO* mo = FirstMapObject(Items))
        mo->ExportMapData();
}
