#pragma once

// The information shown about the map object under a resting cursor: the switch and the
// interval of its timer (kept in the registry), the map it watches and the re-arming on idle
// passes. Showing the information is not built yet: Rearm only counts.
//
//     PDMapHoverControler hover(onObject);
//     hover.SetInterval(100);     // kept as 500, the least interval
//     hover.SetActive(true);

#include <cstdint>
#include <functional>

class TKMO;
class TKMOMapper;

class PDMapHoverControler {
public:
    // Called with the object the cursor rests on (and its part).
    using TObjectEvent = std::function<void(TKMO* Object, int32_t Part)>;

    explicit PDMapHoverControler(TObjectEvent OnObject) : FOnObject(std::move(OnObject)) {}

    bool GetActive() const { return FActive; }
    void SetActive(bool On) { FActive = On; }
    // Milliseconds, kept within 500..5000.
    int32_t GetInterval() const { return FInterval; }
    void SetInterval(int32_t Milliseconds);
    TKMOMapper* GetMap() const { return FMap; }
    void SetMap(TKMOMapper* Map) { FMap = Map; }

    // An idle pass of the active main window.
    void Rearm() { ++FRearmCount; }
    int32_t RearmCount() const { return FRearmCount; }

private:
    TObjectEvent FOnObject;
    bool FActive = false;
    int32_t FInterval = 1500;
    TKMOMapper* FMap = nullptr;
    int32_t FRearmCount = 0;
};
