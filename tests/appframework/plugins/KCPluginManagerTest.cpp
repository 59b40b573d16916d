/*
 * Tests the plug-in host: loading libraries from a folder, registering their tools, and letting
 * them read and change items through C data objects. The fixture builds one document with three
 * notes and shows it to the manager through a context. A tool's call runs from the manager into
 * the test library and back through the host's function tables to the items. Whoever receives a
 * data object from these tables has to release it, and the object must give neutral answers once
 * its item is gone. The last test uses a running application control in place of a context.
 */
#include "appframework/plugins/KCPluginManager.h"

#include "appframework/control/KCAppControl.h"
#include "appframework/plugins/KCDataObject.h"
#include "appframework/control/KManagerClasses.h"
#include "browserservices/KCEditor.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/core/StringList.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// Carries one property for each case the host has to tell apart: a count, a text, a date, a colour
// and a memo. Four of them have storage here; piLines has none and goes to TKCItem, and the tests
// expect a write to it to be refused.
class TPluginNote : public TKCItem {
    KC_ITEM_CLASS(TPluginNote)
public:
    // Numbering starts where TKCItem stops, so own and inherited indexes never meet, and the
    // methods below pass an index they don't handle to the base. NoteProps lists its rows in this
    // same order, so the two must change together: piWhen, for one, is tested against the psDate
    // row.
    enum : int32_t { piCount = TKCItem::PropEnd, piNote, piWhen, piColor, piLines, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        switch (Index) {
        case piCount:
            return Count;
        case piWhen:
            return When;
        case piColor:
            return Color;
        default:
            return TKCItem::GetNumber(Index);
        }
    }
    void SetNumber(int32_t Index, long double Value) override
    {
        switch (Index) {
        case piCount:
            // The cast drops a fraction: 2.9 is kept as 2.
            Count = int32_t(Value);
            break;
        case piWhen:
            When = double(Value);
            break;
        case piColor:
            Color = uint32_t(Value);
            break;
        default:
            TKCItem::SetNumber(Index, Value);
        }
    }
    std::string GetText(int32_t Index) override
    {
        return Index == piNote ? Note : TKCItem::GetText(Index);
    }
    void SetText(int32_t Index, const std::string& S) override
    {
        if (Index == piNote)
            Note = S;
        else
            TKCItem::SetText(Index, S);
    }
    int32_t Count = 0;
    std::string Note;
    double When = 0;
    uint32_t Color = 0;
};

class TPluginDoc : public TKC {
    KC_ITEM_CLASS(TPluginDoc)
public:
    using TKC::TKC;
};

constexpr TKCPropInfo NoteProps[] = {
    {"CNT", "Count", ptNumber, psInt32, 0}, {"NOTE", "Note", ptString, psNone, 0},
    {"WHEN", "When", ptNumber, psDate, 0},  {"COL", "Colour", ptNumber, psColor, 0},
    {"LINES", "Lines", ptText, psMemo, 0},
};
constexpr const TKCClassInfo* DocChildren[] = {&TPluginNote::ClassInfo};

// A document that cannot be referenced: a resolve string that ends at a code no longer below
// it leads the application back to the document itself.
class TPluginLocalDoc : public TKC {
    KC_ITEM_CLASS(TPluginLocalDoc)
public:
    using TKC::TKC;
};

} // namespace

KC_DEFINE_ITEM_CLASS(TPluginNote, TKCItem,
                     {.ClassCode = 4511, .DisplayName = "Plugin Note", .Props = NoteProps});
KC_DEFINE_ITEM_CLASS(TPluginDoc, TKC,
                     {.ClassCode = 4510, .DisplayName = "Plugin Doc", .ChildClasses = DocChildren});
KC_DEFINE_ITEM_CLASS(TPluginLocalDoc, TKC,
                     {.ClassCode = 4512,
                      .DisplayName = "Plugin Local Doc",
                      .Referenceable = false,
                      .ChildClasses = DocChildren});

namespace {

// Appends Item and then everything below it, parents before children. Item must not be null; one
// that is no container ends the descent.
void Collect(TKCItem* Item, std::vector<TKCItem*>& All)
{
    All.push_back(Item);
    if (TKC* C = Item->AsContainer())
        for (int32_t I = 0; I < C->GetCount(); ++I)
            Collect(C->GetItem(I), All);
}

// The application as the host sees it: one document, its notes in the property editor.
class TTestContext : public TkcPluginHostContext {
public:
    int32_t DocumentCount() const override { return int32_t(Documents.size()); }
    TKCItem* GetDocument(int32_t Index) const override { return Documents.at(size_t(Index)); }
    // Compares the resolve string of each document and each item below it with S and answers the
    // first equal one, or null. It demands a full match, unlike TAppLikeContext, whose walk can
    // end at a document.
    TKCItem* FindByResolveString(const std::string& S) const override
    {
        std::vector<TKCItem*> All;
        for (TKCItem* D : Documents)
            Collect(D, All);
        for (TKCItem* Item : All)
            if (Item->GetResolveString(true) == S)
                return Item;
        return nullptr;
    }
    bool HasEditor() const override { return Editor; }
    int32_t EditedCount() const override { return int32_t(Edited.size()); }
    TKCItem* GetEdited(int32_t Index) const override { return Edited.at(size_t(Index)); }

    std::vector<TKCItem*> Documents;
    std::vector<TKCItem*> Edited;
    // Kept apart from Edited, so a test can take the editor away while the list is still full.
    bool Editor = true;
};

// Searches the whole log, which one shared instance holds, so lines from earlier steps count too.
// It can prove that a message was written, not that it is new; tests that need the latter use an
// earlier count or a marker line.
bool LogHas(const std::string& Text)
{
    const TStringList& Events = TKEventlogManager::Instance()->GetEvents();
    for (int I = 0; I < Events.Count(); ++I)
        if (Events[I].find(Text) != std::string::npos)
            return true;
    return false;
}

class PluginHostTest : public ::testing::Test {
protected:
    // The classes are registered before AddChild(4511), which names the note by its code alone.
    // Notes, Context.Documents and Context.Edited hold plain pointers to the document and its
    // children, so a test that frees a note must not use those entries again.
    void SetUp() override
    {
        TKCClassManager::Instance()->RegisterClass(&TPluginNote::ClassInfo, 0);
        TKCClassManager::Instance()->RegisterClass(&TPluginDoc::ClassInfo, 0);
        Doc = NewItem<TPluginDoc>(nullptr, 77777, "Doc");
        for (int I = 0; I < 3; ++I)
            Notes.push_back(Doc->AddChild(4511));
        Context.Documents = {Doc.get()};
        Context.Edited = Notes;
        Manager.SetHostContext(&Context);
        Manager.SetPluginFolder(Folder.Path().string());
    }

    // Copies the test library under Name and answers its full path, the form in which GetLibraries
    // and the log name it. Overwriting lets a test call this in a loop.
    std::string InstallPlugin(const std::string& Name = "TestPlugin.fkp")
    {
        std::string Target = Folder.File(Name);
        std::filesystem::copy_file(PADREL_TEST_PLUGIN, Target,
                                   std::filesystem::copy_options::overwrite_existing);
        // Set outright, whatever the umask or an earlier case left, because the manager turns a
        // library down when the file or its folder can be written by others.
        chmod(Target.c_str(), 0755);
        chmod(Folder.Path().c_str(), 0755);
        return Target;
    }

    // Creates a new data object on each call; the caller must release it.
    KSDataObject* Edited(int Index) { return TkcDataObject::Create(&Manager, Notes.at(Index)); }

    // Members are destroyed in reverse order: the manager goes first, while the context, document
    // and folder it was given still exist.
    TempDir Folder;
    std::unique_ptr<TPluginDoc> Doc;
    std::vector<TKCItem*> Notes;
    TTestContext Context;
    TkcPluginManager Manager;
};

TEST_F(PluginHostTest, LoadsRegistersWorksOnItemsAndUnloads)
{
    std::string Library = InstallPlugin();
    ASSERT_EQ(Manager.LoadPlugins(), 1);
    ASSERT_EQ(Manager.GetLibraries(), std::vector<std::string>{Library});
    EXPECT_TRUE(LogHas("Test plug-in entered"));

    // Tool 7 was registered twice: one tool with the second caption and class.
    ASSERT_EQ(Manager.GetToolCount(), 3);
    // The replacement keeps its place: tool 7 is at index 0, with tools 8 and 9 after it.
    TkcRegisteredTool* Tool = Manager.GetTool(0);
    EXPECT_EQ(Tool->GetToolId(), 7);
    EXPECT_EQ(Tool->GetCaption(), "Count Edited");
    EXPECT_EQ(Tool->GetCategory(), "Plug-ins");
    EXPECT_EQ(Tool->GetFlags(), 1);
    // The plug-in registered the class as "plugin note", so class names match whatever their case.
    EXPECT_EQ(Tool->GetItemClass(), &TPluginNote::ClassInfo);
    EXPECT_EQ(Manager.GetTool(1)->GetItemClass(), &TPluginDoc::ClassInfo);
    // Identical callbacks stay two; a code beyond the class-code range is no class.
    ASSERT_EQ(Manager.GetCallBackCount(), 2);
    EXPECT_EQ(Manager.GetCallBack(1)->GetParam2(), 70000);
    EXPECT_EQ(Manager.GetCallBack(1)->GetItemClass(), nullptr);

    // A count other than zero shows that the tool reads before it writes: 41 becomes 42, while the
    // other notes go from 0 to 1.
    static_cast<TPluginNote*>(Notes[1])->Count = 41;
    EXPECT_EQ(Tool->Execute(), 3);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[0])->Count, 1);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[1])->Count, 42);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[2])->Note, "seen");
    EXPECT_EQ(Manager.GetTool(1)->Execute(), 3);
    // A plug-in that raises does not take the host down.
    EXPECT_EQ(Manager.GetTool(2)->Execute(), 0);

    // The exit procedure logs its count of references, so a zero there means that the manager had
    // matched each AddRef with a Release before that procedure ran.
    Manager.UnloadPlugins();
    EXPECT_EQ(Manager.GetToolCount(), 0);
    EXPECT_EQ(Manager.GetCallBackCount(), 0);
    EXPECT_TRUE(Manager.GetLibraries().empty());
    EXPECT_TRUE(LogHas("Test plug-in left with 0 references"));
}

TEST_F(PluginHostTest, RefusesLibrariesOthersCouldReplace)
{
    struct Case {
        mode_t FolderMode, FileMode;
        const char* Message;
    };
    // Each case breaks one rule only. Mode 0775 is turned down for its group write bit alone; in
    // the third case the folder passes, so the file's own mode gives the message.
    for (const Case& C : {Case{0777, 0755, "the folder can be written by other users"},
                          Case{0775, 0755, "the folder can be written by other users"},
                          Case{0755, 0666, "the file can be written by other users"}}) {
        // Has to come before the chmod calls below, since it sets both modes back to 0755.
        std::string Library = InstallPlugin();
        chmod(Library.c_str(), C.FileMode);
        chmod(Folder.Path().c_str(), C.FolderMode);
        EXPECT_EQ(Manager.LoadPlugins(), 0) << C.Message;
        EXPECT_EQ(Manager.GetToolCount(), 0);
        EXPECT_TRUE(LogHas("Plug-in " + Library + " not loaded: " + C.Message)) << C.Message;
        chmod(Folder.Path().c_str(), 0755);
    }
}

TEST_F(PluginHostTest, SkipsFilesThatAreNoPlugins)
{
    EXPECT_EQ(Manager.LoadPlugins(), 0);
    std::ofstream(Folder.File("Broken.fkp")) << "not a library";
    // Mode 0644 passes the check for foreign write access, so the refusal comes from the load
    // itself.
    chmod(Folder.File("Broken.fkp").c_str(), 0644);
    // The name sorts after Broken.fkp, so a scan in name order meets the broken file first and
    // must go on past it.
    InstallPlugin("Zed.fkp");
    EXPECT_EQ(Manager.LoadPlugins(), 1);
    EXPECT_TRUE(LogHas("Plug-in " + Folder.File("Broken.fkp") + " not loaded"));
}

TEST_F(PluginHostTest, ChecksRunBeforeTheEntryProcedure)
{
    struct TOtherHost : TkcPluginManager {
        // The test library gives "Padrel" as its application, so this manager turns it down.
        bool AcceptApplication(const std::string& Name) override { return Name == "Other"; }
    } Other;
    Other.SetPluginFolder(Folder.Path().string());
    InstallPlugin();
    // Earlier tests may have logged the same line, so only entries from this count on are looked
    // at.
    int Before = TKEventlogManager::Instance()->GetEvents().Count();
    EXPECT_EQ(Other.LoadPlugins(), 0);
    EXPECT_TRUE(Other.GetLibraries().empty());
    const TStringList& Events = TKEventlogManager::Instance()->GetEvents();
    for (int I = Before; I < Events.Count(); ++I)
        EXPECT_EQ(Events[I].find("Test plug-in entered"), std::string::npos);
}

TEST_F(PluginHostTest, FindsDocumentsByCodeAndClassName)
{
    struct Case {
        KSValue Key;
        bool Found;
    };
    // 77777 - 65536 = 12241 has the same low 16 bits as 77777, so a comparison cut to 16 bits
    // would find the document by mistake. The text key shows that case is ignored, and an empty
    // key finds nothing.
    for (const Case& C :
         {Case{{KS_VT_NUMBER, 77777, nullptr}, true}, Case{{KS_VT_TEXT, 0, "PLUGIN doc"}, true},
          Case{{KS_VT_NUMBER, 77777 - 65536, nullptr}, false},
          Case{{KS_VT_NUMBER, 5, nullptr}, false}, Case{{KS_VT_EMPTY, 0, nullptr}, false}}) {
        KSDataObject* D = Manager.GetHost()->Vtbl->FindDataObject(Manager.GetHost(), &C.Key);
        EXPECT_EQ(D != nullptr, C.Found) << C.Key.Number;
        if (D) {
            EXPECT_EQ(D->Vtbl->GetUniqueCode(D), -1); // a root has no owner
            EXPECT_EQ(D->Vtbl->GetClassCode(D), 4510);
            D->Vtbl->Release(D);
        }
    }
}

TEST_F(PluginHostTest, WalksTheEditedItems)
{
    KSPluginHost* Host = Manager.GetHost();
    KSDataObject* First = Host->Vtbl->GetFirstEditedObject(Host);
    // Each step hands out a new object and leaves the previous one to the caller, which is why all
    // three are released at the end.
    KSDataObject* Second = Host->Vtbl->GetNextEditedObject(Host, First);
    KSDataObject* Third = Host->Vtbl->GetNextEditedObject(Host, Second);
    ASSERT_TRUE(First && Second && Third);
    EXPECT_EQ(Third->Vtbl->GetUniqueCode(Third), Notes[2]->GetUniqueCode());
    EXPECT_EQ(Host->Vtbl->GetNextEditedObject(Host, Third), nullptr);
    // Only objects this host handed out are accepted.
    KSDataObject Foreign = *First;
    Foreign.Vtbl = nullptr;
    EXPECT_EQ(Host->Vtbl->GetNextEditedObject(Host, &Foreign), nullptr);
    for (KSDataObject* D : {First, Second, Third})
        D->Vtbl->Release(D);
    Context.Editor = false;
    EXPECT_EQ(Host->Vtbl->GetFirstEditedObject(Host), nullptr);
}

TEST_F(PluginHostTest, DataObjectPropertiesAndMissingTargets)
{
    KSDataObject* D = Edited(0);
    const KSDataObjectVtbl* V = D->Vtbl;
    // The kind follows from type and storage together: a number with psDate is a date, one with
    // psColor a plain number, ptText is text, and the ptString note answers as other.
    EXPECT_EQ(V->GetPropertyKind(D, TPluginNote::piWhen), KS_KIND_DATE);
    EXPECT_EQ(V->GetPropertyKind(D, TPluginNote::piColor), KS_KIND_NUMBER);
    EXPECT_EQ(V->GetPropertyKind(D, TPluginNote::piLines), KS_KIND_TEXT);
    EXPECT_EQ(V->GetPropertyKind(D, TPluginNote::piNote), KS_KIND_OTHER);
    EXPECT_EQ(V->GetPropertyKind(D, 99), KS_KIND_NONE);

    // A number property takes text that can be read as a number. The $ marks hexadecimal, so
    // $0000FF is stored as 255, while "many" below is refused with 0.
    KSValue Red{KS_VT_TEXT, 0, "$0000FF"};
    EXPECT_EQ(V->SetPropertyValueByTag(D, "COL", &Red), 1);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[0])->Color, 0xFFu);
    KSValue Bad{KS_VT_TEXT, 0, "many"};
    EXPECT_EQ(V->SetPropertyValueByTag(D, "CNT", &Bad), 0);
    // Tags compare exactly; a tag no property has changes nothing and is no refusal.
    KSValue Blue{KS_VT_TEXT, 0, "$FF0000"};
    EXPECT_EQ(V->SetPropertyValueByTag(D, "col", &Blue), 1);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[0])->Color, 0xFFu);
    EXPECT_EQ(V->SetPropertyValue(D, TPluginNote::piLines, &Red), 0);

    KSValue Note{KS_VT_TEXT, 0, "caf\xC3\xA9"};
    ASSERT_EQ(V->SetPropertyValueByTag(D, "NOTE", &Note), 1);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[0])->Note, "caf\xC3\xA9");
    KSValue Out{};
    char Buf[4];
    // The answer is the full length, 5 bytes since the last letter takes two, although Buf holds
    // only three and the terminator. A caller can tell from 5 >= 4 that the text was cut.
    EXPECT_EQ(V->GetPropertyValueByTag(D, "NOTE", &Out, Buf, sizeof Buf), 5);
    EXPECT_EQ(Out.Type, KS_VT_TEXT);
    EXPECT_STREQ(Out.Text, "caf"); // cut to the buffer, still terminated

    // Parent and Child are objects of their own, each with its own release. A null class counts
    // every child, and index 3 lies just past the three notes.
    KSDataObject* Parent = V->GetParent(D);
    ASSERT_NE(Parent, nullptr);
    EXPECT_EQ(V->GetChildCount(Parent, nullptr), 3);
    KSValue NoteCode{KS_VT_NUMBER, 4511, nullptr};
    KSDataObject* Child = V->GetChild(Parent, &NoteCode, 2);
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(V->GetUniqueCode(Child), Notes[2]->GetUniqueCode());
    EXPECT_EQ(V->GetChild(Parent, &NoteCode, 3), nullptr);
    V->Release(Child);
    V->Release(Parent);

    // The item is gone: the neutral answers, no crash. Asking for a property's kind raises in
    // the host; the plug-in gets 0 and the event log the reason.
    TKCItem* Gone = Notes[0];
    Doc->RemoveChild(Gone, true);
    delete Gone;
    EXPECT_EQ(V->GetClassCode(D), -1);
    EXPECT_EQ(V->GetPropertyCount(D), 0);
    try {
        // FromInterface leads from the C struct back to the C++ object, where the exception can
        // still be seen; the table function called further down turns it into KS_KIND_NONE.
        TkcDataObject::FromInterface(D)->GetPropertyKind(0);
        ADD_FAILURE() << "no exception";
    } catch (const TKCException& E) {
        EXPECT_STREQ(E.what(), "Unable to find target item");
    }
    // A marker line: with it second to last and the error last, the call is shown to log exactly
    // one entry.
    TKEventlogManager::Instance()->LogInfo("before the kind is asked");
    EXPECT_EQ(V->GetPropertyKind(D, 0), KS_KIND_NONE);
    const TStringList& Events = TKEventlogManager::Instance()->GetEvents();
    ASSERT_GE(Events.Count(), 2);
    EXPECT_NE(Events[Events.Count() - 2].find("before the kind is asked"), std::string::npos);
    EXPECT_NE(Events[Events.Count() - 1].find("Unable to find target item"), std::string::npos);
    // A write to a missing item answers 1, as for an unknown tag: nothing is stored, but the value
    // was not refused.
    EXPECT_EQ(V->SetPropertyValue(D, TPluginNote::piCount, &NoteCode), 1);
    EXPECT_EQ(V->SetPropertyValueByTag(D, "CNT", &NoteCode), 1);
    V->Release(D);
}

// Without an application the data object keeps a referenceable item itself: once the item is
// freed it must answer as for a missing one, never reach the freed item.
TEST_F(PluginHostTest, AKeptItemFreedWithoutAnApplicationIsNeverReached)
{
    Manager.SetHostContext(nullptr);
    KSDataObject* D = Edited(1);
    const KSDataObjectVtbl* V = D->Vtbl;
    ASSERT_EQ(V->GetClassCode(D), 4511);
    TKCItem* Gone = Notes[1];
    // Notes[1] and its copy in Context.Edited dangle from here on and must not be used.
    delete Gone;
    EXPECT_EQ(V->GetClassCode(D), -1);
    EXPECT_EQ(V->GetPropertyCount(D), 0);
    EXPECT_EQ(V->GetParent(D), nullptr);
    KSValue Five{KS_VT_NUMBER, 5, nullptr};
    EXPECT_EQ(V->SetPropertyValue(D, TPluginNote::piCount, &Five), 1);
    V->Release(D);

    // Released while its item lives, it leaves no registration behind.
    KSDataObject* E = Edited(2);
    V->Release(E);
    // The observer manager may still keep an empty record for the note; what must not remain is a
    // watcher in it.
    TKObserverItem* Watchers = TKObserverManager::Instance()->FindObserverItem(Notes[2]);
    EXPECT_TRUE(!Watchers || Watchers->Count() == 0);
    Manager.SetHostContext(&Context);
}

// A plug-in's text that no data file could hold is refused: it would make every later save of
// the item's file fail.
TEST_F(PluginHostTest, TextsNoFileCanHoldAreRefused)
{
    KSDataObject* D = Edited(0);
    const KSDataObjectVtbl* V = D->Vtbl;
    // Both texts have 40000 characters and take 80000 bytes in UTF-8. What tells them apart is
    // whether Windows-1252 has the character, not their length in this form.
    std::string Long;
    for (int I = 0; I < 40000; ++I)
        Long += "\xC4\x81"; // "ā", which Windows-1252 lacks
    // The value only points to the text, so Long must stay unchanged until the call has returned.
    KSValue Text{KS_VT_TEXT, 0, Long.c_str()};
    EXPECT_EQ(V->SetPropertyValueByTag(D, "NOTE", &Text), 0);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[0])->Note, "");
    std::string Kept; // "é" fits in Windows-1252, as older files keep it
    for (int I = 0; I < 40000; ++I)
        Kept += "\xC3\xA9";
    KSValue Fits{KS_VT_TEXT, 0, Kept.c_str()};
    EXPECT_EQ(V->SetPropertyValueByTag(D, "NOTE", &Fits), 1);
    EXPECT_EQ(static_cast<TPluginNote*>(Notes[0])->Note, Kept);
    V->Release(D);
}

// The host as the application answers it: resolve strings walked through the documents.
class TAppLikeContext : public TTestContext {
public:
    TKCItem* FindByResolveString(const std::string& S) const override
    {
        return ResolveInDocuments(Documents, S);
    }
};

TEST_F(PluginHostTest, ADataObjectWhoseItemIsGoneNeverFallsBackToAnother)
{
    auto Local = NewItem<TPluginLocalDoc>(nullptr, 88888, "Local");
    TKCItem* Entry = Local->AddChild(4511);
    TAppLikeContext App;
    App.Documents = {Local.get()};
    Manager.SetHostContext(&App);
    KSDataObject* D = TkcDataObject::Create(&Manager, Entry);
    const KSDataObjectVtbl* V = D->Vtbl;
    EXPECT_EQ(V->GetClassCode(D), 4511);

    Local->RemoveChild(Entry, true);
    delete Entry;
    // The application's walk answers the root now; the data object must not.
    ASSERT_EQ(ResolveInDocuments(App.Documents, "0,88888," + std::to_string(1 << 20)), Local.get());
    EXPECT_EQ(V->GetClassCode(D), -1);
    EXPECT_EQ(V->GetUniqueCode(D), -1);
    EXPECT_EQ(V->GetPropertyCount(D), 0);
    EXPECT_EQ(V->GetParent(D), nullptr);
    EXPECT_EQ(V->GetChildCount(D, nullptr), 0);
    KSValue Name{KS_VT_TEXT, 0, "Renamed"};
    // Written by tag and by index: had D moved on to the root, such a write could rename it. The
    // name read afterwards shows that Local is unchanged.
    EXPECT_EQ(V->SetPropertyValueByTag(D, "D", &Name), 1);
    EXPECT_EQ(V->SetPropertyValue(D, 1, &Name), 1);
    EXPECT_EQ(Local->GetName(), "Local");
    V->Release(D);
    // App and Local end with this test body, before the manager does, so the manager is turned
    // back to the fixture's context.
    Manager.SetHostContext(&Context);
}

// The application the program runs: the item application control with its data roots bound as
// documents, and the data browser's property editor (here just its list of items).
class TPluginRoots : public TKCAbsManager {
public:
    TPluginRoots()
        : Doc(NewItem<TPluginDoc>(nullptr, 77001, "Trip notes")),
          Local(NewItem<TPluginLocalDoc>(nullptr, 77002, "Scratch"))
    {
        // Only Doc gets notes; Local stays empty.
        for (int I = 0; I < 3; ++I)
            Notes.push_back(static_cast<TPluginNote*>(Doc->AddChild(4511)));
    }
    // Has to agree with GetRootCount: indexes 0 and 1 have a root, any other gives null.
    TKCItem* GetRoot(int32_t Index) override
    {
        if (Index == 0)
            return Doc.get();
        return Index == 1 ? Local.get() : nullptr;
    }
    int32_t GetRootCount() override { return 2; }
    TKRootFlags GetRootFlags(int32_t) override { return rfRegisterClasses | rfBindDocument; }
    std::string GetRootFileName(int32_t Index) override
    {
        return "Plugin" + std::to_string(Index) + ".dat";
    }
    // Both documents are owned here, while Notes only points to children of Doc.
    std::unique_ptr<TPluginDoc> Doc;
    std::unique_ptr<TPluginLocalDoc> Local;
    std::vector<TPluginNote*> Notes;
};

class TPluginAppControl : public TKCAppControl {
public:
    TKAppFeatures GetFeatures() override { return afRegisterClasses | afBindDocuments; }
    TKCAbsManagerClass GetManagerClass() override
    {
        // The manager class is given as a function that leads to its instance, so the control's
        // data root provider is a TPluginRoots and the test can cast it back.
        return &KAccessInstance<TKCAbsManager, TPluginRoots>;
    }
};

class TEditedItems : public IKCEditor {
public:
    int32_t GetItemCount() const override { return int32_t(Items.size()); }
    TKCItem* GetItem(int32_t Index) const override { return Items.at(size_t(Index)); }
    TKCItem* GetFirstItem() const override { return Items.empty() ? nullptr : Items[0]; }
    // Replaces the list and keeps the order given; the widget and the flag are ignored. The items
    // are not owned and must outlive their stay in the list.
    int32_t SetItems(const TKCItemList& List, QWidget*, bool) override
    {
        Items.assign(List.begin(), List.end());
        return 0;
    }
    std::vector<TKCItem*> Items;
};

// The host with no context of its own works on the running item application control: the test
// plug-in finds its documents by class name and by unique code, and walks its editor's items.
TEST(PluginHostInTheApplication, APluginFindsTheDocumentsAndWalksTheEditedItems)
{
    TempRegistry Registry;
    TempDir Folder;
    // Drops a control that may already exist, so that the next call can set up this test's own.
    TKAppControl::ReleaseInstance();
    auto* Control =
        static_cast<TKCAppControl*>(TKAppControl::AccessInstanceOf<TPluginAppControl>(1));
    auto* Roots = static_cast<TPluginRoots*>(Control->GetDataRootProvider());
    ASSERT_EQ(Control->GetDocumentCount(), 2);
    // The editor may hold an item that lies in no document: it is handed over all the same.
    auto Outside = NewItem<TPluginNote>(nullptr, 77100, "Loose");
    TEditedItems Editor;
    // Notes[1] is not in the list; its Note, still empty after the tool has run, shows that the
    // tool keeps to the editor's items.
    Editor.SetItems(TKCItemList{Roots->Notes[2], Outside.get(), Roots->Notes[0]}, nullptr, false);
    Control->Editor = &Editor;

    // SetHostContext is not called, which is what sends the host to the running control.
    auto Manager = std::make_unique<TkcPluginManager>();
    Manager->SetPluginFolder(Folder.Path().string());
    // This test has no fixture, so it repeats the steps of InstallPlugin, modes included.
    std::filesystem::copy_file(PADREL_TEST_PLUGIN, Folder.File("TestPlugin.fkp"));
    chmod(Folder.File("TestPlugin.fkp").c_str(), 0755);
    chmod(Folder.Path().c_str(), 0755);
    ASSERT_EQ(Manager->LoadPlugins(), 1);
    ASSERT_EQ(Manager->GetToolCount(), 3);

    // "Count Notes": the document of the class "Plugin Doc", and its notes through GetChild.
    EXPECT_EQ(Manager->GetTool(1)->Execute(), 3);
    // "Count Edited": the editor's items in its order, each changed through its data object.
    Roots->Notes[2]->Count = 41;
    Outside->Count = 6;
    EXPECT_EQ(Manager->GetTool(0)->Execute(), 3);
    EXPECT_EQ(Roots->Notes[2]->Count, 42);
    EXPECT_EQ(Roots->Notes[2]->Note, "seen");
    EXPECT_EQ(Outside->Count, 7);
    EXPECT_EQ(Outside->Note, "seen");
    EXPECT_EQ(Roots->Notes[0]->Note, "seen");
    EXPECT_EQ(Roots->Notes[1]->Note, "");

    KSPluginHost* Host = Manager->GetHost();
    KSValue Scratch{KS_VT_NUMBER, 77002, nullptr};
    KSDataObject* Found = Host->Vtbl->FindDataObject(Host, &Scratch);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Vtbl->GetClassCode(Found), 4512);
    Found->Vtbl->Release(Found);

    // No editor: no edited items.
    Control->Editor = nullptr;
    EXPECT_EQ(Host->Vtbl->GetFirstEditedObject(Host), nullptr);
    // Without a first object the tool's loop ends at once, and the answer is 0 items, not the -1
    // of a refusal.
    EXPECT_EQ(Manager->GetTool(0)->Execute(), 0);

    // The control gone, the host finds nothing (and reaches nothing freed).
    Manager->UnloadPlugins();
    TKAppControl::ReleaseInstance();
    EXPECT_EQ(Host->Vtbl->FindDataObject(Host, &Scratch), nullptr);
}

} // namespace
