#pragma once

#include "tools/SampleMapCompiler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The extracts shipped in data/sources/ of this source tree.
inline std::string ShippedSourcesDir()
{
    return PADREL_SAMPLE_SOURCES_DIR;
}

// The shipped extracts, read once for all tests that use them.
struct TShippedSources : TSampleMapSources {

    static const TShippedSources& Get()
    {
        static const TShippedSources sources;
        return sources;
    }

    const TSamplePlace* Place(const std::string& Name) const
    {
        for (const TSamplePlace& p : Places)
            if (p.Name == Name)
                return &p;
        return nullptr;
    }
    // The position of a place that must be there.
    TGeoPoint At(const std::string& Name) const
    {
        const TSamplePlace* p = Place(Name);
        if (!p) {
            ADD_FAILURE() << Name << " is not among the places";
            return {};
        }
        return p->Pos;
    }

private:
    TShippedSources() { EXPECT_EQ(ReadSampleMapSources(ShippedSourcesDir(), *this), ""); }
};
