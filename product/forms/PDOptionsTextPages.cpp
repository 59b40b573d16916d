// The pages of the Preferences dialog that only show text, the System page, and the texts of
// the help buttons.

#include "product/forms/PDOptionsForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <map>

namespace {

// The Welcome page's pictures, drawn here: contours, a peak, a compass, a coastline with a
// track, and a fern.
QPixmap WelcomePicture(int Kind)
{
    // The canvas is 96 by 72 pixels and all coordinates below are fixed to it. A change of size
    // means redrawing each picture and adapting the label size in BuildWelcomePage.
    QPixmap picture(96, 72);
    picture.fill(QColor(246, 242, 226));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(48, 36);
    switch (Kind) {
    case 0: // contour lines about a hill
        // Runs from the largest ellipse to the smallest, because each is filled and would cover
        // any smaller one drawn before it. For i = 6 the radii are 45 by 30 about (57, 30); for i
        // = 1 they are 7.5 by 5 about (49.5, 35). The shift sets the hilltop off centre, and the
        // third line is drawn thicker.
        for (int i = 6; i >= 1; --i) {
            p.setPen(QPen(QColor(160, 96, 40), i == 3 ? 1.6 : 0.8));
            p.setBrush(QColor(180 + i * 10, 210 + i * 5, 150 + i * 12));
            p.drawEllipse(centre + QPointF(i * 1.5, -i), i * 7.5, i * 5.0);
        }
        break;
    // The braces are needed: the paths declared here would otherwise be in scope at the later case
    // labels, and C++ does not allow a jump past their initialization.
    case 1: { // a snowy peak over a lake
        // Painted back to front: sky, hill, snow, then the lake, which covers the foot of the hill
        // from y = 60 down.
        p.fillRect(0, 0, 96, 72, QColor(170, 205, 235));
        QPainterPath hill;
        hill.moveTo(0, 60);
        hill.lineTo(30, 22);
        hill.lineTo(44, 34);
        hill.lineTo(62, 12);
        hill.lineTo(96, 58);
        hill.lineTo(96, 72);
        hill.lineTo(0, 72);
        p.fillPath(hill, QColor(90, 120, 90));
        QPainterPath snow;
        // The snow starts at the hill's highest point, (62, 12), so the two paths have to be moved
        // together.
        snow.moveTo(62, 12);
        snow.lineTo(54, 24);
        snow.lineTo(60, 22);
        snow.lineTo(64, 26);
        snow.lineTo(70, 22);
        snow.closeSubpath();
        p.fillPath(snow, Qt::white);
        p.fillRect(0, 60, 96, 12, QColor(60, 110, 170));
        break;
    }
    case 2: { // a compass rose
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 28, 28);
        for (int i = 0; i < 4; ++i) {
            // The angle runs clockwise from north, since x uses the sine and y the negated cosine
            // while y grows downwards. For i = 0 the tip is at (48, 10), for i = 1 at (74, 36),
            // due east.
            const double a = i * M_PI / 2;
            QPolygonF needle;
            // The points run from the tip to one side, the centre and the other side. The sides
            // lie 5 pixels from the centre at right angles to the needle: (53, 36) and (43, 36)
            // for north.
            needle << centre + QPointF(26 * std::sin(a), -26 * std::cos(a))
                   << centre + QPointF(5 * std::sin(a + M_PI / 2), -5 * std::cos(a + M_PI / 2))
                   << centre
                   << centre + QPointF(5 * std::sin(a - M_PI / 2), -5 * std::cos(a - M_PI / 2));
            // Only the north needle is red; the other three are grey.
            p.setBrush(i == 0 ? QColor(200, 40, 40) : QColor(70, 70, 70));
            p.drawPolygon(needle);
        }
        p.drawText(QRectF(40, -2, 16, 12), Qt::AlignCenter, "N");
        break;
    }
    case 3: { // a coastline with a dotted track
        p.fillRect(0, 0, 96, 72, QColor(150, 195, 230));
        QPainterPath land;
        // The curve from (20, 0) to (35, 72) is the shore. The path then goes round the right-hand
        // corners, which leaves the sea on the left.
        land.moveTo(20, 0);
        land.cubicTo(40, 20, 10, 40, 35, 72);
        land.lineTo(96, 72);
        land.lineTo(96, 0);
        land.closeSubpath();
        p.fillPath(land, QColor(226, 220, 180));
        p.setPen(QPen(QColor(200, 30, 30), 2, Qt::DotLine));
        p.drawPolyline(QPolygonF{{45, 64}, {55, 48}, {52, 34}, {66, 22}, {80, 10}});
        p.setBrush(QColor(200, 30, 30));
        // The marker sits on the last point of the track, so it has to follow if the track's end
        // moves.
        p.drawEllipse(QPointF(80, 10), 3, 3);
        break;
    }
    // Catches every Kind other than 0 to 3; the Welcome page gets here with 4.
    default: { // a silver fern frond
        p.fillRect(0, 0, 96, 72, QColor(20, 30, 30));
        p.setPen(QPen(QColor(210, 220, 215), 1.6));
        QPainterPath stem;
        stem.moveTo(20, 66);
        stem.quadTo(50, 50, 82, 8);
        p.drawPath(stem);
        // Thirteen pairs of leaflets, leaving out both ends of the stem. Despite its name,
        // pointAtPercent takes a fraction from 0 to 1. The length falls from 16 at t = 1/14 to 4
        // at t = 13/14, so the frond narrows towards its tip.
        for (int i = 1; i < 14; ++i) {
            const double t = i / 14.0;
            const QPointF at = stem.pointAtPercent(t);
            const double len = 14 * (1 - t) + 3;
            // One leaflet points up and to the left, the other to the right and slightly down,
            // because y grows downwards.
            p.drawLine(at, at + QPointF(-len * 0.7, -len * 0.7));
            p.drawLine(at, at + QPointF(len * 0.8, len * 0.3));
        }
        break;
    }
    }
    return picture;
}

// Group, key and text of each line of the Quick Keys page.
struct TQuickKey {
    // Plain pointers to string literals, which live as long as the program, so the table needs no
    // cleanup and no Qt objects at startup.
    const char* Group;
    const char* Key;
    const char* Text;
};

// BuildTextPages prints the rows in this order without sorting them, so a new key belongs among
// the rows of its group.
const TQuickKey QuickKeys[] = {
    {"Important keys:", "F10", "Shows PADREL preferences window"},
    {"", "F1", "Shows online Help (Toolbar visible)"},
    {"", "Ctrl-T", "Shows/Hides the main toolbar"},
    {"Hiding/Showing tool windows:", "Ctrl-O", "Map Overview"},
    {"", "Ctrl-L", "Map Legend"},
    {"", "Ctrl-E", "Map Images Legend"},
    {"", "Ctrl-B", "Map Browse Buttons"},
    {"", "Ctrl-I", "Tides and Times"},
    {"", "Ctrl-P", "Print Preview"},
    {"", "Ctrl-R", "Search Results"},
    {"", "Ctrl-U", "User-defined Map Objects"},
    {"", "Ctrl-Y", "Hunting and Fishing Diary"},
    {"", "F2", "Map Tools window"},
    {"", "F4", "General Tools window"},
    {"", "F6", "Map/General Tools windows"},
    {"Functions:", "Ctrl-D", "Shows 3D window"},
    {"", "F3", "Shows Search dialog"},
    {"", "Ctrl-G", "Go to previously saved Position"},
    {"", "Ctrl-Shift-G", "Save Current Position in the Go to List"},
    {"", "Ctrl-M", "Load Map Color Scheme"},
    {"", "Ctrl-Shift-M", "Save Map Color Scheme"},
    {"", "F7", "View Split Screen"},
    {"", "F8", "Align Split Map and Main Map"},
    {"Editing:", "Ctrl-A", "Add new Text/Lines/Shapes/Icons"},
    {"", "Ctrl+Alt+I", "Add new Icon"},
    {"", "Ctrl+Alt+L", "Add new Line"},
    {"", "Ctrl+Alt+S", "Add new Shape"},
    {"", "Ctrl+Alt+T", "Add new Text"},
};

} // namespace

// Looks the text up by the button's object name, the same string the page builders give to
// AddHelpButton. Renaming a button in one place only breaks the match, and the result is then an
// empty string with no error.
std::string TPDOptionsForm::HelpText(const std::string& Button)
{
    // Built on the first call and kept for the rest of the run, so later calls only search it. The
    // map is const and cannot be extended at run time.
    static const std::map<std::string, std::string> texts = {
        {"GenHelpSB", "Clicking these buttons will give you appropriate help and hints."},
        {"MainToolbarHelpTB",
         "Hiding the toolbar when you are not using it is very useful to maximize the amount of "
         "space available for the map. Ctrl-T shows and hides it at any time. Large buttons "
         "are easier to hit; button captions tell what each button does."},
        {"TransparentToolFormsHelpSB",
         "Windows 2000/XP can set the Padrel tool forms to transparent to minimize interference "
         "with your map browsing. Move the slider towards Transparent to see more of the map "
         "through the Map Tools and General Tools windows; the change shows at once."},
        {"GenSettingsGenHelpSB",
         "You can choose to let PADREL restore to last position where you were when you closed "
         "the program - otherwise the map will start showing at a level where all of New "
         "Zealand is visible."},
        {"PosDisplayHelpSB",
         "The current cursor position is displayed dynamically just below the map overview. "
         "Choose the grid the position is given in, and for latitude and longitude the way the "
         "degrees are written."},
        {"MapScaleGridHelpBtn",
         "The map scale box shows dynamically below the map and is handy as a reference of the "
         "size of the area you are currently looking at. The position grid draws lines of the "
         "chosen grid over the map, with labels when you want them."},
        {"MapSettingsOnClickHelpSB",
         "Padrel can show you information (and allow you to edit the properties of) the item "
         "you clicked on the map. It can also show it on its own when the mouse rests on the "
         "map for the time you choose."},
        {"MapSettingsIconsHelpSB",
         "Switching off map text is a quick way of getting rid of all map text, regardless of "
         "the settings for all the text layers (and user added text). The icon caption chooses "
         "what is written beside your icons: nothing, their name or their position."},
        {"MapBrowseGroupsHelpSB",
         "Moving around the map is quick and easy, and this section will give you enough detail "
         "to master map browsing. Each tab describes one way of browsing: the main map, the "
         "overview, the keyboard and the browse buttons."},
        {"GotoHelpSB",
         "You can quickly jump around to places you visit often on the map (i.e. your hometown "
         "or favorite tramping spots) by saving the map view (position). Ctrl-Shift-G saves the "
         "current view, Ctrl-G goes back to one; here you delete the views you no longer "
         "need."},
        {"ColorSchemeHelpSB",
         "You can instantly restore entire sets of map colours (and other properties like "
         "visibility, fill/line styles, font types/size) using colour schemes. Ctrl-Shift-M "
         "saves the current colours as a scheme, Ctrl-M loads one; here you delete the schemes "
         "you no longer need."},
        {"OPhotoHelpSB",
         "PADREL can display a grayscale orthophoto series covering about 40% of New Zealand "
         "(larger coverage in North Island). The series is divided into 12 plates (6 North "
         "Island, 6 South Island) that can be copied to the hard drive to show faster; "
         "\"Install OrthoPhotos\" adds the plates that are missing from the image list."},
        {"CMELocationsHelpBtn",
         "PADREL will look for map data files (*.CME) in the directories listed (in sequence). "
         "All CD drives are searched as well, so the data can stay on its CDs."},
        {"MapDataModulesHelpBtn",
         "PADREL is distributed by default with the entire LINZ 1:50000 topographic vector data "
         "set, all neatly packaged in one file (Padrel.cme). Installing a module tells PADREL to "
         "look for its data and display it, either on its CD or where you copied it."},
        {"QuickKeysHelpSB",
         "Quick key combinations are indicated on toolbar buttons and menu items (when "
         "available). The list below holds the most useful of them."},
    };
    // find is used because operator[] is not available on a const map; an unknown name leaves the
    // map as it is.
    const auto it = texts.find(Button);
    return it == texts.end() ? std::string() : it->second;
}

// Adds the Welcome page first and the System page last, with the three text pages between them.
// The page layouts need no variables or deletion, since each belongs to the page it was
// constructed on.
void TPDOptionsForm::BuildTextPages()
{
    BuildWelcomePage();

    QWidget* keys = AddPage(opQuickKeys, "QuickKeysPage", "Quick Keys");
    auto* keyRows = new QVBoxLayout(keys);
    auto* help = AddHelpButton(keys, "QuickKeysHelpSB");
    keyRows->addWidget(help, 0, Qt::AlignRight);
    QStringList lines;
    // Each row becomes one line with two tabs, such as "Important keys:", F10 and its text. The
    // three-argument form of arg fills all places in one pass, so a percent sign and digit inside
    // a text would not be replaced.
    for (const TQuickKey& k : QuickKeys)
        lines << QString("%1\t%2\t%3").arg(k.Group, k.Key, k.Text);
    // The memo must exist before the tab distance is set, because the width is measured in its own
    // font. The heading measured is a separate copy of the one in the table, so a longer heading
    // added there needs the copy changed as well.
    QuickKeysMemo = ReadOnlyMemo(keys, "QuickKeysMemo", lines.join('\n'));
    // Both tab stops as wide as the longest group heading.
    QuickKeysMemo->setTabStopDistance(
        QuickKeysMemo->fontMetrics().horizontalAdvance("Hiding/Showing tool windows:") + 12);
    // Wrapping would continue a long text under the first column and break up the table, so narrow
    // windows scroll sideways instead.
    QuickKeysMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    keyRows->addWidget(QuickKeysMemo, 1);

    QWidget* view3D = AddPage(op3DView, "3DView", "3D View");
    (new QVBoxLayout(view3D))
        ->addWidget(ReadOnlyMemo(
            view3D, "View3DMemo",
            "The 3D window (Ctrl-D) shows the part of the map on screen draped over its "
            "terrain, built from the contour layers.\n\n"
            "System needs: a graphics card with OpenGL support and at least 64MB of memory; "
            "the bigger the area, the longer the terrain takes to build.\n\n"
            "Fly mode: move the mouse to steer, the mouse wheel or the arrow keys to fly "
            "forward and back. Drag mode: drag with the left button to turn the terrain, with "
            "the right button to move closer or further away.\n\n"
            "The buttons in the corners switch between the modes, reset the view and take a "
            "snapshot. The sun position and the vertical scale can be set in the window.\n\n"
            "Ortho-photos shown on the map are draped in 3D as well.\n\n"
            "Troubleshooting: when the window stays black, reduce the area shown or update the "
            "driver of your graphics card."));

    QWidget* modules = AddPage(opModules, "Modules", "3D / OrthoPhotos / GPS");
    (new QVBoxLayout(modules))
        ->addWidget(ReadOnlyMemo(
            modules, "ModulesMemo",
            "3D:\nPADREL shows any part of the map in three dimensions, draped over the terrain "
            "(see the 3D View page).\n\n"
            "OrthoPhotos:\nAn optional module of two CDs of 1:25000 photographic images "
            "covering about 40% of New Zealand, shown on the map at close zoom levels.\n\n"
            "GPS:\nWith an NMEA receiver connected to a serial port, PADREL tracks your live "
            "position on the map, records your tracks and downloads your waypoints."));

    BuildSystemPage();
}

// Lays the page out in a grid with pictures on the left and texts on the right. The variable row
// always names the next free row: after the five pictures it is 5, the bold line and the note for
// new users take 5 and 6, and the help button takes 7.
void TPDOptionsForm::BuildWelcomePage()
{
    QWidget* page = AddPage(opMain, "MainPage", "Welcome to PADREL");
    auto* layout = new QGridLayout(page);
    // The first five lines are paired with pictures 0 to 4 by index, and the sixth is placed
    // separately after the loop. Adding or reordering lines means adapting the loop limit and the
    // index 5 as well.
    const char* lines[] = {
        "Press F1 for Online Help",
        "See the Browsing the Map section to choose how you want to browse the map",
        "See the Quick Keys section for useful shortcut keys",
        "Not to be used for navigation purposes!",
        "Refer to the Optimize section for ways to speed up PADREL",
        "Thankyou for supporting NZ Made Software",
    };
    int row = 0;
    for (int i = 0; i < 5; ++i) {
        auto* picture = new QLabel(page);
        // Object names count from 1 while the picture kinds count from 0, so WelcomePicture1 shows
        // kind 0.
        picture->setObjectName(QString("WelcomePicture%1").arg(i + 1));
        picture->setFrameStyle(QFrame::Box | QFrame::Plain);
        picture->setPixmap(WelcomePicture(i));
        // Four pixels more than the picture in each direction, which leaves room for the frame
        // around it.
        picture->setFixedSize(100, 76);
        layout->addWidget(picture, row, 0);
        auto* text = new QLabel(lines[i], page);
        text->setWordWrap(true);
        layout->addWidget(text, row, 1);
        ++row;
    }
    auto* last = new QLabel(lines[5], page);
    // font() gives read-only access, so a copy is changed and set back. Family and size stay as
    // they were.
    QFont bold = last->font();
    bold.setBold(true);
    last->setFont(bold);
    layout->addWidget(last, row++, 1);
    auto* newUsers = new QLabel("New users should take a moment to read through the preference "
                                "pages to get familiar with PADREL options",
                                page);
    newUsers->setWordWrap(true);
    // Spans both columns, as there is no picture beside this note.
    layout->addWidget(newUsers, row++, 0, 1, 2);
    QToolButton* help = AddHelpButton(page, "GenHelpSB");
    help->setToolTip("Click me for more information");
    // The button goes in the picture column, against the text that explains it. The row is not
    // advanced until both are placed.
    layout->addWidget(help, row, 0, Qt::AlignRight);
    layout->addWidget(new QLabel("These buttons will give you helpfull hints at various places "
                                 "in the preference sections",
                                 page),
                      row, 1);
    // The text column takes all extra width, so the wrapped lines get the room and the pictures
    // stay beside them.
    layout->setColumnStretch(1, 1);
    // Row 8 holds nothing and takes the spare height; without it the grid would spread the rows
    // apart in a tall window.
    layout->setRowStretch(row + 1, 1);
}

// Leaves the memo empty and keeps its pointer in a member, so the system information can be filled
// in after the page is built.
void TPDOptionsForm::BuildSystemPage()
{
    QWidget* page = AddPage(opSystem, "System", "System");
    SysInfoMemo = ReadOnlyMemo(page, "SysInfoMemo", {});
    (new QVBoxLayout(page))->addWidget(SysInfoMemo);
}
