#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Sets the time zone (TZ) for the lifetime of the object and puts back what was there.
class ZoneSetting {
public:
    explicit ZoneSetting(const char* Zone)
    {
        if (const char* old = std::getenv("TZ")) {
            FHad = true;
            FOld = old;
        }
        setenv("TZ", Zone, 1);
        tzset();
    }
    ~ZoneSetting()
    {
        if (FHad)
            setenv("TZ", FOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;

private:
    bool FHad = false;
    std::string FOld;
};
