#include "platform/system/UserNotices.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// A program that cannot show them yet keeps only the first few.
constexpr size_t MaxWaiting = 20;

struct TNotices {
    std::mutex Lock;
    std::vector<std::string> Waiting;
    std::function<void(const std::string&)> Sink;
};

TNotices& Notices()
{
    static TNotices notices;
    return notices;
}

} // namespace

void PostUserNotice(const std::string& Text)
{
    TNotices& n = Notices();
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard guard(n.Lock);
        if (!n.Sink) {
            if (n.Waiting.size() < MaxWaiting &&
                std::find(n.Waiting.begin(), n.Waiting.end(), Text) == n.Waiting.end())
                n.Waiting.push_back(Text);
            return;
        }
        sink = n.Sink;
    }
    // Outside the lock: a sink that shows a modal box may post again.
    sink(Text);
}

std::vector<std::string> TakeUserNotices()
{
    TNotices& n = Notices();
    std::lock_guard guard(n.Lock);
    return std::exchange(n.Waiting, {});
}

void SetUserNoticeSink(std::function<void(const std::string&)> Sink)
{
    TNotices& n = Notices();
    std::vector<std::string> waiting;
    {
        std::lock_guard guard(n.Lock);
        n.Sink = Sink;
        if (!Sink)
            return;
        waiting = std::exchange(n.Waiting, {});
    }
    for (const std::string& text : waiting)
        Sink(text);
}
