/*
 * Keeps a list of named commands, each entry tying a name, group and button kind to an action. New
 * actions are created in the action list and then recorded here, and lookups go through the
 * entries in registration order, ignoring case. Entries belong to this object, while the actions
 * belong to the action list.
 */
#include "appframework/control/KActionControler.h"

#include "appframework/mainwindow/ControlUtils.h"
#include "itemframework/text/KCStrings.h"

#include <QCoreApplication>
#include <stdexcept>

// A kind above akDropDown falls back to akPlain, so 3 is stored as 0.
TKActionControlerAction::TKActionControlerAction(TKActionControler* AControler, TAction* AAction,
                                                 const std::string& AName,
                                                 const std::string& AGroup, uint8_t AKind,
                                                 bool ACustomisable)
    : Controler(AControler), Action(AAction), Name(AName), Group(AGroup),
      Customisable(ACustomisable), Kind(AKind > akDropDown ? akPlain : AKind)
{
}

// The application object must exist by now, because instance() is null before that and the list
// would have no owner.
TKActionControler::TKActionControler() : FActionList(new TActionList(QCoreApplication::instance()))
{
}

TKActionControler::~TKActionControler()
{
    // Drops only the names and references; the menus themselves are not owned.
    PopupMenus.Clear();
    Clear();
}

TKActionControlerAction* TKActionControler::GetEntry(int32_t Index) const
{
    if (Index < 0 || Index >= GetEntryCount())
        throw std::out_of_range("TKActionControler::GetEntry");
    return FEntries[size_t(Index)].get();
}

void TKActionControler::Clear()
{
    // Entry pointers handed out by AddAction, GetEntry, FindEntry or ListActions are invalid after
    // this.
    FEntries.clear();
}

void TKActionControler::SetImages(TImageList* ImageList)
{
    FImages = ImageList;
    FActionList->SetImages(ImageList);
}

TKActionControlerAction* TKActionControler::AddAction(TAction* Action, const std::string& Name,
                                                      const std::string& Group, uint8_t Kind,
                                                      bool Customisable)
{
    if (!Action)
        return nullptr;
    // Each entry is allocated separately, so its address stays valid while the vector grows. Names
    // are not checked for duplicates; FindEntry answers the earliest.
    FEntries.push_back(
        std::make_unique<TKActionControlerAction>(this, Action, Name, Group, Kind, Customisable));
    return FEntries.back().get();
}

TAction* TKActionControler::AddNewAction(const QKeySequence& ShortCut, const std::string& Name,
                                         const std::string& Group, const std::string& ComponentName,
                                         const std::string& Hint, int32_t ImageIndex, uint8_t Kind,
                                         bool Customisable, const std::string& Caption,
                                         const TActionEvent& OnUpdate,
                                         const TActionEvent& OnExecute)
{
    // CreateAction takes OnExecute before OnUpdate, the reverse of this method's own order.
    TAction* action = CreateAction(FActionList, ShortCut, Caption, OnExecute, OnUpdate, ImageIndex,
                                   Hint, ComponentName);
    AddAction(action, Name, Group, Kind, Customisable);
    return action;
}

void TKActionControler::ListActions(TStringList& List, bool CustomisableOnly) const
{
    List.BeginUpdate();
    List.Clear();
    for (const auto& entry : FEntries) {
        // The list receives plain pointers to the entries, so it must not be used for them after
        // Clear.
        if (!CustomisableOnly || entry->Customisable)
            List.AddObject(entry->Action->Caption(), entry.get());
    }
    List.EndUpdate();
}

TKActionControlerAction* TKActionControler::FindEntry(const std::string& Name) const
{
    for (const auto& entry : FEntries) {
        if (SameText(entry->Name, Name))
            return entry.get();
    }
    return nullptr;
}

TAction* TKActionControler::FindAction(const std::string& Name) const
{
    TKActionControlerAction* entry = FindEntry(Name);
    // An unknown name gives null rather than an error, unlike a bad index in GetEntry.
    return entry ? entry->Action : nullptr;
}

QMenu* TKActionControler::FindPopupMenu(const std::string& Name) const
{
    // Searches PopupMenus, not the entries; a drop-down command's Group is the name to pass.
    for (int i = 0; i < PopupMenus.Count(); ++i) {
        if (SameText(PopupMenus[i], Name))
            return PopupMenus.ObjectAs<QMenu>(i);
    }
    return nullptr;
}
