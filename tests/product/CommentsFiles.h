#pragma once

// Whether every object of the program's documents names its own comments file or none: the
// numbers named by more than one object, with those objects' names.
//
//     EXPECT_EQ(SharedCommentsFiles(*Control), "");

#include "appframework/control/KCAppControl.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/objects/PDPolyMapObj.h"

#include <map>
#include <string>

// A line "3: Gate, Fence" for each number that more than one object names; empty when none is.
inline std::string SharedCommentsFiles(const TKCAppControl& Control)
{
    std::map<int32_t, std::string> names;
    std::map<int32_t, int> count;
    for (int32_t i = 0; i < Control.GetDocumentCount(); ++i)
        for (TKCFastTraveler walk(Control.GetDocument(i)); !walk.IsDone(); walk.Next())
            if (auto* line = dynamic_cast<TPDPolyMapObj*>(walk.GetCurrent());
                line && line->GetCommentsID() >= 0) {
                std::string& n = names[line->GetCommentsID()];
                n += (n.empty() ? "" : ", ") + line->GetName();
                ++count[line->GetCommentsID()];
            }
    std::string shared;
    for (const auto& [number, n] : names)
        if (count[number] > 1)
            shared += std::to_string(number) + ": " + n + "\n";
    return shared;
}
