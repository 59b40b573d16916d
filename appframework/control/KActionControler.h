#pragma once

// The registry of the program's named commands: every command that may appear on a menu or a
// tool bar is an action of one action list, recorded here with a stable name ("APPOPEN"), a
// group text, a button kind and whether the user may put it on a custom tool bar. Names are
// compared without regard to case.

#include "platform/widgets/ActionList.h"
#include "platform/core/StringList.h"

#include <QKeySequence>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class TKActionControler;

// Button kinds of a command.
constexpr uint8_t akPlain = 0;
constexpr uint8_t akCheck = 1;
constexpr uint8_t akDropDown = 2;

class TKActionControlerAction {
public:
    TKActionControlerAction(TKActionControler* AControler, TAction* AAction,
                            const std::string& AName, const std::string& AGroup, uint8_t AKind,
                            bool ACustomisable);
    virtual ~TKActionControlerAction() = default;

    TKActionControler* Controler;
    // Never none; owned by the action list, not by the entry.
    TAction* Action;
    std::string Name;
    // For a drop-down command, the name of the pop-up menu it shows.
    std::string Group;
    bool Customisable;
    // akPlain, akCheck or akDropDown; anything else is stored as akPlain.
    uint8_t Kind;
};

class TKActionControler {
public:
    // The action list belongs to the application object, so its actions outlive the controller.
    TKActionControler();
    virtual ~TKActionControler();
    TKActionControler(const TKActionControler&) = delete;
    TKActionControler& operator=(const TKActionControler&) = delete;

    TActionList* GetActionList() const { return FActionList; }
    TImageList* GetImages() const { return FImages; }
    int32_t GetEntryCount() const { return int32_t(FEntries.size()); }
    TKActionControlerAction* GetEntry(int32_t Index) const;

    // Frees every entry; the actions stay in the action list.
    void Clear();
    void SetImages(TImageList* ImageList);

    // None for no action; else a new entry at the end.
    TKActionControlerAction* AddAction(TAction* Action, const std::string& Name,
                                       const std::string& Group, uint8_t Kind, bool Customisable);
    // A new action in the action list (caption, shortcut when given, events, image index, hint,
    // component name when given), registered under Name.
    TAction* AddNewAction(const QKeySequence& ShortCut, const std::string& Name,
                          const std::string& Group, const std::string& ComponentName,
                          const std::string& Hint, int32_t ImageIndex, uint8_t Kind,
                          bool Customisable, const std::string& Caption,
                          const TActionEvent& OnUpdate, const TActionEvent& OnExecute);

    // Clears List and adds each entry's action caption with the entry as its object, in
    // registration order (only the customisable ones when CustomisableOnly).
    void ListActions(TStringList& List, bool CustomisableOnly) const;
    // The first entry registered under Name; none when there is none.
    TKActionControlerAction* FindEntry(const std::string& Name) const;
    TAction* FindAction(const std::string& Name) const;
    QMenu* FindPopupMenu(const std::string& Name) const;

    // Named pop-up menus for drop-down commands, each menu the object of its name (the menus
    // are not owned).
    TStringList PopupMenus;

private:
    TActionList* FActionList;
    std::vector<std::unique_ptr<TKActionControlerAction>> FEntries;
    TImageList* FImages = nullptr;
};
