#pragma once

// Things the user must be told that are found where no window can be shown, mostly while the
// program starts (a damaged settings or data file). They wait in a queue until the
// application is ready to show them; from then on a sink shows each as it comes.
//
//     PostUserNotice("The settings were reset ...");       // anywhere, at any time
//     SetUserNoticeSink([](const std::string& T) { ShowError(T); });  // shows the queue now

#include <functional>
#include <string>
#include <vector>

// A text equal to one still waiting is not queued twice; past 20 waiting, texts are dropped.
void PostUserNotice(const std::string& Text);
// The waiting texts, oldest first; the queue is left empty.
std::vector<std::string> TakeUserNotices();
// Hands every waiting text to Sink, then each later one as it is posted. An empty sink queues
// them again.
void SetUserNoticeSink(std::function<void(const std::string&)> Sink);
