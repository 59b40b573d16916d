#pragma once

// IKCFileTypeInfo {DF9D8D5A-DF54-4A4D-8AEA-995D2BBA0875}: what an item says about the files a
// property of it names, so that the property editor's file dialog offers that type and the
// item can load an existing file. An item offers it by deriving from it.

#include <string>

class IKCFileTypeInfo {
public:
    virtual ~IKCFileTypeInfo() = default;
    // Without the dot, as "dat".
    virtual std::string GetDefaultExtension() = 0;
    virtual std::string GetFileDescription() = 0;
    virtual bool HandlesPropTag(const std::string& Tag) = 0;
    virtual std::string GetInitialFolder() = 0;
};
