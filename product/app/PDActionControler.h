#pragma once

// The product's command set: its commands and the map's popup menu are made when the main
// window is first shown. The commands are not built yet; CreateCommands makes none.
//
//     TPDActionControler commands;
//     commands.CreateCommands();   // RegisterStandardActions of the main window

#include <cstdint>

class TPDActionControler {
public:
    virtual ~TPDActionControler() = default;

    void CreateCommands();
    // How many times CreateCommands ran (once per main window).
    int32_t CreateCount() const { return FCreateCount; }

private:
    int32_t FCreateCount = 0;
};
