#pragma once

// A program folder of its own that holds the bundled sample map of the build (the layer tree
// and the colour scheme copied, so the program may save them; the compiled map, the road networks, the tides and the name files
// linked), with a registry that names it as the program's folder. StartPadrel (ProgramFolder.h)
// starts the real program on it.
//
//     SampleProgram folder;
//     auto form = StartPadrel<TPDMainForm>();

#include "tests/product/ProgramFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class SampleProgram {
public:
    SampleProgram()
    {
        namespace fs = std::filesystem;
        const fs::path built = PADREL_PROGRAM_DIR;
        std::error_code ec;
        for (const char* name : {"Padrel.ml", "Padrel.SCH"}) {
            fs::copy_file(built / name, Dir.Path() / name, ec);
            EXPECT_FALSE(ec) << name << ": " << ec.message();
        }
        for (const char* name : {"Padrel.cme", "Padrel.pd", "AutoRoute", "NZNames.pnc",
                                 "NZNames.pni", "NZNames.pnn", "NZRoadNames.pni",
                                 "NZRoadNames.pnn"}) {
            fs::create_symlink(built / name, Dir.Path() / name, ec);
            EXPECT_FALSE(ec) << name << ": " << ec.message();
        }
        NameProgramFolder(Dir.Path().string());
    }

    // The bundled relief sheets too, which the program's first start takes as its geo images.
    void LinkReliefSheets()
    {
        std::error_code ec;
        std::filesystem::create_symlink(std::filesystem::path(PADREL_PROGRAM_DIR) / "GeoImages",
                                        Dir.Path() / "GeoImages", ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    std::string File(const std::string& Name) const { return Dir.File(Name); }
    std::string Path() const { return Dir.Path().string() + "/"; }

    TempRegistry Registry;
    TempDir Dir;
};
