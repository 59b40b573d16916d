/*
 * Exercises the settings root: its class codes and options, its text fields, its list of saved
 * views and the view-configuration set it owns. Each test builds a root through NewSettings and
 * works on it by property index. Notifications are watched on the root itself, while storage is
 * checked by reading a record or a data file into a second root. Tests that need the per-class
 * view lists first register the diary's class tree and then call AfterLoad(false) on the set, in
 * that order.
 */
#include "product/data/PDSettings.h"

#include "PDItemRecords.h"
#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KCException.h"
#include "product/app/PDAppFileCode.h"
#include "product/data/PDDiary.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PDSettingsTest : public PDItemTest {};

// The caller owns the root, so every test starts from fresh settings and drops them at its end.
std::unique_ptr<TPDSettings> NewSettings()
{
    return NewItem<TPDSettings>(nullptr, -1, "Settings");
}

// The rows form a chain: the single child class of one row is the class of the next row.
TEST_F(PDSettingsTest, ClassesKeepTheirCodesChildrenAndOptions)
{
    struct TRow {
        const TKCClassInfo* Cls;
        int16_t Code;
        // Null ends the chain and skips the child checks, so nothing is claimed here about
        // children of TPDView.
        const TKCClassInfo* Child;
    };
    const TRow rows[] = {
        {&TPDSettings::ClassInfo, 21100, &TPDViewConfigs::ClassInfo},
        {&TPDViewConfigs::ClassInfo, 21110, &TPDViews::ClassInfo},
        {&TPDViews::ClassInfo, 21108, &TPDView::ClassInfo},
        {&TPDView::ClassInfo, 21106, nullptr},
    };
    for (const TRow& r : rows) {
        // All rows share the same expectation lines, so a failure needs the class name to tell
        // which row broke.
        SCOPED_TRACE(r.Cls->ClassName());
        EXPECT_EQ(r.Cls->ClassCode(), r.Code);
        if (r.Child) {
            EXPECT_EQ(r.Cls->ChildClassCount(), 1);
            EXPECT_EQ(r.Cls->GetChildClass(0), r.Child);
        }
    }
    EXPECT_EQ(TPDViewConfigs::ClassInfo.GetClassDisplayName(), "View Config");
    EXPECT_EQ(TPDSettings::ClassInfo.PropCount(), 9);

    auto settings = NewSettings();
    EXPECT_TRUE(settings->HasOption(ioNoDelete));
    EXPECT_TRUE(settings->HasOption(ioNoDrag));
    EXPECT_TRUE(settings->HasOption(ioNoExport)); // of the persistent-children root
    TPDViewConfigs* configs = settings->GetViewConfigs();
    ASSERT_NE(configs, nullptr);
    // The same 4 as the flag that picks the diary's six classes in the record round trip below.
    EXPECT_EQ(configs->GetClassFilter(), 4);
    EXPECT_TRUE(configs->HasOption(ioNoAdd)); // inherited from the view set
    auto views = NewItem<TPDViews>(nullptr, -1, "Views");
    EXPECT_TRUE(views->HasOption(ioNoDelete));
}

TEST_F(PDSettingsTest, TextsNotifyOnlyWhenTheyChange)
{
    auto settings = NewSettings();
    TNotifications seen;
    // Watching starts before the reads, so the count of 1 further down also shows that GetText
    // does not notify.
    seen.Watch(settings.get());
    // This counts on the text properties having consecutive indexes; a property of another kind
    // placed between the two ends would be read as text here.
    for (int32_t i = TPDSettings::piReferenceIndex; i <= TPDSettings::piMapPanelSettings; ++i)
        EXPECT_EQ(settings->GetText(i), "");

    settings->SetText(TPDSettings::piCategoryIndexFile, "C:\\Maps\\cat.idx");
    EXPECT_EQ(settings->GetText(TPDSettings::piCategoryIndexFile), "C:\\Maps\\cat.idx");
    // Fatal on purpose, because the next two lines index the first notification.
    ASSERT_EQ(seen.Count(), 1u);
    EXPECT_EQ((*seen.Seen)[0].Flags, cfValue);
    EXPECT_EQ((*seen.Seen)[0].Sender, settings.get());
    settings->SetText(TPDSettings::piCategoryIndexFile, "C:\\Maps\\cat.idx");
    EXPECT_EQ(seen.Count(), 1u);
    EXPECT_EQ(settings->GetText(TPDSettings::piReferenceIndex), ""); // the fields are apart

    // Indexes of the container go to the framework.
    settings->SetText(TKCItem::piName, "Renamed");
    EXPECT_EQ(settings->GetName(), "Renamed");
    // One past piUserGotos belongs neither to the settings nor to the framework, and must throw
    // instead of being dropped silently.
    EXPECT_THROW(settings->SetText(TPDSettings::piUserGotos + 1, "x"), TKCException);
}

TEST_F(PDSettingsTest, SavedViewsAreTheRootsOwnListAndAlwaysNotify)
{
    auto settings = NewSettings();
    // This pointer is used again after SetStrings, so SetStrings has to fill the existing list;
    // replacing the list object would leave the pointer dangling.
    TStringList* own = settings->GetStrings(TPDSettings::piUserGotos);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(settings->GetStrings(TPDSettings::piUserGotos), own);
    // A text property asked for as a list throws; it does not answer null.
    EXPECT_THROW(settings->GetStrings(TPDSettings::piMasterIndexFile), TKCException);

    TNotifications seen;
    seen.Watch(settings.get());
    TStringList lines;
    lines.Add("\"Home\",\"1,2,3,4\"");
    settings->SetStrings(TPDSettings::piUserGotos, lines);
    settings->SetStrings(TPDSettings::piUserGotos, lines); // equal lines still notify
    EXPECT_EQ(seen.Count(), 2u);
    lines.Add("changed after");
    EXPECT_EQ(own->Count(), 1) << "the root keeps a copy";
    EXPECT_EQ((*own)[0], "\"Home\",\"1,2,3,4\"");
}

TEST_F(PDSettingsTest, GotoNamesAreTheFirstFieldOfEveryLine)
{
    struct TCase {
        const char* Line;
        const char* Name;
    };
    // An unquoted name ends at the first comma or blank, so "Hut 1,2,3,4" gives "Hut". Quotes
    // protect both characters, and a doubled quote inside them stands for one. A line of blanks
    // alone is kept as it is.
    const TCase cases[] = {
        {"\"Home\",\"19726096,68137292,30577305,52749154\"", "Home"},
        {"\"Lake Taupo, north\",\"1,2,3,4\"", "Lake Taupo, north"},
        {"Work,1,2,3,4", "Work"},
        {"Hut 1,2,3,4", "Hut"},
        {"", ""},
        {"   ", "   "},
        {"\"\"\"Quoted\"\" bay\",\"1,2,3,4\"", "\"Quoted\" bay"},
        {"Wānaka", "Wānaka"},
    };
    auto settings = NewSettings();
    TStringList* own = settings->GetStrings(TPDSettings::piUserGotos);
    // The lines go straight into the root's own list, which ListGotoNames reads, so no SetStrings
    // is needed.
    for (const TCase& c : cases)
        own->Add(c.Line);
    TStringList names;
    // The old entry must be cleared by ListGotoNames; if it stayed, there would be nine names for
    // eight lines.
    names.Add("left over");
    settings->ListGotoNames(names);
    // Empty and blank lines yield a name too, so a name's index is also the index of its line. The
    // fatal check keeps cases[i] within the table.
    ASSERT_EQ(names.Count(), own->Count());
    for (int i = 0; i < names.Count(); ++i)
        EXPECT_EQ(names[i], cases[i].Name) << "line " << cases[i].Line;
}

TEST_F(PDSettingsTest, FileRoundTripKeepsOneViewConfigurationSet)
{
    // The classes have to be registered before AfterLoad runs, or it would have no diary classes
    // to make lists for.
    RegisterClassTree(&TPDDiary::ClassInfo);
    auto settings = NewSettings();
    settings->SetText(TPDSettings::piMapPanelSettings, "panel=1");
    settings->SetText(TPDSettings::piNameIndexFile, "NZNames.idx");
    settings->GetStrings(TPDSettings::piUserGotos)->Add("\"Home\",\"1,2,3,4\"");
    settings->GetStrings(TPDSettings::piUserGotos)->Add("\"Wānaka\",\"5,6,7,8\"");
    // Called by hand because nothing has been loaded into this root.
    settings->GetViewConfigs()->AfterLoad(false);

    // One list of views per class registered with flag 4: the diary's six classes.
    TPDViewConfigs* configs = settings->GetViewConfigs();
    ASSERT_EQ(configs->GetCount(), 6);
    auto* fishViews = dynamic_cast<TPDViews*>(configs->GetConfigs(&TPDFish::ClassInfo));
    ASSERT_NE(fishViews, nullptr);
    EXPECT_EQ(fishViews->GetName(), "Fish Detail");
    ASSERT_EQ(fishViews->GetCount(), 1);
    auto* fishView = dynamic_cast<TPDView*>(fishViews->GetItem(0));
    ASSERT_NE(fishView, nullptr);
    EXPECT_EQ(fishView->GetName(), "Default");
    // The level and the unique code are both compared after reading, so a new view that merely has
    // the same name would not pass.
    fishView->SetSecurityLevel(2);
    // A class that has no list of views answers null, not an empty list.
    EXPECT_EQ(configs->GetConfigs(&TPDNullSupportedValue::ClassInfo), nullptr);

    const TRecordBytes bytes = WriteFileRecord(*settings);
    EXPECT_TRUE(RecordHasTag(bytes, "UDG"));

    auto loaded = NewSettings();
    TPDViewConfigs* before = loaded->GetViewConfigs();
    ReadFileRecord(*loaded, bytes);
    // Two children would mean that reading had added a second set beside the one the new root
    // already holds.
    ASSERT_EQ(loaded->GetCount(), 1);
    EXPECT_EQ(loaded->GetViewConfigs(), before) << "the file fills the root's own set";
    EXPECT_EQ(loaded->GetText(TPDSettings::piMapPanelSettings), "panel=1");
    EXPECT_EQ(loaded->GetText(TPDSettings::piNameIndexFile), "NZNames.idx");
    // Both sides are dereferenced to compare the lines; the two roots have separate list objects.
    EXPECT_EQ(*loaded->GetStrings(TPDSettings::piUserGotos),
              *settings->GetStrings(TPDSettings::piUserGotos));

    TPDViewConfigs* read = loaded->GetViewConfigs();
    EXPECT_EQ(read->GetCount(), 6);
    auto* readViews = dynamic_cast<TPDViews*>(read->GetConfigs(&TPDFish::ClassInfo));
    ASSERT_NE(readViews, nullptr);
    // Asks for the selected view instead of item 0, so the list must also have a selection after
    // reading.
    auto* readView = dynamic_cast<TPDView*>(readViews->GetSelected());
    ASSERT_NE(readView, nullptr);
    EXPECT_EQ(readView->GetUniqueCode(), fishView->GetUniqueCode());
    EXPECT_EQ(readView->GetSecurityLevel(), 2);
}

TEST_F(PDSettingsTest, DataFileKeepsTheSavedViewsAndTheViewsOfTheDiary)
{
    RegisterClassTree(&TPDDiary::ClassInfo);
    TempDir dir;
    const std::string file = dir.File("Padrel.dat");
    auto settings = NewSettings();
    settings->GetStrings(TPDSettings::piUserGotos)->Add("\"Coromandel\",\"1,2,3,4\"");
    settings->GetViewConfigs()->AfterLoad(false);
    auto* quarryViews = settings->GetViewConfigs()->GetConfigs(&TPDQuarry::ClassInfo);
    ASSERT_NE(quarryViews, nullptr);
    // A name of its own shows that the view came from the file and was not made again by the load.
    quarryViews->GetItem(0)->SetName("Trophies");
    // Saving and loading answer an error text, which is empty on success. The load gets the same
    // file code and the same 1 as the save, plus the class code of the root it expects.
    ASSERT_EQ(SaveItemToFileName(settings.get(), true, PDAppFileCode, 1, file), "");

    auto loaded = NewSettings();
    ASSERT_EQ(LoadItemFromFileName(loaded.get(), PDAppFileCode, 1,
                                   TPDSettings::ClassInfo.ClassCode(), false, false, file, true),
              "");
    ASSERT_EQ(loaded->GetCount(), 1);
    TStringList names;
    loaded->ListGotoNames(names);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], "Coromandel");
    auto* views = loaded->GetViewConfigs()->GetConfigs(&TPDQuarry::ClassInfo);
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->GetCount(), 1);
    EXPECT_EQ(views->GetItem(0)->GetName(), "Trophies");
}

} // namespace
