#pragma once

#include "tools/SampleSources.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The extracts shipped in data/sources/ of this source tree.
inline std::string ShippedSourcesDir()
{
    return PADREL_SAMPLE_SOURCES_DIR;
}

// The shipped extracts, read once for all tests that use them.
struct TShippedSources {
    std::vector<TSampleRing> Coast;
    std::vector<TSampleLine> Rivers;
    std::vector<TSampleContour> Contours;
    std::vector<TSampleContour> Volcano;
    std::vector<TSamplePlace> Places;
    std::vector<TSamplePeak> Peaks;
    TSampleRelief Relief;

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
    TShippedSources()
    {
        const std::string dir = ShippedSourcesDir() + "/";
        EXPECT_EQ(ReadSampleRings(dir + "coast.txt", Coast), "");
        EXPECT_EQ(ReadSampleLines(dir + "rivers.txt", Rivers), "");
        EXPECT_EQ(ReadSampleContours(dir + "contours.txt", Contours), "");
        EXPECT_EQ(ReadSampleContours(dir + "volcano.txt", Volcano), "");
        EXPECT_EQ(ReadSamplePlaces(dir + "places.txt", Places), "");
        EXPECT_EQ(ReadSamplePeaks(dir + "peaks.txt", Peaks), "");
        EXPECT_EQ(ReadSampleRelief(dir + "relief.pgm", Relief), "");
    }
};
