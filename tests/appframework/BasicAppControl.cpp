/*
 * Builds the title and the registry path from name, version and edition, and keeps the list of
 * recent files. Start and Shutdown open the same Defaults key and pass it to the virtual
 * LoadSettings and SaveSettings, which do nothing until a subclass overrides them.
 */
#include "BasicAppControl.h"

#include "appframework/control/KActionControler.h"
#include "itemframework/text/KCStrings.h"
#include "platform/widgets/ActionList.h"
#include "platform/system/Registry.h"

#include <algorithm>
#include <cctype>

TKBasicAppControl::TKBasicAppControl(const std::string& AName, const std::string& AVersion,
                                     int32_t ABuild, const std::string& AEdition)
    : ActionControler(std::make_unique<TKActionControler>()), Name(AName), Version(AVersion),
      Edition(AEdition), Build(ABuild)
{
}

TKBasicAppControl::~TKBasicAppControl() = default;

std::string TKBasicAppControl::GetTitle()
{
    std::string title = Name;
    if (!Edition.empty())
        title += " " + Edition;
    if (!Version.empty())
        title += " " + Version;
    return title;
}

// Only the part before the first dot enters the key: versions 8.1 and 8.25 both end in 8.00 and so
// share their settings.
std::string TKBasicAppControl::GetAppKey()
{
    const size_t dot = Version.find('.');
    const std::string major = dot == std::string::npos ? std::string() : Version.substr(0, dot);
    return "Software\\Korvel Software\\" + Name + "\\" + major + ".00\\";
}

void TKBasicAppControl::UpdateSaveAction(TAction* Action)
{
    if (Action)
        Action->setEnabled(true);
}

void TKBasicAppControl::SetActionImages(TImageList* Images)
{
    ActionImages = Images;
    ActionControler->SetImages(Images);
}

// Names that differ only in case count as the same file, and the newest spelling replaces the old
// one. A name of spaces alone is ignored.
void TKBasicAppControl::AddRecentFile(const std::string& FileName)
{
    size_t first = FileName.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    const std::string name = FileName.substr(first, FileName.find_last_not_of(' ') - first + 1);
    auto lower = [](std::string S) {
        std::transform(S.begin(), S.end(), S.begin(),
                       [](unsigned char C) { return std::tolower(C); });
        return S;
    };
    // One match is enough, because each addition removes the earlier entry first.
    for (int i = 0; i < RecentFiles.Count(); ++i)
        if (lower(RecentFiles.Strings(i)) == lower(name)) {
            RecentFiles.Delete(i);
            break;
        }
    RecentFiles.Insert(0, name);
    while (RecentFiles.Count() > 8)
        RecentFiles.Delete(RecentFiles.Count() - 1);
}

void TKBasicAppControl::Start()
{
    TRegistry registry;
    if (registry.OpenKey("\\" + GetDefaultsKey(), true))
        LoadSettings(registry);
}

// Answers true even when the key cannot be opened and nothing is saved.
bool TKBasicAppControl::Shutdown()
{
    TRegistry registry;
    if (registry.OpenKey("\\" + GetDefaultsKey(), true))
        SaveSettings(registry);
    return true;
}
