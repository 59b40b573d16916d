// The edits of the Properties window: every control's change, as one operation of the selection
// over the current page's group, and the commands of the icon and "All" pages.

#include "product/forms/PDUserObjPropForm.h"

#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/dialogs/MessageOnceDialog.h"
#include "itemframework/records/StorableText.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/legend/KIconSelectForm.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/data/PDIconPoint.h"
#include "product/forms/PDColorSwatch.h"
#include "product/forms/PDIconFilesForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

const char* const DrawOrderText =
    "This function only applies to items in the same folder - items can be moved and placed in "
    "folders using the User Defined Map Objects Page.";

// A text no data file could keep would make every later save of the user's objects fail: it is
// refused where it is typed, and the caller shows the stored value again.
bool Refused(const std::string& Why)
{
    // An empty reason means the text can be stored.
    if (Why.empty())
        return false;
    ShowError(Why);
    return true;
}

// The items below Item, at any depth, that go with it without being selected themselves.
int32_t HeldItems(const TKCItem* Item, const TKCItemList& Selected)
{
    int32_t Held = 0;
    if (const TKC* Container = Item->AsContainer())
        for (int32_t i = 0; i < Container->GetCount(); ++i) {
            const TKCItem* Child = Container->GetItem(i);
            // The comparison adds 1 for a child that is not selected and 0 for one that is. The
            // recursion enters selected children too, since what they hold may not be selected. A
            // folder with a selected A and an unselected B that holds an unselected C gives 2.
            Held += std::find(Selected.begin(), Selected.end(), Child) == Selected.end();
            Held += HeldItems(Child, Selected);
        }
    return Held;
}

} // namespace

void TPDUserObjPropForm::NameChanged()
{
    // Needs exactly one selected object, since SetName on a larger selection would give them all
    // the same name.
    if (!CanEdit() || Selection->GetCount() != 1)
        return;
    const std::string Name = FromQString(EBName->text());
    if (Refused(UnstorableTextMessage("Name", Name)))
        LoadLinesPage();
    else
        Selection->SetName(Name);
}

// The caption is stored through SetName, like the Name field, but without the test for a single
// object.
void TPDUserObjPropForm::IconCaptionCommit()
{
    if (!CanEdit())
        return;
    const std::string Caption = FromQString(IconCaptionEdit->text());
    if (Refused(UnstorableTextMessage("Icon Caption", Caption)))
        LoadIconsPage();
    else
        Selection->SetName(Caption);
}

// The text is checked before the selection is touched, so a refused text changes no object.
void TPDUserObjPropForm::MapTextCommit()
{
    if (!CanEdit())
        return;
    const std::string Text = FromQString(MapTextEdit->text());
    if (Refused(UnstorableTextMessage("Map Text", Text)))
        LoadTextPage();
    else
        Selection->SetText(Text, true);
}

void TPDUserObjPropForm::TextFontChosen(int32_t Index)
{
    // A negative index means that no entry is chosen. The font is passed on by the entry's text,
    // so the order of this list does not matter.
    if (CanEdit() && Index >= 0)
        Selection->SetTextFont(FromQString(TextFontCB->itemText(Index)));
}

void TPDUserObjPropForm::ShapeTypeChosen(int32_t Index)
{
    // Part kinds start at 1 while entries start at 0, so the third entry, index 2, gives kind 3.
    // Reordering the entries would change what each one sets.
    if (CanEdit() && Index >= 0)
        Selection->SetPartKind(uint8_t(Index + 1));
}

void TPDUserObjPropForm::LineTypeChosen(int32_t Index)
{
    // Here the index is the style code itself, without an offset.
    if (CanEdit() && Index >= 0)
        Selection->SetLineStyle(uint8_t(Index));
}

void TPDUserObjPropForm::FillStyleChosen(int32_t Index)
{
    if (CanEdit() && Index >= 0)
        Selection->SetFillStyle(uint8_t(Index));
}

void TPDUserObjPropForm::LineWidthChosen(int32_t Index)
{
    // Pen widths 1 to 10 are the line-width codes 6 to 15.
    if (CanEdit() && Index >= 0)
        Selection->SetLineWidth(uint8_t(Index + 6));
}

TColorDialog& TPDUserObjPropForm::Dialog()
{
    // The shared dialog is asked for on each call and may be absent in two ways: no callback, or a
    // callback that answers null. Only then does the form make its own, once, and keep it for
    // later calls.
    if (FBinding.ColorDialog)
        if (TColorDialog* Shared = FBinding.ColorDialog())
            return *Shared;
    if (!FOwnDialog)
        FOwnDialog = std::make_unique<TColorDialog>();
    return *FOwnDialog;
}

void TPDUserObjPropForm::ChooseColor(TPDColorSwatch* Swatch)
{
    if (!CanEdit())
        return;
    TColorDialog& D = Dialog();
    // Opens the dialog on the swatch's present colour. Cancelling returns before either the swatch
    // or the selection has changed.
    D.Color = Swatch->Color();
    if (!D.Execute(this))
        return;
    Swatch->SetColor(D.Color, false);
    // The swatch decides which colour is set. The line and icon border swatches share the line
    // colour, and any swatch not named here falls through to the text colour, so a new one needs
    // its own branch.
    if (Swatch == LineColorShape || Swatch == IconBorderShape)
        Selection->SetLineColor(D.Color);
    else if (Swatch == FillColorShape)
        Selection->SetFillColor(D.Color);
    else
        Selection->SetTextColor(D.Color);
}

void TPDUserObjPropForm::ShowOnce(bool Changed, const std::string& Caption, const std::string& Text,
                                  const std::string& ValueName)
{
    // Changed is the answer of the selection's operation, so a command that altered nothing shows
    // no message.
    if (Changed)
        ShowMessageOnceUnder(this, FBinding.DefaultsKey, Caption, Text, ValueName, 300);
}

void TPDUserObjPropForm::ShowClick()
{
    if (CanEdit())
        Selection->SetShow(true);
}

void TPDUserObjPropForm::HideClick()
{
    if (!CanEdit())
        return;
    // The objects are hidden while the arguments are evaluated, so that happens before the message
    // and does not depend on it.
    ShowOnce(Selection->SetShow(false), "Hiding Objects",
             "If you want to access the hidden items in the future, select the item from the "
             "User Defined Map Objects Page.",
             "Show UDMD Hide Message");
}

void TPDUserObjPropForm::VisibleFromCurrentClick()
{
    // Just below the current scale, so that the objects stay in sight at this zoom.
    if (CanEdit() && FBinding.MainMap)
        Selection->SetShowScale(FBinding.MainMap->GetScale() - 0.00001);
}

void TPDUserObjPropForm::VisibleAtAnyClick()
{
    if (CanEdit())
        Selection->SetShowScale(0);
}

void TPDUserObjPropForm::BringToFrontClick()
{
    // Uses the same value name as SendToBackClick, so the two commands share one message setting.
    if (CanEdit())
        ShowOnce(Selection->BringToFront(), "Changing Draw Sequence", DrawOrderText,
                 "Show UDMD Send Message");
}

void TPDUserObjPropForm::SendToBackClick()
{
    if (CanEdit())
        ShowOnce(Selection->SendToBack(), "Changing Draw Sequence", DrawOrderText,
                 "Show UDMD Send Message");
}

void TPDUserObjPropForm::DeleteClick()
{
    if (!CanEdit() || Selection->PartCount() == 0)
        return;
    TKCItemList Listed;
    Selection->GetObjects(&Listed);
    // A folder or an icon frees what it holds with itself, and the roots and the icons folder
    // are never freed: only what may be deleted and lies under nothing else that is freed.
    std::vector<TKCItem*> Deletable;
    // Protected items are dropped before the search for ancestors. A selected child of a protected
    // folder must still be deleted by itself, because that folder will not be freed and take the
    // child along.
    for (TKCItem* Item : Listed)
        if (!Item->HasOption(ioNoDelete))
            Deletable.push_back(Item);
    std::vector<TKCItem*> Freed;
    for (TKCItem* Item : Deletable) {
        // If a folder and an icon inside it are both selected, only the folder is put in Freed.
        // Deleting the folder already frees the icon, and deleting the icon as well would free it
        // twice.
        const bool Inside = std::any_of(Deletable.begin(), Deletable.end(), [Item](TKCItem* F) {
            return F != Item && F->IsAncestorOf(Item, false);
        });
        if (!Inside)
            Freed.push_back(Item);
    }
    // Counts what goes along unselected, so the question can warn about it. The extra clause is
    // left out when the count is 0.
    int32_t Held = 0;
    for (TKCItem* Item : Freed)
        Held += HeldItems(Item, Listed);
    std::string Question = "You are about to permanently remove the " +
                           std::to_string(Selection->PartCount()) + " selected item(s)";
    if (Held > 0)
        Question += " and the " + std::to_string(Held) + " item(s) they hold";
    if (!WarnYesNo(Question + "! Are you sure you want to proceed?"))
        return;
    // The selection is emptied while its objects still exist, so it keeps no pointers to freed
    // items. Freed is a separate list and stays usable; none of its items lies under another, so
    // the order of deletion does not matter.
    Selection->Select(nullptr, false);
    for (TKCItem* Item : Freed)
        delete Item;
    // The callback runs once the objects are gone, so its receiver must not use pointers to them.
    if (OnObjectsDeleted)
        OnObjectsDeleted(this);
    close();
}

void TPDUserObjPropForm::IconImageClick()
{
    TPDIconPoint* Icon = FirstIcon();
    if (!CanEdit() || !Icon)
        return;
    if (!IconSelectForm)
        IconSelectForm = std::make_unique<TKIconSelectForm>(this);
    // The form is made once and kept, but its images are set again at each opening.
    IconSelectForm->SetImages(FBinding.Icons, false);
    QListWidget* List = IconSelectForm->IconLV;
    // The tag serves as a row number, so a negative one or one past the end leaves the list
    // without a preselected row.
    if (IconImageTag >= 0 && IconImageTag < List->count()) {
        List->setCurrentRow(IconImageTag);
        List->setFocus();
    }
    if (IconSelectForm->exec() != mrOk)
        return;
    const int32_t Data = IconSelectForm->GetSelectedData();
    // A value of zero or less is not taken as an icon, and the present one stays.
    if (Data <= 0)
        return;
    // The new icon goes to the selection, while the preview is taken from its first icon.
    Selection->SetIcon(uint16_t(Data));
    ShowIconImage(FirstIcon());
}

void TPDUserObjPropForm::IconTextClick()
{
    TPDIconPoint* Icon = FirstIcon();
    if (!CanEdit() || !Icon)
        return;
    if (!TextDialog)
        TextDialog = std::make_unique<TKMemoDlg>("Text", mbOKCancel, false, std::string());
    // Unlike the image, the text belongs to the first icon alone. An icon without a description
    // opens the dialog with no lines.
    TextDialog->SetStrings(Icon->HasDescription() ? *Icon->GetDescription() : TStringList());
    TextDialog->SetCaption("Text: " + Icon->GetName());
    if (TextDialog->Execute(true) != mrOk)
        return;
    TStringList Lines;
    TextDialog->GetLines(Lines);
    // Refusing leaves the stored description alone, and the next opening loads it again in place
    // of what was typed.
    if (Refused(UnstorableLinesMessage("Text", Lines)))
        return;
    Icon->SetDescription(Lines);
    RefreshIconButtons(Icon);
}

void TPDUserObjPropForm::IconFilesClick()
{
    TPDIconPoint* Icon = FirstIcon();
    if (!CanEdit() || !Icon)
        return;
    if (!FilesForm)
        FilesForm = std::make_unique<TPDIconFilesForm>(this);
    FilesForm->SetFiles(Icon->HasMediaFiles() ? *Icon->GetMediaFiles() : TStringList());
    FilesForm->setWindowTitle(ToQString("Photos/Files: " + Icon->GetName()));
    if (FilesForm->exec() != mrOk)
        return;
    TStringList Files;
    FilesForm->GetFiles(Files);
    // The same check as for the text: the icon's list is replaced only when every line can be
    // stored.
    if (Refused(UnstorableLinesMessage("Photos/Files", Files)))
        return;
    Icon->SetMediaFiles(Files);
    RefreshIconButtons(Icon);
}

void TPDUserObjPropForm::PinPointClick()
{
    TPDIconPoint* Icon = FirstIcon();
    TKMOMapper* Map = FBinding.MainMap;
    if (!CanEdit() || !Icon || !Map)
        return;
    // Grid and format are read once, so the position offered to the user and the answer typed back
    // are handled in the same notation.
    const uint8_t Grid = Map->GetGridType();
    const uint8_t Format = Map->PositionAngleFormat;
    std::string Value, Prompt;
    // The field starts with the centre of the current view, in the form the user is expected to
    // type.
    FormatMapPosition(MapRectCenter(Map->GetViewRect()), Grid, Format, false, Value);
    CoordSystemName(Grid, Prompt);
    if (!InputQuery("Enter New Icon Location", Prompt, Value))
        return;
    TKMapPoint Point;
    // A missing parser and an unreadable position end alike: an error is shown, and neither the
    // icon nor the map moves.
    if (!FBinding.ParsePosition || !FBinding.ParsePosition(Value, Grid, Format != 0, Point)) {
        ShowError("Unable to convert supplied coordinates. Please try again.");
        return;
    }
    CentreIconOn(Icon, Point);
    Map->CenterOn(Point);
}
