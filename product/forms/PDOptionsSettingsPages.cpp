// The pages of the Preferences dialog whose controls edit settings, and their change tracking.

#include "product/forms/PDOptionsForm.h"

#include "product/forms/PDColorSwatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Decodes the bytes as UTF-8, so a caption may hold characters outside ASCII. The helpers below
// pass their captions and combo items through here.
QString Q(const char* S) { return QString::fromUtf8(S); }

// The box starts unchecked and in no layout: Parent owns and deletes it, but the caller has to
// place it. Callers pass the member's own name as the object name, which lets findChild or a style
// sheet reach the control.
QCheckBox* Check(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* box = new QCheckBox(Q(Caption), Parent);
    box->setObjectName(Name);
    return box;
}

// Items are appended in list order, so an item's place is its index: "Hectares" in the area list
// is index 2. Code that reads or sets currentIndex depends on that order, and inserting an entry
// shifts the meaning of each index after it.
QComboBox* Combo(QWidget* Parent, const char* Name, std::initializer_list<const char*> Items)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(Name);
    // The first item added to an empty combo moves the current index from -1 to 0 and emits
    // currentIndexChanged. Nothing is connected at this point, so filling the list does not count
    // as an edit.
    for (const char* item : Items)
        box->addItem(Q(item));
    return box;
}

// Line is the step of an arrow key, PageStep that of Page Up and Page Down. Dragging is bound by
// neither, nor by Ticks, so a reader of the value must expect any whole number from Min to Max.
QSlider* Slider(QWidget* Parent, const char* Name, int Min, int Max, int Line, int PageStep,
                int Ticks)
{
    auto* bar = new QSlider(Qt::Horizontal, Parent);
    bar->setObjectName(Name);
    // Setting the range also pulls the current value into it: a new slider stands at 0, so with a
    // range of 55 to 255 it starts at 55.
    bar->setRange(Min, Max);
    bar->setSingleStep(Line);
    bar->setPageStep(PageStep);
    bar->setTickInterval(Ticks);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

// Arrows only: the value cannot be typed.
QSpinBox* Spin(QWidget* Parent, const char* Name, int Min, int Max)
{
    auto* spin = new QSpinBox(Parent);
    spin->setObjectName(Name);
    spin->setRange(Min, Max);
    // The line edit is an internal child of the spin box and its accessor is protected, hence the
    // search. Making the whole spin box read-only instead would stop the arrows as well.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    return spin;
}

// QGroupBox takes a single & as the mark of a shortcut letter, so callers write && to show one
// ampersand. The group comes without a layout and accepts just one, installed either by
// GroupLayout or by the page builder itself.
QGroupBox* Group(QWidget* Parent, const char* Caption)
{
    auto* group = new QGroupBox(Q(Caption), Parent);
    return group;
}

// A slider between two end labels.
QWidget* Between(QWidget* Parent, const char* Left, QSlider* Bar, const char* Right)
{
    auto* row = new QWidget(Parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(Q(Left), row));
    // The slider arrives as a child of the group or tab it was created in. It moves under the row,
    // which then owns it and positions it together with the two labels.
    Bar->setParent(row);
    layout->addWidget(Bar, 1);
    layout->addWidget(new QLabel(Q(Right), row));
    return row;
}

// A group's rows with its help button at the top right.
QVBoxLayout* GroupLayout(QGroupBox* Group, QToolButton* Help)
{
    // Giving the group to the constructor installs the layout on it. A widget holds one layout
    // only, so this must run once for a group and not after another layout was set.
    auto* outer = new QHBoxLayout(Group);
    auto* rows = new QVBoxLayout;
    outer->addLayout(rows, 1);
    // Without a button the rows take the full width. With one, the button moves from the page,
    // where the callers create it, into the group and keeps its natural size beside the stretching
    // rows.
    if (Help) {
        Help->setParent(Group);
        outer->addWidget(Help, 0, Qt::AlignTop);
    }
    // Callers add to this inner column. Adding to the group's own layout would put a widget to the
    // right of the help button instead of below the previous row.
    return rows;
}

} // namespace

// Only creates and places the controls and stores their pointers in members; no saved setting is
// read here. ConnectChangeTracking uses those pointers, so it has to run after this and the other
// page builders.
void TPDOptionsForm::BuildGeneralPage()
{
    QWidget* page = AddPage(opGeneral, "General Page", "General Settings");
    auto* layout = new QVBoxLayout(page);

    QGroupBox* toolbar = Group(page, "Main Toolbar");
    QVBoxLayout* rows = GroupLayout(toolbar, AddHelpButton(page, "MainToolbarHelpTB"));
    MainToolbarVisibleCB = Check(toolbar, "MainToolbarVisibleCB", "Visible");
    MainToolbarLargeCB = Check(toolbar, "MainToolbarLargeCB", "Large Buttons");
    MainToolbarCaptionsCB = Check(toolbar, "MainToolbarCaptionsCB", "Button Captions");
    for (QCheckBox* b : {MainToolbarVisibleCB, MainToolbarLargeCB, MainToolbarCaptionsCB})
        rows->addWidget(b);
    layout->addWidget(toolbar);

    QGroupBox* transparent = Group(page, "Transparent Tool Forms (Windows 2000/XP)");
    rows = GroupLayout(transparent, AddHelpButton(page, "TransparentToolFormsHelpSB"));
    TransparentToolFormsCB = Check(transparent, "TransparentToolFormsCB", "Transparent");
    // Ticks start at the minimum: 55, 80, 105 and so on up to 255, which is eight page steps of 25
    // or forty arrow steps of 5. The lowest value is 55, so the slider never delivers 0.
    TransparentToolFormsTB = Slider(transparent, "TransparentToolFormsTB", 55, 255, 5, 25, 25);
    rows->addWidget(TransparentToolFormsCB);
    rows->addWidget(Between(transparent, "Transparent", TransparentToolFormsTB, "Opaque"));
    layout->addWidget(transparent);

    QGroupBox* general = Group(page, "General");
    rows = GroupLayout(general, AddHelpButton(page, "GenSettingsGenHelpSB"));
    RestoreMapOnStartUpCB =
        Check(general, "RestoreMapOnStartUpCB", "Restore Last Map View On Startup");
    rows->addWidget(RestoreMapOnStartUpCB);
    layout->addWidget(general);
    // The stretch takes up the spare height, so the groups stay at the top at their natural size
    // when the dialog grows.
    layout->addStretch(1);
}

// Each group's first layout call reuses the rows variable. Controls created for a group must
// therefore be added before rows is pointed at the next one, or they end up in the wrong group.
void TPDOptionsForm::BuildMapSettingsPage()
{
    QWidget* page = AddPage(opMapSettings, "MapSettings", "Map Settings");
    auto* layout = new QVBoxLayout(page);

    QGroupBox* position = Group(page, "Position Display");
    QVBoxLayout* rows = GroupLayout(position, AddHelpButton(page, "PosDisplayHelpSB"));
    auto* form = new QFormLayout;
    MapPosTypeCB = Combo(position, "MapPosTypeCB", {"NZ Map Grid", "NZGD 49", "NZGD 84/2000"});
    LatLongFormatCB =
        Combo(position, "LatLongFormatCB", {"00.00000", "00 00.000", "00 00 00.0"});
    form->addRow("Type", MapPosTypeCB);
    form->addRow("Lat/Long Format", LatLongFormatCB);
    rows->addLayout(form);
    ShowDisplayTypeCB =
        Check(position, "ShowDisplayTypeCB", "Show Display Type with Coordinates");
    rows->addWidget(ShowDisplayTypeCB);
    layout->addWidget(position);

    QGroupBox* grid = Group(page, "Map Scale && Position Grid");
    rows = GroupLayout(grid, AddHelpButton(page, "MapScaleGridHelpBtn"));
    ShowMapScaleCB = Check(grid, "ShowMapScaleCB", "Show Map Scale");
    ShowMapGridCB = Check(grid, "ShowMapGridCB", "Show Map Grid");
    ShowMapGridTextCB = Check(grid, "ShowMapGridTextCB", "Grid Labels");
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(ShowMapGridCB);
    gridRow->addWidget(ShowMapGridTextCB);
    auto* colorLabel = new QLabel("Grid Color", grid);
    colorLabel->setObjectName("MapGridColorLbl");
    // The swatch is told of its label through SetBuddy and reports a click through the OnClick
    // callback. It is not among the controls ConnectChangeTracking connects, so a click on the
    // color goes straight to ChangeMapGridColor.
    MapGridColorShape = new TPDColorSwatch(grid);
    MapGridColorShape->setObjectName("MapGridColorShape");
    MapGridColorShape->setFixedSize(40, 18);
    MapGridColorShape->SetBuddy(colorLabel);
    MapGridColorShape->OnClick = [this] { ChangeMapGridColor(); };
    // The stretch pushes the label and the swatch to the right edge, away from the two check boxes
    // they share the row with.
    gridRow->addStretch(1);
    gridRow->addWidget(colorLabel);
    gridRow->addWidget(MapGridColorShape);
    rows->addWidget(ShowMapScaleCB);
    rows->addLayout(gridRow);
    layout->addWidget(grid);

    QGroupBox* text = Group(page, "Text && Icons");
    rows = GroupLayout(text, AddHelpButton(page, "MapSettingsIconsHelpSB"));
    ShowMapTextCB = Check(text, "ShowMapTextCB", "Show Map Text");
    IconPointCaptionCB = Combo(text, "IconPointCaptionCB", {"None", "Name", "Position"});
    OnIconClickShowInfoCB =
        Check(text, "OnIconClickShowInfoCB", "Display Icon Text/Photos on icon Click");
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(ShowMapTextCB);
    captionRow->addStretch(1);
    captionRow->addWidget(new QLabel("Icon Point Caption", text));
    captionRow->addWidget(IconPointCaptionCB);
    rows->addLayout(captionRow);
    rows->addWidget(OnIconClickShowInfoCB);
    layout->addWidget(text);

    QGroupBox* info = Group(page, "Show Information for Map Object at Mouse Position");
    rows = GroupLayout(info, AddHelpButton(page, "MapSettingsOnClickHelpSB"));
    OnMapClickShowInfoCB = Check(info, "OnMapClickShowInfoCB", "On Map Click");
    HoverActiveCB = Check(info, "HoverActiveCB", "Automatically after");
    // The range gives ten ticks, from 500 to 5000. A dragged handle can stop between them, at 1234
    // for example, so the value cannot be assumed to be a multiple of 100 or 500.
    HoverIntervalTB = Slider(info, "HoverIntervalTB", 500, 5000, 100, 500, 500);
    HoverIntervalLbl = new QLabel("0 seconds", info);
    HoverIntervalLbl->setObjectName("HoverIntervalLbl");
    // A minimum width keeps the stretching slider beside it from changing length when one short
    // text replaces another in the label.
    HoverIntervalLbl->setMinimumWidth(30);
    auto* hoverRow = new QHBoxLayout;
    hoverRow->addWidget(HoverActiveCB);
    hoverRow->addWidget(HoverIntervalTB, 1);
    hoverRow->addWidget(HoverIntervalLbl);
    hoverRow->addWidget(new QLabel("seconds", info));
    rows->addWidget(OnMapClickShowInfoCB);
    rows->addLayout(hoverRow);
    layout->addWidget(info);
    layout->addStretch(1);
}

// These groups have no help button, so their layouts are installed directly on them and
// GroupLayout is not used. Giving one of them a help button means moving its form or row into the
// column GroupLayout returns.
void TPDOptionsForm::BuildMapEditingPage()
{
    QWidget* page = AddPage(opMapEditing, "MapEditingPage", "Map Editing");
    auto* layout = new QVBoxLayout(page);

    QGroupBox* units = Group(page, "Area && Distance Display");
    auto* form = new QFormLayout(units);
    AreaDisplayTypeCB = Combo(units, "AreaDisplayTypeCB",
                              {"Square Metres", "Square Kilometres", "Hectares", "Acres"});
    DistDisplayTypeCB =
        Combo(units, "DistDisplayTypeCB", {"Metres", "Kilometres", "Miles", "Feet"});
    ShowAreaDistCB = Check(units, "ShowAreaDistCB", "Show Area and Distance for Lines/Shapes");
    form->addRow("Area Unit", AreaDisplayTypeCB);
    form->addRow("Distance Unit", DistDisplayTypeCB);
    form->addRow(ShowAreaDistCB);
    layout->addWidget(units);

    QGroupBox* selected = Group(page, "Selected Objects Display");
    // The variable moves on to a second form; the first stays alive because the units group owns
    // it.
    form = new QFormLayout(selected);
    PolyPointEditControlSizeSE = Spin(selected, "PolyPointEditControlSizeSE", 2, 6);
    MapEditSelItemTextSizeSE = Spin(selected, "MapEditSelItemTextSizeSE", 6, 22);
    SelObjOutlineColorShape = new TPDColorSwatch(selected);
    SelObjOutlineColorShape->setObjectName("SelObjOutlineColorShape");
    SelObjOutlineColorShape->setFixedSize(40, 18);
    // The label is made by hand, not from a caption given to addRow, because SetBuddy needs its
    // pointer.
    auto* outlineLabel = new QLabel("Selected Objects Outline Color", selected);
    outlineLabel->setObjectName("SelObjOutlineColorLbl");
    SelObjOutlineColorShape->SetBuddy(outlineLabel);
    SelObjOutlineColorShape->OnClick = [this] { SelObjOutlineColorShapeMouseDown(); };
    form->addRow("Line/Shape Points Control Size", PolyPointEditControlSizeSE);
    form->addRow(outlineLabel, SelObjOutlineColorShape);
    form->addRow("Items/Area/Distance Text Size", MapEditSelItemTextSizeSE);
    layout->addWidget(selected);

    QGroupBox* drawing = Group(page, "Continuos Drawing Mode");
    auto* row = new QHBoxLayout(drawing);
    // A new spin box holds 0, so the range lifts it to 2 at once. As typing is blocked, the arrows
    // move it one pixel at a time up to 50.
    ContDrawingIncSE = Spin(drawing, "ContDrawingIncSE", 2, 50);
    row->addWidget(new QLabel("New Point placed every", drawing));
    row->addWidget(ContDrawingIncSE);
    row->addWidget(new QLabel("pixels", drawing));
    row->addStretch(1);
    layout->addWidget(drawing);
    layout->addStretch(1);
}

// Builds one tab for each way of browsing. The overview, keyboard and browser tabs get their text
// here, while the memo of the main map tab stays empty until ShowDefaultBrowsingHelp or
// ShowSimpleBrowsingHelp fills it.
void TPDOptionsForm::BuildBrowsingPage()
{
    QWidget* page = AddPage(opBrowsing, "BTMPage", "Browsing the Map");
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Choose a tab below to see how to browse the map that way.", page),
                   1);
    top->addWidget(AddHelpButton(page, "MapBrowseGroupsHelpSB"));
    layout->addLayout(top);
    MabBrowsePC = new QTabWidget(page);
    MabBrowsePC->setObjectName("MabBrowsePC");
    layout->addWidget(MabBrowsePC, 1);

    auto* mainTab = new QWidget(MabBrowsePC);
    auto* mainRows = new QVBoxLayout(mainTab);
    auto* typeRow = new QHBoxLayout;
    // Index 0 is already current once the list is filled, and setting it again emits no signal. A
    // load that ends on index 0 therefore cannot rely on currentIndexChanged to fill the memo
    // below.
    MainMapBrowseTypeCB =
        Combo(mainTab, "MainMapBrowseTypeCB", {"Padrel Default", "Simple Browsing"});
    typeRow->addWidget(new QLabel("Browse  Using", mainTab));
    typeRow->addWidget(MainMapBrowseTypeCB);
    typeRow->addStretch(1);
    mainRows->addLayout(typeRow);
    MainMapBrowseMemo = ReadOnlyMemo(mainTab, "MainMapBrowseMemo", {});
    mainRows->addWidget(MainMapBrowseMemo, 1);
    MabBrowsePC->addTab(mainTab, "Main Map");

    auto* overviewTab = new QWidget(MabBrowsePC);
    auto* overviewRows = new QVBoxLayout(overviewTab);
    overviewRows->addWidget(ReadOnlyMemo(
        overviewTab, "MapOverviewMemo",
        "The map overview (Ctrl-O shows it) gives a picture of the whole country with a frame "
        "around the part the main map shows.\n\n"
        "- Click on the overview to re-centre the main map on that point.\n"
        "- Hold Ctrl and drag on the overview to select a new view for the main map.\n"
        "- Hold Shift and click on the overview to show the whole country in the main map."));
    MabBrowsePC->addTab(overviewTab, "Map Overview");

    auto* keyboardTab = new QWidget(MabBrowsePC);
    auto* keyRows = new QVBoxLayout(keyboardTab);
    keyRows->addWidget(
        ReadOnlyMemo(keyboardTab, "KeyboardMemo",
             "The keyboard browses the main map while the main window is active:\n\n"
             "- The arrow keys pan the map.\n"
             "- Page Up zooms out, Page Down zooms in.\n"
             "- Home fits the whole country.\n"
             "Keys held down repeat their step."),
        1);
    // With steps and ticks of 1, the slider offers nine speeds. The browse buttons have sliders of
    // their own with the same range, so the two pairs of speeds are set independently.
    KeyboardPanSpeedTB = Slider(keyboardTab, "KeyboardPanSpeedTB", 1, 9, 1, 1, 1);
    KeyboardZoomSpeedTB = Slider(keyboardTab, "KeyboardZoomSpeedTB", 1, 9, 1, 1, 1);
    auto* keyForm = new QFormLayout;
    keyForm->addRow("Pan Speed", Between(keyboardTab, "Slow", KeyboardPanSpeedTB, "Fast"));
    keyForm->addRow("Zoom Speed", Between(keyboardTab, "Slow", KeyboardZoomSpeedTB, "Fast"));
    keyRows->addLayout(keyForm);
    // The sense is negative: a checked box means the keyboard does not browse the map.
    KeyboardBrowsingDisabledCB =
        Check(keyboardTab, "KeyboardBrowsingDisabledCB", "Disable Keyboard Browsing");
    keyRows->addWidget(KeyboardBrowsingDisabledCB);
    MabBrowsePC->addTab(keyboardTab, "Keyboard");

    auto* browserTab = new QWidget(MabBrowsePC);
    auto* browserRows = new QVBoxLayout(browserTab);
    browserRows->addWidget(
        ReadOnlyMemo(browserTab, "MapBrowserMemo",
             "The nine browse buttons of the Map Tools window (Ctrl-B shows them) pan the map "
             "in eight directions and zoom in and out; the middle button fits the whole "
             "country.\n\nHold a button down to repeat its step (except fit-to-country)."),
        1);
    BrowseButtonPanSpeedTB = Slider(browserTab, "BrowseButtonPanSpeedTB", 1, 9, 1, 1, 1);
    BrowseButtonZoomSpeedTB = Slider(browserTab, "BrowseButtonZoomSpeedTB", 1, 9, 1, 1, 1);
    auto* browserForm = new QFormLayout;
    browserForm->addRow("Pan Speed", Between(browserTab, "Slow", BrowseButtonPanSpeedTB, "Fast"));
    browserForm->addRow("Zoom Speed",
                        Between(browserTab, "Slow", BrowseButtonZoomSpeedTB, "Fast"));
    browserRows->addLayout(browserForm);
    MabBrowsePC->addTab(browserTab, "Map Browser");
}

// Replaces the whole text of the memo, which BuildBrowsingPage must have created. Read-only blocks
// the user's typing but not setPlainText. The text describes mouse handling done elsewhere and has
// to be kept in step with it by hand.
void TPDOptionsForm::ShowDefaultBrowsingHelp()
{
    MainMapBrowseMemo->setPlainText(
        "This is the fastest way to browse the map, although it takes a little bit more getting "
        "used to than Simple Map Browsing.\n\n"
        "- Hold the left mouse button down and drag forward to zoom in, backward to zoom out, "
        "about the point you clicked.\n"
        "- Hold Shift and drag with the left button to pan the map.\n"
        "- Hold Ctrl and drag with the left button to draw a dotted rectangle: the map jumps "
        "to it.\n"
        "- Click without moving to select the object under the mouse (a note window opens).\n"
        "- Shift + click to edit the selection or add to it.\n"
        "- Right click for the popup menu.");
}

void TPDOptionsForm::ShowSimpleBrowsingHelp()
{
    MainMapBrowseMemo->setPlainText(
        "This is a simpler way to browse the map, although it is less effective than the "
        "PADREL default.\n\n"
        "- Left click to zoom in, right click to zoom out.\n"
        "- Drag with the left button to pan the map.\n"
        "- Drag with the right button to draw a rectangle: the map jumps to it.\n"
        "- Shift + click to select an object.\n"
        "The popup menu is disabled in this mode, and items cannot be multi-selected.");
}

// Connects each control to the handler for its kind of change; a new control needs an entry here
// or its edits reach none of them. These signals also fire when code changes a value, not just the
// user, so filling the controls after this call runs the handlers too.
void TPDOptionsForm::ConnectChangeTracking()
{
    // The lambda takes no arguments, which Qt allows for signals that carry a bool or an int, so
    // one handler serves all four kinds of control. Each connection keeps its own copy, and
    // passing this as context ends the connections with the form.
    const auto settings = [this] { GenSettingsChange(); };
    for (QCheckBox* b :
         {RestoreMapOnStartUpCB, ShowDisplayTypeCB, ShowMapScaleCB, ShowMapGridCB,
          ShowMapGridTextCB, ShowMapTextCB, OnIconClickShowInfoCB, OnMapClickShowInfoCB,
          HoverActiveCB, ShowAreaDistCB, KeyboardBrowsingDisabledCB})
        connect(b, &QCheckBox::toggled, this, settings);
    for (QComboBox* c : {MapPosTypeCB, LatLongFormatCB, IconPointCaptionCB, AreaDisplayTypeCB,
                         DistDisplayTypeCB})
        connect(c, &QComboBox::currentIndexChanged, this, settings);
    for (QSpinBox* s : {PolyPointEditControlSizeSE, MapEditSelItemTextSizeSE, ContDrawingIncSE})
        connect(s, &QSpinBox::valueChanged, this, settings);
    // A slider emits valueChanged throughout a drag, not only on release, so the handler may run
    // many times for one movement.
    for (QSlider* t : {KeyboardPanSpeedTB, KeyboardZoomSpeedTB, BrowseButtonPanSpeedTB,
                       BrowseButtonZoomSpeedTB})
        connect(t, &QSlider::valueChanged, this, settings);
    for (QCheckBox* b : {MainToolbarVisibleCB, MainToolbarLargeCB, MainToolbarCaptionsCB})
        connect(b, &QCheckBox::toggled, this, [this] { ToolbarModify(); });
    // This slider and the three controls after it have handlers of their own instead of the shared
    // one. HoverActiveCB, in the same row as this slider, is in the shared list above.
    connect(HoverIntervalTB, &QSlider::valueChanged, this, [this] { HoverIntervalTBChange(); });
    connect(MainMapBrowseTypeCB, &QComboBox::currentIndexChanged, this,
            [this] { MainMapBrowseTypeCBChange(); });
    connect(TransparentToolFormsTB, &QSlider::valueChanged, this,
            [this] { TransparentToolFormsTBChange(); });
    connect(TransparentToolFormsCB, &QCheckBox::toggled, this,
            [this] { TransparentToolFormsCBClick(); });
}
