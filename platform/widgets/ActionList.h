#pragma once

// Actions and the action list: a command with a caption, hint, shortcut and image index whose
// execute event runs when it is triggered and whose update event lets its owner enable or check
// it before it is shown. Texts are the program's own strings (UTF-8).

#include <QAction>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TActionList;
class TImageList;

// Execute and update events: the sender is the action.
using TActionEvent = std::function<void(QObject* Sender)>;

class TAction : public QAction {
public:
    // The action is owned by the list and placed in it.
    explicit TAction(TActionList* List);
    ~TAction() override;

    TActionList* ActionList() const { return FList; }

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    // "Short|Long": the short part is the tool tip, the long part the status-bar text; a hint
    // without "|" is both.
    std::string Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    std::string Name() const;
    void SetName(const std::string& Value);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    // A number of the owner's own, as every component carries.
    int32_t Tag = 0;

    // Runs the update event; false when there is none.
    bool Update();
    // Runs the execute event as a trigger would; false when there is none or the action is
    // disabled.
    bool Execute();

private:
    friend class TActionList;
    void RefreshIcon();

    TActionList* FList;
    std::string FHint;
    int32_t FImageIndex = -1;
};

class TActionList : public QObject {
public:
    explicit TActionList(QObject* Owner = nullptr);
    ~TActionList() override;

    const std::vector<TAction*>& Actions() const { return FActions; }
    int32_t ActionCount() const { return int32_t(FActions.size()); }

    // The image list is not owned; it must outlive the list or be set to none first. Each
    // action shows the image of its image index.
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Images);

    // Runs every action's update event, as the program does when it goes idle.
    void UpdateActions();

private:
    friend class TAction;
    std::vector<TAction*> FActions;
    TImageList* FImages = nullptr;
    bool FDestroying = false;
};
