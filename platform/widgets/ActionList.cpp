/*
 * Ties actions to their list: an action enters the list's vector when constructed and leaves it
 * when destroyed, and a new image index or image list leads to RefreshIcon. A trigger from Qt
 * reaches OnExecute through the connected signal, while Execute calls it directly. UpdateActions
 * runs the update events of the whole list.
 */
#include "platform/widgets/ActionList.h"

#include "platform/graphics/ImageList.h"
#include "platform/core/QtText.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>

TAction::TAction(TActionList* List) : QAction(List), FList(List)
{
    FList->FActions.push_back(this);
    connect(this, &QAction::triggered, this, [this]() {
        if (OnExecute)
            OnExecute(this);
    });
}

TAction::~TAction()
{
    // During the list's own destruction the vector is already cleared, so there is nothing to take
    // out.
    if (!FList->FDestroying) {
        auto& all = FList->FActions;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

std::string TAction::Caption() const
{
    return FromQString(text());
}

void TAction::SetCaption(const std::string& Value)
{
    setText(ToQString(Value));
}

void TAction::SetHint(const std::string& Value)
{
    FHint = Value;
    // Only the first bar splits: "Open|Opens a file" gives "Open" and "Opens a file".
    const size_t bar = Value.find('|');
    const std::string shortHint = bar == std::string::npos ? Value : Value.substr(0, bar);
    const std::string longHint = bar == std::string::npos ? Value : Value.substr(bar + 1);
    setToolTip(ToQString(shortHint));
    setStatusTip(ToQString(longHint));
}

std::string TAction::Name() const
{
    return FromQString(objectName());
}

void TAction::SetName(const std::string& Value)
{
    setObjectName(ToQString(Value));
}

void TAction::SetImageIndex(int32_t Value)
{
    FImageIndex = Value;
    RefreshIcon();
}

void TAction::RefreshIcon()
{
    const TImageList* images = FList->FImages;
    // An index of -1 or past the last image clears the icon.
    if (images && FImageIndex >= 0 && FImageIndex < images->Count())
        setIcon(QIcon(QPixmap::fromImage(images->Image(FImageIndex))));
    else
        setIcon(QIcon());
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute()
{
    if (!OnExecute || !isEnabled())
        return false;
    // Called directly, so triggered is not emitted and other slots connected to it do not run.
    OnExecute(this);
    return true;
}

TActionList::TActionList(QObject* Owner) : QObject(Owner) {}

TActionList::~TActionList()
{
    // The actions are children of the list; free them while the list is still whole.
    FDestroying = true;
    const std::vector<TAction*> actions = FActions;
    FActions.clear();
    for (TAction* action : actions)
        delete action;
}

void TActionList::SetImages(TImageList* Images)
{
    FImages = Images;
    for (TAction* action : FActions)
        action->RefreshIcon();
}

void TActionList::UpdateActions()
{
    // An update event may add an action, which could invalidate iterators into FActions; the copy
    // is unaffected.
    const std::vector<TAction*> actions = FActions;
    for (TAction* action : actions)
        action->Update();
}
