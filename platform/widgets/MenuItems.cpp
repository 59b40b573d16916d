/*
 * Gives menus, menu bars and submenu items one index-based interface over Qt's action lists.
 * ItemList turns a parent into the widget that holds its items, and the item functions work on
 * that widget's actions. What QAction cannot store sits in a TMenuItemData child, created by Data
 * when first needed and looked up by FindData without creating it. An item bound to an action
 * copies that action's state whenever it changes, and a click on the item triggers the action.
 */
#include "platform/widgets/MenuItems.h"

#include "platform/graphics/ImageList.h"
#include "platform/core/QtText.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

namespace {

// What a menu item (or an action) carries beyond QAction's own state. A child of the action,
// so it goes with it.
class TMenuItemData : public QObject {
public:
    explicit TMenuItemData(QAction* Owner) : QObject(Owner) {}

    TMenuClickEvent OnClick;
    // Becomes null when the action is destroyed, which leaves the item unbound.
    QPointer<QAction> Action;
    bool KeepCaption = false;
    // Both connections are kept so that BindMenuItemToAction can cut the old ones before it makes
    // new ones.
    QMetaObject::Connection ActionChanged;
    QMetaObject::Connection RunsAction;
    int32_t ImageIndex = -1;
    // As an action: the component that ran it last, and the hint it was given.
    QPointer<QObject> Component;
    bool HasHint = false;
    std::string Hint;
};

// Looks among the direct children with dynamic_cast, since TMenuItemData has no Q_OBJECT macro for
// qobject_cast to rely on.
TMenuItemData* FindData(const QAction* Item)
{
    if (!Item)
        return nullptr;
    for (QObject* C : Item->children())
        if (auto* D = dynamic_cast<TMenuItemData*>(C))
            return D;
    return nullptr;
}

TMenuItemData* Data(QAction* Item)
{
    if (TMenuItemData* D = FindData(Item))
        return D;
    auto* D = new TMenuItemData(Item);
    // The copy keeps the handler alive when it frees the item (a menu rebuilt from its click).
    QObject::connect(Item, &QAction::triggered, D, [D, Item] {
        if (TMenuClickEvent F = D->OnClick)
            F(Item);
    });
    return D;
}

// The widget whose action list holds the parent's items.
QWidget* ItemList(const QObject* Parent, bool Create)
{
    if (auto* M = qobject_cast<QMenu*>(const_cast<QObject*>(Parent)))
        return M;
    if (auto* B = qobject_cast<QMenuBar*>(const_cast<QObject*>(Parent)))
        return B;
    // An item stands for its submenu. Lookups pass Create as false, so that merely counting an
    // item's children does not turn it into a submenu.
    if (auto* A = qobject_cast<QAction*>(const_cast<QObject*>(Parent)))
        return MenuItemSubmenu(A, Create);
    return nullptr;
}

// Copies one way, from the action to the item. KeepCaption shields the text and separator state;
// the rest is overwritten on every change of the action.
void SyncFromAction(QAction* Item, TMenuItemData* D)
{
    QAction* A = D->Action;
    if (!A)
        return;
    if (!D->KeepCaption) {
        Item->setText(A->text());
        Item->setSeparator(A->isSeparator());
    }
    Item->setIcon(A->icon());
    Item->setEnabled(A->isEnabled());
    Item->setVisible(A->isVisible());
    Item->setCheckable(A->isCheckable());
    Item->setChecked(A->isChecked());
    Item->setToolTip(A->toolTip());
    Item->setStatusTip(A->statusTip());
    if (const TMenuItemData* AD = FindData(A); AD && AD->HasHint) {
        D->HasHint = true;
        D->Hint = AD->Hint;
    }
    // Shown in the menu; active only inside it, so it never competes with the action's own.
    Item->setShortcuts(A->shortcuts());
    Item->setShortcutContext(Qt::WidgetShortcut);
}

} // namespace

bool IsMenuParent(const QObject* Parent)
{
    return qobject_cast<const QMenu*>(Parent) || qobject_cast<const QMenuBar*>(Parent) ||
           qobject_cast<const QAction*>(Parent);
}

int32_t MenuItemCount(const QObject* Parent)
{
    const QWidget* W = ItemList(Parent, false);
    return W ? int32_t(W->actions().size()) : 0;
}

QAction* MenuItemAt(const QObject* Parent, int32_t Index)
{
    const QWidget* W = ItemList(Parent, false);
    if (!W || Index < 0)
        return nullptr;
    const QList<QAction*> L = W->actions();
    return Index < L.size() ? L[Index] : nullptr;
}

// Answers -1 when Item is not in the list or Parent holds no items.
int32_t MenuItemIndex(const QObject* Parent, const QAction* Item)
{
    const QWidget* W = ItemList(Parent, false);
    return W ? int32_t(W->actions().indexOf(const_cast<QAction*>(Item))) : -1;
}

QMenu* MenuItemSubmenu(QAction* Item, bool Create)
{
    if (!Item)
        return nullptr;
    QMenu* Sub = Item->menu<QMenu*>();
    if (!Sub && Create) {
        // Parented like the item, so the menu tree frees it; DeleteMenuItem frees it earlier.
        Sub = new QMenu(qobject_cast<QWidget*>(Item->parent()));
        Sub->setTitle(Item->text());
        Item->setMenu(Sub);
    }
    return Sub;
}

// An Index outside the list, such as -1 or the current count, appends. On an item without a
// submenu, the insertion creates one first.
QAction* InsertMenuItem(QObject* Parent, int32_t Index, const std::string& Caption)
{
    QWidget* W = ItemList(Parent, true);
    if (!W)
        return nullptr;
    auto* Item = new QAction(W);
    SetMenuItemCaption(Item, Caption);
    const QList<QAction*> L = W->actions();
    if (Index >= 0 && Index < L.size())
        W->insertAction(L[Index], Item);
    else
        W->addAction(Item);
    return Item;
}

void DeleteMenuItem(QAction* Item)
{
    if (!Item)
        return;
    QMenu* Sub = Item->menu<QMenu*>();
    // A submenu made by QMenu::addMenu owns its own menu action.
    const bool OwnedBySub = Sub && Item->parent() == Sub;
    if (Sub) {
        Item->setMenu(static_cast<QMenu*>(nullptr));
        delete Sub;
    }
    if (!OwnedBySub)
        delete Item;
}

void RemoveMenuItemAt(QObject* Parent, int32_t Index)
{
    QWidget* W = ItemList(Parent, false);
    QAction* Item = MenuItemAt(Parent, Index);
    if (!W || !Item)
        return;
    const QMenu* Sub = Item->menu<QMenu*>();
    // The item belongs to this list if the widget is its parent, or if it is the menu action of a
    // submenu parented to the widget. Other actions are merely shown here, perhaps in several
    // places, and are taken off the list but left alive.
    const bool Owned =
        Item->parent() == W || (Sub && Item->parent() == Sub && Sub->parentWidget() == W);
    if (Owned)
        DeleteMenuItem(Item);
    else
        W->removeAction(Item);
}

std::string MenuItemCaption(const QAction* Item)
{
    if (!Item)
        return {};
    if (Item->isSeparator())
        return "-";
    return FromQString(Item->text());
}

void SetMenuItemCaption(QAction* Item, const std::string& Caption)
{
    if (!Item)
        return;
    // A caption set by hand on a bound item must survive the next SyncFromAction, so it counts as
    // kept from here on.
    if (TMenuItemData* D = FindData(Item); D && D->Action)
        D->KeepCaption = true;
    // The caption "-" stands for a separator, and MenuItemCaption gives it back the same way.
    Item->setSeparator(Caption == "-");
    Item->setText(ToQString(Caption));
}

int32_t MenuItemTag(const QAction* Item)
{
    return Item ? Item->data().toInt() : 0;
}

void SetMenuItemTag(QAction* Item, int32_t Tag)
{
    if (Item)
        Item->setData(Tag);
}

void SetMenuItemChecked(QAction* Item, bool Checked)
{
    if (!Item)
        return;
    // Qt draws a check mark for checkable actions, so this is set even when Checked is false.
    Item->setCheckable(true);
    Item->setChecked(Checked);
}

void SetMenuItemClick(QAction* Item, TMenuClickEvent OnClick)
{
    if (!Item)
        return;
    // Clearing a handler creates no data for an item that had none.
    if (!OnClick) {
        if (TMenuItemData* D = FindData(Item))
            D->OnClick = nullptr;
        return;
    }
    Data(Item)->OnClick = std::move(OnClick);
}

bool HasMenuItemClick(const QAction* Item)
{
    const TMenuItemData* D = FindData(Item);
    return D && D->OnClick;
}

void SetMenuItemImage(QAction* Item, const TImageList* Images, int32_t Index)
{
    if (!Item)
        return;
    // A missing list or an index out of range clears the icon and is recorded as -1.
    const bool Valid = Images && Index >= 0 && Index < Images->Count();
    Item->setIcon(Valid ? QIcon(QPixmap::fromImage(Images->Image(Index))) : QIcon());
    Data(Item)->ImageIndex = Valid ? Index : -1;
}

int32_t MenuItemImageIndex(const QAction* Item)
{
    const TMenuItemData* D = FindData(Item);
    return D ? D->ImageIndex : -1;
}

// A null Action unbinds the item, which keeps the state copied last.
void BindMenuItemToAction(QAction* Item, QAction* Action, bool KeepCaption)
{
    if (!Item)
        return;
    TMenuItemData* D = Data(Item);
    // Without these two calls, an item bound again would still follow its former action and
    // trigger it too.
    QObject::disconnect(D->ActionChanged);
    QObject::disconnect(D->RunsAction);
    D->Action = Action;
    D->KeepCaption = KeepCaption;
    if (!Action)
        return;
    SyncFromAction(Item, D);
    D->ActionChanged =
        QObject::connect(Action, &QAction::changed, Item, [Item, D] { SyncFromAction(Item, D); });
    // Runs after the item's own OnClick, because Data connected that one earlier and Qt calls
    // slots in connection order. With Action as context, the connection ends when the action is
    // destroyed.
    D->RunsAction = QObject::connect(Item, &QAction::triggered, Action, [Item, Action] {
        // Set before the trigger so that the action's handlers can ask ActionComponent who ran
        // them. It is not reset afterwards.
        SetActionComponent(Action, Item);
        Action->trigger();
    });
}

QAction* MenuItemAction(const QAction* Item)
{
    const TMenuItemData* D = FindData(Item);
    return D ? D->Action.data() : nullptr;
}

QObject* ActionComponent(const QAction* Action)
{
    const TMenuItemData* D = FindData(Action);
    return D ? D->Component.data() : nullptr;
}

void SetActionComponent(QAction* Action, QObject* Component)
{
    if (Action)
        Data(Action)->Component = Component;
}

// Splits at the first "|": "Save|Saves the file" gives the tool tip "Save" and the status tip
// "Saves the file". Without a bar, both get the whole text.
void SetActionHint(QAction* Action, const std::string& Hint)
{
    if (!Action)
        return;
    TMenuItemData* D = Data(Action);
    D->HasHint = true;
    // Stored before the tips are set, because setting them emits changed, and bound items then
    // copy this hint in SyncFromAction.
    D->Hint = Hint;
    const size_t Bar = Hint.find('|');
    const std::string Short = Bar == std::string::npos ? Hint : Hint.substr(0, Bar);
    const std::string Long = Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
    Action->setToolTip(ToQString(Short));
    Action->setStatusTip(ToQString(Long));
}

std::string ActionHint(const QAction* Action)
{
    const TMenuItemData* D = FindData(Action);
    return D && D->HasHint ? D->Hint : std::string();
}

// Doubles each "&" so that a menu shows it instead of underlining the next letter: "R&D" becomes
// "R&&D". ShownCaption turns the result back into the original text.
std::string NameInCaption(const std::string& Text)
{
    std::string caption;
    caption.reserve(Text.size());
    for (char c : Text) {
        if (c == '&')
            caption += '&';
        caption += c;
    }
    return caption;
}

// Drops the shortcut markers and reduces "&&" to "&": "&Save" gives "Save" and "R&&D" gives "R&D".
// A single "&" at the end is dropped as well.
std::string ShownCaption(const std::string& Caption)
{
    std::string shown;
    shown.reserve(Caption.size());
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
                shown += '&';
                // Skips the second "&" of the pair, which would otherwise be taken for a marker of
                // its own.
                ++i;
            }
            continue;
        }
        shown += Caption[i];
    }
    return shown;
}
