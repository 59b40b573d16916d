#pragma once

// The owner-drawn popup menus of clicked map objects: a heading item (the category or the
// object's name) over the commands, each item painted by DrawPopupItem. Separators and
// submenu parents keep the style's own look.
//
//     auto menu = std::make_unique<TPDPopupMenu>();
//     QAction* heading = menu->AddHeading("DMD Category Name");
//     menu->addAction("Hide Layer", [] { ... });
//     heading->setText("Roads");
//     menu->popup(QCursor::pos());

#include "platform/core/Types.h"

#include <QMenu>
#include <string>

class QAction;
class TCanvas;

// What DrawPopupItem paints for one item.
struct TPDPopupItemLook {
    std::string Caption;
    bool Heading = false;
    bool Enabled = true;
    bool Checked = false;
};

// Heading: a button-shadow box outlined in button-highlight, the caption centred in the
// highlight-text colour. Other items: filled and outlined with the highlight colour and written
// in the highlight-text colour when selected, else the menu and menu-text colours; a disabled
// caption in button shadow; a checked item a dot from (left, centre - 3) to (left + 7,
// centre + 3); the caption with a clear brush at (left + 9, top + 2).
void DrawPopupItem(TCanvas& Canvas, const TRect& Rect, const TPDPopupItemLook& Item,
                   bool Selected);

class TPDPopupMenu : public QMenu {
public:
    explicit TPDPopupMenu(QWidget* Parent = nullptr);
    ~TPDPopupMenu() override;

    // A disabled first item drawn as the menu's heading.
    QAction* AddHeading(const std::string& Caption);
    // A submenu whose items are drawn the same way.
    TPDPopupMenu* AddSubmenu(const std::string& Caption);
    static bool IsHeading(const QAction* Action);
};
