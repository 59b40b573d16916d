#pragma once

// Pieces shared by the object-file, package and document units.

#include <cstdint>
#include <string>
#include <vector>

class TKCItem;
class TKCursorManager;

// The hourglass on the cursor stack for the guard's life, when a cursor manager exists.
class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TKCursorManager* Manager;
};

// Notifications suspended and the reading state set for the guard's life; both are restored
// as they were, also when reading raises.
class TReadingState {
public:
    explicit TReadingState(TKCItem* Item);
    ~TReadingState();
    TReadingState(const TReadingState&) = delete;
    TReadingState& operator=(const TReadingState&) = delete;

private:
    TKCItem* Item;
    bool WasSuspended;
    bool WasReading;
};

int32_t TodaySerial();
// Size, magic and (unless Lenient) the application code of a 40-byte file header.
bool CheckFileHeaderWords(const uint8_t* Buffer, uint32_t Size, int32_t AppFileCode, bool Lenient);
// The whole object or package file; one of MaxObjectFileSize or more is not read and answers
// "Unknown file format.".
std::string LoadObjectFile(const std::string& FileName, std::vector<uint8_t>& Buffer);
// The whole data file; one of MaxDocumentFileSize or more is not read and answers
// FileTooLargeText.
std::string LoadDocumentFile(const std::string& FileName, std::vector<uint8_t>& Buffer);
