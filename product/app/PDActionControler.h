#pragma once

// The product's command set: its commands and the map's popup menu are made when the main
// window is first shown. The commands are not built yet; CreateCommands makes none.
//
//     TPDActionControler commands;
//     commands.CreateCommands();   // RegisterStandardActions of the main window

#include <cstdint>
#include <memory>

class QMenu;

class TPDActionControler {
public:
    TPDActionControler();
    virtual ~TPDActionControler();

    void CreateCommands();
    // How many times CreateCommands ran (once per main window).
    int32_t CreateCount() const { return FCreateCount; }

    // The map's popup menu of navigate mode; none before CreateCommands.
    std::unique_ptr<QMenu> MapPopup;

private:
    int32_t FCreateCount = 0;
};
