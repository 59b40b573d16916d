// The main toolbar with its drop-down menus, colour schemes and saved views.
#include "product/app/PDFormControler.h"

#include "appframework/dialogs/KComboboxDlg.h"
#include "itemframework/records/StorableText.h"
#include "itemframework/text/KCStrings.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDManager.h"
#include "product/app/PDPositions.h"
#include "product/data/PDSettings.h"
#include "product/forms/PDMapToolsForm.h"

#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// A scheme is a "*.SCH" file, whatever the case of its extension.
bool IsSchemeFile(const std::filesystem::directory_entry& Entry, std::error_code& Ec)
{
    // The name is tested before the file system is asked, so a folder called "Old.SCH" is ruled
    // out only by the is_regular_file check at the end.
    std::string ext = Entry.path().extension().string();
    // The parameter is unsigned because toupper is undefined for negative values, which a plain
    // char above 127 gives where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return char(std::toupper(c));
    });
    return ext == ".SCH" && Entry.is_regular_file(Ec);
}

// The file listed under Name: "Name.SCH", or else the one whose extension has another case.
// Empty when there is none.
std::string SchemeFileOf(const std::string& Folder, const std::string& Name)
{
    std::error_code ec;
    // Folder and Name are joined as they are, so Folder must end with a separator. Trying ".SCH"
    // first makes the result certain when "Sea.SCH" and "Sea.sch" lie side by side.
    const std::string exact = Folder + Name + ".SCH";
    if (std::filesystem::is_regular_file(std::filesystem::u8path(exact), ec))
        return exact;
    // The stem must match in case: "Sea" finds "Sea.sch" but not "SEA.sch". A folder that cannot
    // be opened sets ec and the loop does not run.
    for (std::filesystem::directory_iterator it(Folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().stem().string() == Name && IsSchemeFile(*it, ec))
            return it->path().string();
    return {};
}

} // namespace

// Names loses its old contents and receives the file names without extension. A folder that is
// missing or cannot be read gives an empty list instead of an exception, because the iterator
// reports through the error code.
void ListSchemeFiles(const std::string& Folder, TStringList& Names)
{
    Names.Clear();
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (IsSchemeFile(*it, ec))
            found.push_back(it->path().stem().string());
    // Directory order is unspecified, so the names are sorted for a steady menu. The comparison is
    // by character code: "Zebra" comes before "apple".
    std::sort(found.begin(), found.end());
    for (const std::string& name : found)
        Names.Add(name);
}

// ---- toolbar

namespace {

// Separators are frames of 10 pixels.
QWidget* NewSeparator(QToolBar* Bar)
{
    auto* frame = new QFrame(Bar);
    frame->setObjectName("ToolbarSeparator");
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setFixedWidth(10);
    return frame;
}

// Leaves the button's icon as it is when the index is negative or lies outside either list, since
// both pictures are needed.
void SetButtonIcon(QToolButton* Button, int32_t Image, const TImageList* Grey,
                   const TImageList* Colour)
{
    if (Image < 0 || !Grey || !Colour || Image >= Grey->Count() || Image >= Colour->Count())
        return;
    QIcon icon;
    // Qt draws the Active picture of an auto-raised button while the mouse is over it, so the
    // button is grey at rest and turns coloured under the pointer.
    icon.addPixmap(QPixmap::fromImage(Grey->Image(Image)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(Colour->Image(Image)), QIcon::Active);
    Button->setIcon(icon);
    Button->setIconSize(QSize(Grey->Width(), Grey->Height()));
}

} // namespace

// Does its work once: as soon as ToolbarItems is filled, a further call returns at once. The
// commands must exist before it runs, because the buttons and menus are made from them.
void TPDFormControler::BuildMainToolbar()
{
    QToolBar* bar = ToolBar();
    TPDActionControler* commands = Commands();
    if (!bar || !commands || !ToolbarItems.empty())
        return;
    using A = TPDActionControler;
    // Both members are addresses rather than values: the command is looked up in the live
    // controller inside the loop, and the menu pointer is read there too, so the table can be
    // written before the menus exist.
    struct TButton {
        TAction* A::*Command; // nullptr: a separator
        std::unique_ptr<QMenu>* DropDown;
    };
    const TButton buttons[] = {
        {&A::OverviewAction, nullptr},   {&A::FindAction, nullptr},
        {&A::GoToAction, &GotoDropDown}, {&A::PrintAction, nullptr},
        {&A::TidesAction, nullptr},      {&A::ToolWindowsAction, &ViewDropDown},
        {nullptr, nullptr},              {&A::OptionsAction, &OptionsDropDown},
        {&A::LoadSchemeAction, &SchemesDropDown}, {&A::AddAction, &AddDropDown},
        {nullptr, nullptr},              {&A::ImagesAction, nullptr},
        {&A::View3DAction, nullptr},     {nullptr, nullptr},
        {&A::GPSAction, nullptr},        {nullptr, nullptr},
        {&A::HelpAction, nullptr},
    };
    // Has to come before the loop, which hands each drop-down's menu to its button; until this
    // call those pointers hold no menu made for this bar.
    AttachToolbarMenus();
    for (const TButton& b : buttons) {
        if (!b.Command) {
            QWidget* separator = NewSeparator(bar);
            bar->addWidget(separator);
            // Separators are kept in the same list as the buttons, so whoever walks it must test
            // the type, as SetToolbarStyle does.
            ToolbarItems.push_back(separator);
            continue;
        }
        TAction* command = commands->*b.Command;
        auto* button = new QToolButton(bar);
        // The number is the position in ToolbarItems, separators included: the options button
        // follows six buttons and one separator and is "ToolButton7".
        button->setObjectName(ToQString("ToolButton" + std::to_string(ToolbarItems.size())));
        button->setText(command->text());
        button->setAutoRaise(true);
        if (const std::string hint = command->Hint();
            hint.find_first_not_of(' ') != std::string::npos)
            button->setToolTip(command->toolTip());
        // The button follows its command: enabled state, caption. A drop-down stays enabled so
        // that its menu's commands are reached while its own command is off.
        const bool dropDown = b.DropDown != nullptr;
        button->setEnabled(dropDown || command->isEnabled());
        // Sender and context object are the two objects the lambda holds as raw pointers, so Qt
        // drops the connection when either is destroyed. The click connection below works the same
        // way in the other direction.
        QObject::connect(command, &QAction::changed, button, [button, command, dropDown] {
            button->setEnabled(dropDown || command->isEnabled());
            button->setText(command->text());
        });
        QObject::connect(button, &QToolButton::clicked, command, [command] { command->Execute(); });
        if (b.DropDown) {
            // The body of the button runs the command, and only the arrow beside it opens the
            // menu. setMenu takes no ownership; the menu stays with the controller's unique_ptr.
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setMenu(b.DropDown->get());
        }
        // The picture's index is kept on the button so that SetToolbarStyle can switch between the
        // small and large image lists without knowing the command.
        button->setProperty("CommandImage", commands->CommandImage(command));
        bar->addWidget(button);
        ToolbarItems.push_back(button);
    }
    // With this policy the bar emits a signal for a right click instead of leaving it to the main
    // window's own toolbar menu. The position arrives in the bar's coordinates and is mapped to
    // the screen.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(bar, &QWidget::customContextMenuRequested, bar, [this, bar](const QPoint& P) {
        if (ToolbarPopup)
            ToolbarPopup->popup(bar->mapToGlobal(P));
    });
    // No edge borders round the buttons.
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    // Shown as the settings left it: a bar hidden with Ctrl+T stays hidden over a restart.
    SetToolbarStyle(!bar->isHidden(), ToolbarCaptions, LargeToolbar);
}

// Makes the six menus anew. A repeated call would destroy the menus that buttons already point to,
// so it belongs to the single run of BuildMainToolbar.
void TPDFormControler::AttachToolbarMenus()
{
    TPDActionControler* c = Commands();
    auto menu = [c](std::unique_ptr<QMenu>& Menu, const char* Name) {
        Menu = std::make_unique<QMenu>();
        Menu->setObjectName(Name);
        // The commands are brought up to date just before the menu appears, so that its items show
        // the present state.
        QObject::connect(Menu.get(), &QMenu::aboutToShow, Menu.get(), [c] { c->UpdateCommands(); });
        return Menu.get();
    };
    QMenu* popup = menu(ToolbarPopup, "ToolbarPopup");
    c->AddCommandItem(popup, c->ToolbarCaptionsAction);
    c->AddCommandItem(popup, c->LargeButtonsAction);
    popup->addSeparator();
    c->AddCommandItem(popup, c->ToolbarAction);

    QMenu* view = menu(ViewDropDown, "ViewDropDown");
    for (TAction* a : {c->OverviewAction, c->MapLegendAction, c->ImagesLegendAction,
                       c->BrowseButtonsAction})
        c->AddCommandItem(view, a);
    view->addSeparator();
    for (TAction* a : {c->TidesAction, c->SearchResultsAction, c->PrintAction,
                       c->UserObjectsAction, c->DiaryAction, c->RoutePlannerAction,
                       c->IconViewAction})
        c->AddCommandItem(view, a);
    view->addSeparator();
    c->AddCommandItem(view, c->SplitMapAction);

    QMenu* options = menu(OptionsDropDown, "OptionsDropDown");
    for (TAction* a : {c->CopyMapAction, c->CompositeAction, c->AlignSplitMapAction})
        c->AddCommandItem(options, a);
    options->addSeparator();
    c->AddCommandItem(options, c->LayerManagerAction);

    QMenu* add = menu(AddDropDown, "AddDropDown");
    for (TAction* a : {c->AddIconAction, c->AddLineAction, c->AddShapeAction, c->AddTextAction})
        c->AddCommandItem(add, a);

    QMenu* gotos = menu(GotoDropDown, "GotoDropDown");
    // These two menus are filled at each opening, because their entries can change while the
    // program runs. Slots run in the order they were connected, so UpdateCommands has already been
    // called when the entries are built.
    QObject::connect(gotos, &QMenu::aboutToShow, gotos, [this] { BuildGotoMenu(); });
    QMenu* schemes = menu(SchemesDropDown, "SchemesDropDown");
    QObject::connect(schemes, &QMenu::aboutToShow, schemes, [this] { BuildSchemesMenu(); });
}

// The one place where the style is applied; the caption and size commands pass the current values
// for what they do not change. Large gives buttons of at least 40 by 38 and, without captions, a
// bar of 39; small gives 26 by 24 and 25.
void TPDFormControler::SetToolbarStyle(bool Visible, bool Captions, bool Large)
{
    // Stored before the bar is looked for, so the choice is kept even when there is no bar to
    // apply it to.
    LargeToolbar = Large;
    ToolbarCaptions = Captions;
    QToolBar* bar = ToolBar();
    TPDActionControler* commands = Commands();
    if (!bar)
        return;
    bar->setVisible(Visible);
    const int32_t height = Large ? 38 : 24;
    const TImageList* grey = commands ? (Large ? commands->GetLargeGreyImages()
                                               : commands->GetSmallGreyImages())
                                      : nullptr;
    const TImageList* colour =
        commands ? (Large ? commands->GetLargeImages() : commands->GetSmallImages()) : nullptr;
    bar->setToolButtonStyle(Captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    if (grey)
        bar->setIconSize(QSize(grey->Width(), grey->Height()));
    for (QWidget* item : ToolbarItems) {
        auto* button = qobject_cast<QToolButton*>(item);
        if (!button)
            continue;
        SetButtonIcon(button, button->property("CommandImage").toInt(), grey, colour);
        button->setToolButtonStyle(bar->toolButtonStyle());
        button->setMinimumSize(height + 2, height);
        // A caption under the icon needs more than the icon's height, so the limit is lifted then;
        // QWIDGETSIZE_MAX is Qt's value for no limit.
        button->setMaximumHeight(Captions ? QWIDGETSIZE_MAX : height);
    }
    // With captions the bar takes the height they need.
    if (Captions) {
        // setFixedHeight in the other branch sets both minimum and maximum, so both are released
        // here; otherwise the bar would stay at 25 or 39 after captions are switched on.
        bar->setMinimumHeight(0);
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        bar->setFixedHeight(Large ? 39 : 25);
    }
}

bool TPDFormControler::IsToolbarVisible() const
{
    // Hidden by the user, not merely on a window not yet shown.
    QToolBar* bar = ToolBar();
    return bar && !bar->isHidden();
}

void TPDFormControler::ToolbarExecute()
{
    // isHidden is read before setVisible acts, so passing it on flips the state. Captions and size
    // are not touched.
    if (QToolBar* bar = ToolBar())
        bar->setVisible(bar->isHidden());
}

void TPDFormControler::ToolbarCaptionsExecute()
{
    SetToolbarStyle(IsToolbarVisible(), !ToolbarCaptions, LargeToolbar);
}

void TPDFormControler::LargeButtonsExecute()
{
    SetToolbarStyle(IsToolbarVisible(), ToolbarCaptions, !LargeToolbar);
}

// ---- saved views

void TPDFormControler::SavePositionExecute()
{
    TPDAppControl* control = App();
    TPDManager* manager = control ? control->GetDataManager() : nullptr;
    if (!manager || !control->MainMap)
        return;
    std::string name = "My New Go to";
    if (!InputQuery("My New Goto Name", "Enter a descriptive name for this view", name))
        return;
    // The view is read after the dialog closes, and name and rectangle become one line of text.
    // That whole line is checked before the list is touched, so a refused name adds nothing.
    const std::string line = SavedViewText(name, control->MainMap->GetViewRect());
    if (const std::string why = UnstorableTextMessage("Name", line); !why.empty()) {
        ShowError(why);
        return;
    }
    TPDSettings* settings = manager->GetSettings();
    settings->GetStrings(TPDSettings::piUserGotos)->Add(line);
    settings->Notify(settings, 2);
}

// Runs each time the menu is about to open. Without a data manager the list of names stays empty
// and the menu offers only the command that saves the current view.
void TPDFormControler::BuildGotoMenu()
{
    QMenu* menu = GotoDropDown.get();
    TPDActionControler* commands = Commands();
    if (!menu || !commands)
        return;
    // Deletes the entries made here last time, which the menu owns. The save command is added as
    // an existing action, which gives the menu no ownership of it.
    menu->clear();
    TPDAppControl* control = App();
    TPDManager* manager = control ? control->GetDataManager() : nullptr;
    TStringList names;
    if (manager)
        manager->GetSettings()->ListGotoNames(names);
    for (int32_t i = 0; i < names.Count(); ++i) {
        QAction* item = menu->addAction(ToQString(NameInCaption(names[i])));
        item->setProperty("tag", i);
        // Only the index is held, and the control and list are fetched again at the click.
        // Position i among the names must therefore be position i in piUserGotos.
        QObject::connect(item, &QAction::triggered, menu, [i] {
            TPDAppControl* c = App();
            TPDManager* m = c ? c->GetDataManager() : nullptr;
            if (m)
                GoToSavedView(c->MainMap, *m->GetSettings()->GetStrings(TPDSettings::piUserGotos),
                              i);
        });
    }
    if (names.Count() > 0)
        menu->addSeparator();
    menu->addAction(commands->SavePositionAction);
}

// ---- colour schemes

void TPDFormControler::BuildSchemesMenu()
{
    QMenu* menu = SchemesDropDown.get();
    TPDActionControler* commands = Commands();
    TPDAppControl* control = App();
    if (!menu || !commands || !control)
        return;
    menu->clear();
    std::string folder;
    control->GetSchemesFolder(folder);
    TStringList names;
    // The folder is read at every opening, so a scheme saved a moment ago is listed.
    ListSchemeFiles(folder, names);
    for (int32_t i = 0; i < names.Count(); ++i) {
        QAction* item = menu->addAction(ToQString(NameInCaption(names[i])));
        // The name itself is stored beside the caption, since the caption has been through
        // NameInCaption and need not equal the file's name.
        item->setData(ToQString(names[i]));
        QObject::connect(item, &QAction::triggered, menu, [this, item] { LoadSchemeExecute(item); });
    }
    if (names.Count() > 0)
        menu->addSeparator();
    menu->addAction(commands->SaveSchemeAction);
}

// Serves two callers: an entry of the schemes menu names its scheme and loads at once, while the
// command itself, or another sender, leads to the dialog.
void TPDFormControler::LoadSchemeExecute(QObject* Sender)
{
    TPDAppControl* control = App();
    if (!control)
        return;
    // A TAction is a QAction as well, so the first cast alone would take the load command for a
    // menu entry and its caption for a scheme name.
    if (auto* item = qobject_cast<QAction*>(Sender); item && !dynamic_cast<TAction*>(Sender)) {
        LoadScheme(item->data().isValid() ? FromQString(item->data().toString())
                                          : FromQString(item->text()));
        return;
    }
    std::string folder;
    control->GetSchemesFolder(folder);
    TStringList names;
    ListSchemeFiles(folder, names);
    if (names.Count() == 0) {
        ShowInformation("There are no saved colour schemes yet. Use \"Save Current Scheme...\" "
                        "to keep the current colours as one.");
        return;
    }
    // The dialog is made at first use and kept, but its items are replaced each time. Index 0 is
    // valid below because an empty list has already returned.
    if (!SchemeDialog) {
        SchemeDialog = std::make_unique<TKComboboxDlg>("Load Existing Scheme", mbOKCancel, false, "");
        SchemeDialog->Combo->setEditable(false);
    }
    SchemeDialog->SetItems(names);
    SchemeDialog->Combo->setCurrentIndex(0);
    if (SchemeDialog->Execute(true) == mrOk)
        LoadScheme(SchemeDialog->GetText());
}

void TPDFormControler::LoadScheme(const std::string& Name)
{
    TPDAppControl* control = App();
    if (!control || !control->Legend || Name.empty())
        return;
    std::string folder;
    control->GetSchemesFolder(folder);
    // The name is turned into a file only now, so a scheme deleted after the menu or dialog was
    // filled is noticed here.
    const std::string file = SchemeFileOf(folder, Name);
    // The legend passes over a missing file in silence: a chosen one must say so.
    if (file.empty()) {
        ShowError("The colour scheme \"" + folder + Name + ".SCH\" could not be found.");
        return;
    }
    std::string error;
    control->Legend->LoadFromFile(file, PDAppFileCode, error);
    if (!error.empty()) {
        ShowError(error);
        return;
    }
    // Reached only after a load without error; the map and the overview are then drawn again with
    // the new colours. The tools window may not exist.
    if (control->MainMap)
        control->MainMap->ViewChanged(true);
    if (MapToolsForm)
        MapToolsForm->RedrawOverview();
}

void TPDFormControler::SaveSchemeExecute()
{
    TPDAppControl* control = App();
    if (!control || !control->Legend)
        return;
    std::string name = "My New Scheme";
    if (!InputQuery("Save Scheme", "Color Scheme Name", name))
        return;
    // Stripping comes before the test for blanks, because a name made up only of characters it
    // removes is empty afterwards.
    name = StripFileNameChars(name);
    if (name.find_first_not_of(' ') == std::string::npos) {
        ShowError("Please provide a name that contains alphanumeric characters.");
        return;
    }
    std::string folder;
    control->GetSchemesFolder(folder);
    std::error_code ec;
    // The result is not used, as it is also false when the folder already exists; whether the
    // folder is there afterwards decides.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        ShowError("Unable to create the schemes folder \"" + folder + "\". The scheme was not " +
                  "saved.");
        return;
    }
    std::string error;
    // The extension is written in capitals, the form SchemeFileOf tries first.
    control->Legend->SaveToFile(folder + name + ".SCH", PDAppFileCode, error);
    if (!error.empty())
        ShowError("Unable to save the scheme \"" + name + "\": " + error);
}
