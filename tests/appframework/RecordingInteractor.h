#pragma once

// Interactors for tests: they write every event they see into a shared log and take the kinds
// of event they are told to take.

#include "appframework/paint/KMOInterfaces.h"

#include <memory>
#include <string>
#include <vector>

struct TSeenEvent {
    std::string Who;
    TKInteractionKind Kind;
    TMouseButton Button;
    TShiftState Shift;
    int32_t X;
    int32_t Y;
    friend bool operator==(const TSeenEvent&, const TSeenEvent&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const TSeenEvent& e)
{
    return os << e.Who << " kind " << e.Kind << " button " << int(e.Button) << " shift " << e.Shift
              << " at " << e.X << "," << e.Y;
}

using TEventLog = std::vector<TSeenEvent>;

class TRecordingInteractor : public IKCMouseInteractor {
public:
    TRecordingInteractor(std::string AName, TEventLog& ALog, uint32_t AHandledKinds = 0)
        : Name(std::move(AName)), Log(ALog), HandledKinds(AHandledKinds)
    {
    }

    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button, TShiftState Shift,
                    int32_t X, int32_t Y, bool& Handled) override
    {
        LastSender = Sender;
        Log.push_back({Name, Kind, Button, Shift, X, Y});
        if (HandledKinds & (1u << Kind))
            Handled = true;
    }

    static constexpr uint32_t Takes(TKInteractionKind Kind) { return 1u << Kind; }

    std::string Name;
    TEventLog& Log;
    uint32_t HandledKinds;
    QObject* LastSender = nullptr;
};

// Offers only the keyboard interface, so a mouse dispatch must pass it by.
class TKeysOnlyInteractor : public IKCKeyboardInteractor {
public:
    void KeyDown(QObject*, uint16_t& Key, TShiftState) override { Down.push_back(Key); }
    void KeyUp(QObject*, uint16_t& Key, TShiftState) override { Up.push_back(Key); }
    void KeyPress(QObject*, char&) override {}

    std::vector<uint16_t> Down;
    std::vector<uint16_t> Up;
};
