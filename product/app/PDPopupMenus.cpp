/*
 * Paints menu items in the program's own look through a style shared by the popups. Qt calls
 * drawControl for an item, which collects its caption and state into a TPDPopupItemLook;
 * DrawPopupItem paints that on an image, and the image is copied to the menu. AddHeading marks its
 * action with a property, by which the style later recognises it.
 */
#include "product/app/PDPopupMenus.h"

#include "platform/core/QtText.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/MenuItems.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr const char* HeadingProperty = "padrelHeading";

// Paints the menu's own items through DrawPopupItem.
class TPDPopupStyle : public QProxyStyle {
public:
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        const auto* menu = qobject_cast<const QMenu*>(Widget);
        if (Element != CE_MenuItem || !item || !menu ||
            item->menuItemType == QStyleOptionMenuItem::Separator ||
            item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            QProxyStyle::drawControl(Element, Option, Painter, Widget);
            return;
        }
        // The style option carries no action, so it is looked up by the item's centre. When none
        // is there, the option's own text is used.
        QAction* action = menu->actionAt(item->rect.center());
        TPDPopupItemLook look;
        look.Caption = ShownCaption(FromQString(action ? action->text() : item->text));
        look.Heading = TPDPopupMenu::IsHeading(action);
        look.Enabled = (item->state & State_Enabled) != 0;
        look.Checked = action && action->isChecked();
        // A disabled item under the cursor, a heading included, is not drawn as selected.
        const bool selected = (item->state & State_Selected) != 0 && look.Enabled;

        QImage image(item->rect.size(), QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block destroys the canvas before the image is drawn to the menu.
            TCanvas canvas(&image);
            const QFont& font = menu->font();
            canvas.Font.Name = FromQString(font.family());
            // Qt gives -1 for a font sized in pixels; the canvas then keeps its own size.
            if (font.pointSize() > 0)
                canvas.Font.SetSize(font.pointSize());
            DrawPopupItem(canvas, TRect(0, 0, image.width(), image.height()), look, selected);
        }
        Painter->drawImage(item->rect.topLeft(), image);
    }
};

QStyle* PopupStyle()
{
    // Shared by every popup and kept to the end, as the application's styles are.
    static QStyle* style = new TPDPopupStyle;
    return style;
}

} // namespace

void DrawPopupItem(TCanvas& Canvas, const TRect& Rect, const TPDPopupItemLook& Item,
                   bool Selected)
{
    if (Item.Heading) {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = clBtnShadow;
        Canvas.Pen.Style = psSolid;
        Canvas.Pen.Color = clBtnHighlight;
        Canvas.Rectangle(Rect);
        Canvas.Brush.Style = bsClear;
        Canvas.Font.Color = clHighlightText;
        // A caption 60 wide in a box of 200 starts 70 from the left. One wider than the box runs
        // over both sides equally.
        const int32_t x = Rect.Left + (Rect.Width() - Canvas.TextWidth(Item.Caption)) / 2;
        const int32_t y = Rect.Top + (Rect.Height() - Canvas.TextHeight(Item.Caption)) / 2;
        Canvas.TextOut(x, y, Item.Caption);
        return;
    }
    const TColor back = Selected ? clHighlight : clMenu;
    TColor text = Selected ? clHighlightText : clMenuText;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = back;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Color = back;
    Canvas.Rectangle(Rect);
    // This must follow the choice by selection and precede the dot, which takes the same colour as
    // the caption.
    if (!Item.Enabled)
        text = clBtnShadow;
    const int32_t centre = Rect.Top + Rect.Height() / 2;
    if (Item.Checked) {
        Canvas.Brush.Color = text;
        Canvas.Pen.Color = text;
        // In an item from 0 to 20 the centre is 10, so the dot spans 7 to 13. It ends two pixels
        // before the caption.
        Canvas.Ellipse(Rect.Left, centre - 3, Rect.Left + 7, centre + 3);
    }
    Canvas.Brush.Style = bsClear;
    Canvas.Font.Color = text;
    Canvas.TextOut(Rect.Left + 9, Rect.Top + 2, Item.Caption);
}

TPDPopupMenu::TPDPopupMenu(QWidget* Parent) : QMenu(Parent)
{
    // setStyle does not take ownership, so a menu that is destroyed leaves the shared style to the
    // others.
    setStyle(PopupStyle());
}

TPDPopupMenu::~TPDPopupMenu() = default;

QAction* TPDPopupMenu::AddHeading(const std::string& Caption)
{
    QAction* heading = addAction(ToQString(Caption));
    heading->setProperty(HeadingProperty, true);
    heading->setEnabled(false);
    return heading;
}

TPDPopupMenu* TPDPopupMenu::AddSubmenu(const std::string& Caption)
{
    // addMenu does not take ownership either; the parent given here deletes the submenu with its
    // menu.
    auto* sub = new TPDPopupMenu(this);
    sub->setTitle(ToQString(Caption));
    addMenu(sub);
    return sub;
}

bool TPDPopupMenu::IsHeading(const QAction* Action)
{
    return Action && Action->property(HeadingProperty).toBool();
}
