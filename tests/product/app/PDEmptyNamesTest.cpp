// Names the user cleared, and waypoints that came without one, stay empty over a close and a
// start, as do those of a file an earlier version wrote: files leave an empty name out.
#include "gps/WaypointList.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDUserObjPropForm.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/ObjectFileWriter.h"
#include "tests/support/ShapeRecordWriter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TEditOf = QLineEdit* TPDUserObjPropForm::*;

// The properties window once it shows, null when it does not.
TPDUserObjPropForm* ShownProperties()
{
    TPDFormControler* forms = TPDFormControler::AccessInstance(0);
    TPDUserObjPropForm* form = forms ? forms->UserObjPropForm.get() : nullptr;
    // Lets events run until the window is visible, for at most 3000 ms. A missing controler, a
    // missing form and a window that stays hidden all give null.
    return form && RunUntil([&] { return form->isVisible(); }, 3000) ? form : nullptr;
}

// The text the properties window shows for Object in that edit, as the user opens it.
std::string ShownName(TPDAppControl* Control, TKMO* Object, TEditOf Edit)
{
    Control->Selection->Select(Object, false);
    TPDUserObjPropForm* form = ShownProperties();
    // The text in brackets is not empty, so a window that failed to show cannot pass for an empty
    // name.
    return form ? (form->*Edit)->text().toStdString() : std::string("(no properties window)");
}

// Everything in the edit deleted as the user does, then Enter.
void ClearEdit(QLineEdit* Edit)
{
    // Real key presses make the edit behave as it does for a user. Return matters: the name is
    // checked in the object right after this.
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClick(Edit, Qt::Key_Return);
}

// Starts from a text that is not empty, so an object of another class, or none, fails a comparison
// with "" instead of passing it. MapText does the same.
std::string IconLabel(TKCItem* Item)
{
    std::string label = "(no icon)";
    if (auto* icon = dynamic_cast<TPDIconPoint*>(Item))
        icon->GetIconLabel(label);
    return label;
}

std::string MapText(TKCItem* Item)
{
    auto* text = dynamic_cast<TPDPolyMapText*>(Item);
    return text ? text->GetText() : std::string("(no text)");
}

} // namespace

TEST(PDEmptyNames, NamesClearedInThePropertiesStayEmptyAfterACloseAndAStart)
{
    ProgramFolder folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDAppControl* control = form->Control();
    TPDManager* manager = control->GetDataManager();
    const TKMapPoint centre = MapRectCenter(form->MainMap->GetViewRect());

    // A line, an icon and a text added as the user adds them, each name cleared in the window.
    const struct {
        const char* What;
        void (TPDAppControl::*Add)();
        TEditOf Edit;
    } steps[] = {{"line", &TPDAppControl::AddLine, &TPDUserObjPropForm::EBName},
                 {"icon", &TPDAppControl::AddIcon, &TPDUserObjPropForm::IconCaptionEdit},
                 {"text", &TPDAppControl::AddText, &TPDUserObjPropForm::MapTextEdit}};
    std::vector<int32_t> codes;
    // The Add and Edit members are called through member pointers, so one loop covers all three
    // kinds of object. Each Add has to leave just the new object selected, with the properties
    // window open on it.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.What);
        (control->*s.Add)();
        TPDUserObjPropForm* props = ShownProperties();
        ASSERT_NE(props, nullptr);
        ASSERT_EQ(control->Selection->GetCount(), 1);
        TKMO* made = control->Selection->GetContainer(0)->GetMapObject();
        // The new object must come with a name, or clearing it would prove nothing.
        ASSERT_NE(made->GetName(), "");
        // Only the line needs points to have a shape; the icon and the text skip this.
        if (auto* line = dynamic_cast<TPDPolyMapObj*>(made)) {
            line->AddPoint(centre);
            line->AddPoint({centre.x + 20000, centre.y + 10000});
        }
        ClearEdit(props->*s.Edit);
        EXPECT_EQ(made->GetName(), "");
        // A code is kept instead of a pointer or a name: the object goes with the close, and an
        // empty name cannot be searched for.
        codes.push_back(made->GetUniqueCode());
    }
    control->SetInteractorMode(0);
    control->Selection->Select(nullptr, false);

    // A route from the receiver whose waypoints have no names, taken as icons.
    TWaypointList route;
    route.AddPending("");
    route.AddPending("");
    route.Finish();
    // Positions are set by waypoint name, so this one goes in under the empty name.
    route.SetPosition("", -38.69, 176.07);
    manager->ActiveRouteToIcons("Lake Route", &route, 1);
    TKCItem* found = manager->GetIconPoints()->FindByName("Lake Route", true, true, 0);
    TKC* routeFolder = found ? found->AsContainer() : nullptr;
    ASSERT_NE(routeFolder, nullptr);
    const int32_t waypoints = routeFolder->GetCount();
    // The two lookups below count back from the end, so fewer than two children would give a
    // negative index.
    ASSERT_GE(waypoints, 2);
    const int32_t firstWaypoint = routeFolder->GetItem(waypoints - 2)->GetUniqueCode();
    const int32_t lastWaypoint = routeFolder->GetItem(waypoints - 1)->GetUniqueCode();
    EXPECT_EQ(routeFolder->FindByCode(lastWaypoint, false)->GetName(), "");
    CloseAndFree(form);

    // All three pointers are fetched again, since the old ones belonged to the closed program.
    form = StartPadrel<TPDMainForm>();
    control = form->Control();
    manager = control->GetDataManager();
    TKC* shapes = manager->GetUserMapObjs();
    TKC* icons = manager->GetIconPoints();
    // The codes are in the order of the steps: line, icon, text. The icon is kept among the icon
    // points, the other two among the user's map objects.
    TKCItem* line = shapes->FindByCode(codes[0]);
    TKCItem* icon = icons->FindByCode(codes[1]);
    TKCItem* text = shapes->FindByCode(codes[2]);
    ASSERT_TRUE(line && icon && text);
    EXPECT_EQ(line->GetName(), "");
    EXPECT_EQ(icon->GetName(), "");
    EXPECT_EQ(text->GetName(), "");
    // What the map shows beside the icon and as the text.
    EXPECT_EQ(IconLabel(icon), "");
    EXPECT_EQ(MapText(text), "");
    // What the properties window shows.
    EXPECT_EQ(ShownName(control, static_cast<TKMO*>(line), &TPDUserObjPropForm::EBName), "");
    EXPECT_EQ(ShownName(control, static_cast<TKMO*>(icon), &TPDUserObjPropForm::IconCaptionEdit),
              "");
    EXPECT_EQ(ShownName(control, static_cast<TKMO*>(text), &TPDUserObjPropForm::MapTextEdit), "");
    for (int32_t code : {firstWaypoint, lastWaypoint}) {
        TKCItem* waypoint = icons->FindByCode(code);
        ASSERT_NE(waypoint, nullptr);
        EXPECT_EQ(waypoint->GetName(), "");
        EXPECT_EQ(IconLabel(waypoint), "");
    }
    CloseAndFree(form);
}

// Files as an earlier version wrote them, byte by byte: a line and a text without names among
// the user's objects, an icon without one in the user info.
TEST(PDEmptyNames, AnEarlierVersionsFileReadsItsEmptyNamesAsEmpty)
{
    ProgramFolder folder;
    const TKMapPoint centre = MapRectCenter(CoastBounds);
    const TBytes shape =
        TShapeRecordWriter(0).Line(2, {centre, {centre.x + 20000, centre.y + 10000}}).Bytes();
    // The name goes in the "D" entry. The folder has one and the line (1003) and text (1004) have
    // none, which is how an empty name looks in a file. The line's "MPD" entry is a four-byte
    // little-endian length followed by the shape record, so 40 bytes of shape would begin 28 00 00
    // 00.
    const TBytes shapes =
        TRecordWriter(TPDUserMapObjs::ClassInfo.ClassCode(), true)
            .Int32("U", 1001)
            .String("D", "Shapes & Text")
            .Child(TRecordWriter(TPDUserMapObjsFolder::ClassInfo.ClassCode(), true)
                       .Int32("U", 1002)
                       .String("D", "Tracks")
                       .Child(TRecordWriter(TPDPolyMapObj::ClassInfo.ClassCode(), true)
                                  .Int32("U", 1003)
                                  .Entry("MPD", ptBinary, psShapeRecord,
                                         Concat({LE32(uint32_t(shape.size())), shape})))
                       .Child(TRecordWriter(TPDPolyMapText::ClassInfo.ClassCode(), true)
                                  .Int32("U", 1004)))
            .Bytes();
    // The group "Huts" and the nameless icon inside it are of the same class: an icon point can
    // hold others.
    const int16_t iconCode = TPDIconPoint::ClassInfo.ClassCode();
    const TBytes info =
        TRecordWriter(TPDUserInfo::ClassInfo.ClassCode(), true)
            .Int32("U", 1005)
            .String("D", "User Info")
            .Child(TRecordWriter(TPDIconPoints::ClassInfo.ClassCode(), true)
                       .Int32("U", 1006)
                       .Child(TRecordWriter(iconCode, true)
                                  .Int32("U", 1007)
                                  .String("D", "Huts")
                                  .Child(TRecordWriter(iconCode, true).Int32("U", 1008))))
            .Bytes();
    // The header carries the class code of the root record, so Root has to be the class the record
    // was written with.
    const auto file = [](const TKCClassInfo& Root, const TBytes& Record) {
        return ObjectFileBytes({.AppFileCode = PDAppFileCode, .ClassCode = Root.ClassCode()},
                               Record);
    };
    // Both files have to be in place before the start, which is when they are read.
    WriteFileBytes(folder.File("Padrel.umd"), file(TPDUserMapObjs::ClassInfo, shapes));
    WriteFileBytes(folder.File("Padrel.fad"), file(TPDUserInfo::ClassInfo, info));

    auto form = StartPadrel<TPDMainForm>();
    TPDManager* manager = form->Control()->GetDataManager();
    TKCItem* line = manager->GetUserMapObjs()->FindByCode(1003);
    TKCItem* text = manager->GetUserMapObjs()->FindByCode(1004);
    TKCItem* icon = manager->GetIconPoints()->FindByCode(1008);
    ASSERT_TRUE(line && text && icon);
    // The owners' names show that names are read from these files at all; otherwise the empty ones
    // below would prove little.
    EXPECT_EQ(line->GetOwner()->GetName(), "Tracks");
    EXPECT_EQ(icon->GetOwner()->GetName(), "Huts");
    EXPECT_EQ(line->GetName(), "");
    EXPECT_EQ(text->GetName(), "");
    EXPECT_EQ(MapText(text), "");
    EXPECT_EQ(icon->GetName(), "");
    EXPECT_EQ(IconLabel(icon), "");
    CloseAndFree(form);
}
