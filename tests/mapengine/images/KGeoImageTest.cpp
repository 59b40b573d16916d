/*
 * Checks the items around the drawing: their properties and records, change notices, visibility,
 * the loading of a file's directory, missing files and the search by name. A test builds a small
 * tree under a counting root, sets its items up through their setters and then watches them
 * through DrawAll, their state and the notices meant for the user. Loading is lazy: a draw loads
 * the directory it needs, and hiding the image or naming another file frees it again. The 800 by
 * 400 screen holds the whole image at half scale, so one image drawn in full gives a covered
 * fraction of 1.0.
 */
#include "mapengine/images/KGeoImage.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCTypes.h"
#include "tests/mapengine/GeoImageFixture.h"

#include "platform/system/UserNotices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace geoimagetest;

namespace {

// A root that counts the notifications its images pass up.
class CountingRoot : public TKGeoImages {
public:
    using TKGeoImages::TKGeoImages;
    // Changes of images and of folders both arrive here, from any depth the tests use. The call is
    // passed on after counting, so the base class still does its own work.
    void Notify(TKObservedItem* Sender, int32_t Flags) override
    {
        if (Flags & cfValue)
            ++ValueChanges;
        TKGeoImages::Notify(Sender, Flags);
    }
    int ValueChanges = 0;
};

class GeoImageTest : public ::testing::Test {
protected:
    // The new item is released from its owning pointer and put into the tree, which holds it from
    // then on. The pointer answered is good only while the item stays there.
    TKGeoImageFolder* AddFolder(TKC* Parent)
    {
        auto Item = TKGeoImageFolder::ClassInfo.Create(Parent, -1, "Folder");
        auto* F = static_cast<TKGeoImageFolder*>(Item.release());
        Parent->InsertChild(F, -1, true);
        return F;
    }
    // Only names the file and does not write it, so a test can use a path that does not exist. The
    // image is switched on because a new one is hidden, and its end scale is raised from 1.0 to
    // 100.
    TKGeoImage* AddImage(TKC* Parent, const std::string& File)
    {
        auto Item = TKGeoImage::ClassInfo.Create(Parent, -1, "Image");
        auto* I = static_cast<TKGeoImage*>(Item.release());
        Parent->InsertChild(I, -1, true);
        I->SetSourceFile(File);
        I->SetShow(true);
        I->SetEndShowScale(100);
        return I;
    }
    // Answers the full path, ready to be given to AddImage.
    std::string Write(const std::string& Name, const TCMIFixture& F)
    {
        EXPECT_EQ(WriteCMIFile(Dir.File(Name), F), "");
        return Dir.File(Name);
    }
    // Draws the whole tree at half scale into a fresh screen; answers the covered fraction.
    double DrawAll(int32_t Mode, const TKMissingFileCallback& Callback = nullptr,
                   bool* Answer = nullptr)
    {
        ClearScreen(Screen);
        // A draw that left this unset would answer -1 and could not be mistaken for one that
        // covered nothing.
        double Covered = -1;
        const bool A = Root->Draw(Mode, Screen.Canvas(), TRect(0, 0, 800, 400), ImageBounds, 0.5,
                                  Covered, Callback, nullptr);
        if (Answer)
            *Answer = A;
        return Covered;
    }

    TempDir Dir;
    // Declared after Dir and so destroyed before it, together with the images that use its files.
    std::unique_ptr<CountingRoot> Root = NewItem<CountingRoot>(nullptr, -1, "Images");
    TBitmap Screen{800, 400};
};

TEST_F(GeoImageTest, ClassesAndProperties)
{
    TKGeoImage* I = AddImage(Root.get(), "x.cmi");
    EXPECT_EQ(I->PropCount(), 10);
    const char* Tags[] = {"SOFI", "SHOW", "SHAU", "GRSC", "OFSP", "SHSC", "OPTI", "ESHSC"};
    // The array leaves out the first two properties, so property 2 is compared with Tags[0] and
    // property 9 with Tags[7].
    for (int32_t P = 2; P < 10; ++P)
        EXPECT_EQ(I->GetPropTag(P), Tags[P - 2]);
    EXPECT_EQ(I->GetClassDisplayName(), "Geo-referenced Image");
    TKGeoImageFolder* F = AddFolder(Root.get());
    EXPECT_EQ(F->PropCount(), 4);
    EXPECT_EQ(F->GetPropTag(3), "SHOW");
    EXPECT_TRUE(F->GetShow());
    EXPECT_EQ(Root->ChildClassCount(), 2);
    EXPECT_EQ(Root->GetChildClass(0), &TKGeoImage::ClassInfo);
    EXPECT_EQ(Root->GetChildClass(1), &TKGeoImageFolder::ClassInfo);
    // Defaults of a new image.
    auto Fresh = NewItem<TKGeoImage>(nullptr, -1, "new");
    // AddImage has already changed the switch and the end scale of I, so the defaults have to be
    // read from an item of their own.
    EXPECT_FALSE(Fresh->GetShow());
    EXPECT_TRUE(Fresh->GetOptimizeForSpeed());
    EXPECT_EQ(Fresh->GetEndShowScale(), 1.0);
    // Scales as fixed-point text with eight decimals.
    I->SetShowScale(0.25);
    EXPECT_EQ(I->GetText(TKGeoImage::piShowScale), "0.25000000");
    EXPECT_EQ(I->GetText(TKGeoImage::piEndShowScale), "100.00000000");
    I->SetNumber(TKGeoImage::piOptions, 7);
    EXPECT_EQ(I->GetImageOptions(), 7);
}

TEST_F(GeoImageTest, RecordRoundTrip)
{
    // The switches and scales set here differ from those of a new image, so one that was lost on
    // the way would show in the copy. The name holds a two-byte UTF-8 letter, and the options are
    // negative to check that the sign survives.
    TKGeoImage* I = AddImage(Root.get(), "/data/GeoImages/Taup\xC5\x8D.cmi");
    I->SetShowAuto(true);
    I->SetGrayScale(true);
    I->SetOptimizeForSpeed(false);
    I->SetShowScale(0.125);
    I->SetImageOptions(-3);
    I->SetEndShowScale(2.5);
    uint16_t Count = 0;
    // The buffer has exactly the size the image asked for, so GetRecordSize and WriteRecord have
    // to agree on the length.
    std::vector<uint8_t> Bytes(I->GetRecordSize(false, true, false, 0, Count));
    TKWriteCursor W(Bytes.data(), Bytes.size());
    I->WriteRecord(W, false, true, 0, false);
    auto Copy = NewItem<TKGeoImage>(nullptr, -1, "");
    TKReadCursor R(Bytes.data(), Bytes.size());
    bool Skipped = false;
    uint8_t Kind = 0;
    Copy->ReadRecord(R, false, false, true, Skipped, Kind, nullptr, false);
    EXPECT_EQ(Copy->GetSourceFile(), I->GetSourceFile());
    EXPECT_TRUE(Copy->GetShow());
    EXPECT_TRUE(Copy->GetShowAuto());
    EXPECT_TRUE(Copy->GetGrayScale());
    EXPECT_FALSE(Copy->GetOptimizeForSpeed());
    // 0.125 and 2.5 are exact in 32 bits and can be compared directly. A scale such as 0.1 would
    // come back slightly changed.
    EXPECT_EQ(Copy->GetShowScale(), 0.125); // stored as 32-bit floats
    EXPECT_EQ(Copy->GetImageOptions(), -3);
    EXPECT_EQ(Copy->GetEndShowScale(), 2.5);
    // Reading a record restores the name of the file but does not load its directory.
    EXPECT_FALSE(Copy->IsLoaded());
}

TEST_F(GeoImageTest, SettersNotifyOnlyOnChangeAndFreeTheDirectory)
{
    const std::string File = Write("a.cmi", StandardFixture());
    TKGeoImage* I = AddImage(Root.get(), File);
    TKGeoImageFolder* F = AddFolder(Root.get());
    // Building the tree has already raised the count, so it starts again from 0.
    Root->ValueChanges = 0;
    // Each call repeats the value already held: the image's switch and file name were set by
    // AddImage, the rest are the defaults of a new image or folder.
    I->SetShow(true);
    I->SetSourceFile(File);
    I->SetGrayScale(false);
    I->SetOptimizeForSpeed(true);
    I->SetShowScale(0);
    F->SetShow(true);
    EXPECT_EQ(Root->ValueChanges, 0);
    I->SetShowAuto(true);
    I->SetGrayScale(true);
    // Three of the five changes go through the general setters, which must notify just as the
    // named ones do. The folder's change reaches the root as well and is the fifth.
    I->SetBool(TKGeoImage::piOptimizeForSpeed, false);
    I->SetNumber(TKGeoImage::piEndShowScale, 50);
    F->SetBool(TKGeoImageFolder::piShow, false);
    EXPECT_EQ(Root->ValueChanges, 5);

    ASSERT_TRUE(I->EnsureLoaded(false, nullptr));
    EXPECT_FALSE(I->GetDirectory().empty());
    // The directory belongs to the file it was read from. Kept after a change of name, its offsets
    // would be applied to the wrong file.
    I->SetSourceFile(Dir.File("other.cmi"));
    EXPECT_FALSE(I->IsLoaded());
    EXPECT_TRUE(I->GetDirectory().empty());
    I->SetSourceFile(File);
    ASSERT_TRUE(I->EnsureLoaded(false, nullptr));
    I->SetShow(false);
    EXPECT_FALSE(I->IsLoaded());
}

TEST_F(GeoImageTest, VisibilityByModeAndScale)
{
    TKGeoImage* I = AddImage(Root.get(), "x.cmi");
    I->SetShowScale(0.1);
    I->SetEndShowScale(1.0);
    struct Row {
        bool Show, Auto;
        int32_t Mode;
        double Scale;
        bool Want;
    };
    // Mode 0 needs Show, mode 1 needs Show and ShowAuto together, and mode 2 asks for neither
    // switch nor scale, as the last row shows with scale 50. In the other modes both limits belong
    // to the range: 0.1 and 1.0 are visible, 0.09 and 1.01 are not.
    for (const Row& R : {Row{true, false, 0, 0.5, true}, Row{true, false, 1, 0.5, false},
                         Row{true, true, 1, 0.5, true}, Row{false, true, 1, 0.5, false},
                         Row{false, false, 0, 0.5, false}, Row{true, true, 0, 0.1, true},
                         Row{true, true, 0, 1.0, true}, Row{true, true, 0, 0.09, false},
                         Row{true, true, 0, 1.01, false}, Row{false, false, 2, 50, true}}) {
        I->SetShow(R.Show);
        I->SetShowAuto(R.Auto);
        EXPECT_EQ(I->IsVisibleAt(R.Mode, R.Scale), R.Want)
            << R.Show << R.Auto << " mode " << R.Mode << " scale " << R.Scale;
    }
}

TEST_F(GeoImageTest, LoadDirectoryRefusesFilesThatDoNotFit)
{
    TCMILayout L;
    WriteCMIFixture(StandardFixture(), &L);
    // The size of a whole directory lets the cases go just one step too far. D / 20 + 1 records of
    // 20 bytes need more than D bytes, and 96 + D - 1 cuts one byte off the directory behind the
    // 96-byte header.
    const int32_t D = int32_t(L.DirectorySize);
    // Answers the standard fixture with one change made to it, so that a case can be refused only
    // for that change.
    auto With = [](auto Change) {
        TCMIFixture F = StandardFixture();
        Change(F);
        return F;
    };
    struct Case {
        const char* What;
        TCMIFixture F;
    };
    const std::vector<Case> Cases = {
        {"wrong signature", With([](TCMIFixture& F) { F.Signature = 0x2743715B; })},
        {"second word not 0", With([](TCMIFixture& F) { F.SecondWord = 1; })},
        {"short start", With([](TCMIFixture& F) { F.TruncateTo = 6; })},
        {"short header", With([](TCMIFixture& F) { F.TruncateTo = 60; })},
        {"negative tile count", With([](TCMIFixture& F) { F.TileCount = -1; })},
        {"tile records beyond the directory",
         With([&](TCMIFixture& F) { F.TileCount = D / 20 + 1; })},
        {"five overviews", With([](TCMIFixture& F) { F.OverviewCount = 5; })},
        {"negative directory", With([](TCMIFixture& F) { F.DirectorySize = -8; })},
        {"directory past the end", With([&](TCMIFixture& F) { F.TruncateTo = 96 + D - 1; })},
        {"directory size past the end", With([](TCMIFixture& F) { F.DirectorySize = 1 << 30; })},
    };
    for (const Case& C : Cases) {
        // Empties the list, so that only the notices of this case are counted.
        TakeUserNotices();
        TKGeoImage* I = AddImage(Root.get(), Write("bad.cmi", C.F));
        EXPECT_FALSE(I->LoadDirectory(nullptr)) << C.What;
        EXPECT_FALSE(I->EnsureLoaded(true, nullptr)) << C.What;
        // Named once, however often it is asked for.
        EXPECT_FALSE(I->EnsureLoaded(false, nullptr)) << C.What;
        const std::vector<std::string> told = TakeUserNotices();
        ASSERT_EQ(told.size(), 1u) << C.What;
        // A search from the back that starts at position 0 can match only at the very beginning,
        // so 0 means that the notice starts with this text.
        EXPECT_EQ(told[0].rfind("The map image \"" + I->GetSourceFile() + "\" cannot be drawn: ",
                                0),
                  0u)
            << told[0];
        EXPECT_TRUE(I->GetDirectory().empty()) << C.What;
        // Missing is kept for a file that is not found; this one was found and refused.
        EXPECT_FALSE(I->IsMissing()) << C.What;
        // Starts as true, so the false checked below has to come from the draw.
        bool Answer = true;
        DrawAll(0, nullptr, &Answer);
        EXPECT_FALSE(Answer) << C.What << ": nothing drawn";
        // The image has to leave the tree, or the next case would draw it along with its own.
        delete I;
    }
    // A directory that ends exactly at the end of the file is whole.
    TCMIFixture Exact = StandardFixture();
    // Without tiles and overviews nothing in the header asks for more than the directory, so only
    // its length decides.
    Exact.TileCount = 0;
    Exact.OverviewCount = 0;
    Exact.TruncateTo = 96 + D;
    TKGeoImage* I = AddImage(Root.get(), Write("exact.cmi", Exact));
    EXPECT_TRUE(I->LoadDirectory(nullptr));
    EXPECT_EQ(I->GetDirectory().size(), size_t(D));
    EXPECT_EQ(I->GetHeader().Bounds, ImageBounds);
}

// A sheet cut short keeps what it holds drawn, and a folder in a sheet's place is no disc left
// out: each is named once, however often it is loaded or drawn; a whole sheet says nothing.
TEST_F(GeoImageTest, ASheetCutShortOrAFolderInItsPlaceIsNamedOnce)
{
    const std::vector<uint8_t> Whole = WriteCMIFixture(StandardFixture(), nullptr);
    TCMIFixture Cut = StandardFixture();
    // The cut takes 100 bytes from the picture data at the end. Header and directory stay whole,
    // which is why this file still loads.
    Cut.TruncateTo = Whole.size() - 100;
    const std::string Folder = Dir.File("folder.cmi");
    // Makes the outer folder too, under a name that looks like an image file, and leaves it not
    // empty.
    std::filesystem::create_directories(Folder + "/inside");
    struct Case {
        const char* What;
        std::string File;
        bool Loads;
        std::string Said; // the start of the one notice; empty for none
    };
    const Case Cases[] = {
        {"whole", Write("whole.cmi", StandardFixture()), true, ""},
        {"cut short", Write("cut.cmi", Cut), true,
         "The map image \"" + Dir.File("cut.cmi") + "\" is cut short: its last "},
        {"a folder", Folder, false,
         "The map image \"" + Folder + "\" cannot be drawn: it is a folder."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TakeUserNotices();
        TKGeoImage* I = AddImage(Root.get(), C.File);
        EXPECT_EQ(I->LoadDirectory(nullptr), C.Loads);
        // With the call above that makes three attempts to load each file, and still no more than
        // one notice may come of them.
        for (int Again = 0; Again < 2; ++Again) {
            I->SetShow(false); // frees the directory: the next draw loads it again
            I->SetShow(true);
            bool Answer = false;
            const double Covered = DrawAll(0, nullptr, &Answer);
            // A file that cannot be loaded has to show in both results, as no covered area and as
            // the answer false.
            EXPECT_EQ(Covered > 0, C.Loads);
            EXPECT_EQ(Answer, C.Loads);
        }
        const std::vector<std::string> Told = TakeUserNotices();
        if (C.Said.empty()) {
            // The text after the check is built only when the check fails, so Told[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(Told.empty()) << Told[0];
        } else {
            ASSERT_EQ(Told.size(), 1u);
            EXPECT_EQ(Told[0].rfind(C.Said, 0), 0u) << Told[0];
        }
        delete I;
    }
}

TEST_F(GeoImageTest, HiddenFolderHidesItsImagesInEveryMode)
{
    const std::string File = Write("a.cmi", StandardFixture());
    TKGeoImageFolder* Folder = AddFolder(Root.get());
    TKGeoImageFolder* Inner = AddFolder(Folder);
    // The image lies two folders deep. Later only the outer folder is hidden, while the inner one
    // and the image stay switched on, so hiding has to reach down through both levels.
    TKGeoImage* I = AddImage(Inner, File);
    I->SetShowAuto(true);
    EXPECT_DOUBLE_EQ(DrawAll(1), 1.0);
    Folder->SetShow(false);
    bool Answer = false;
    for (int32_t Mode : {0, 1, 2}) {
        EXPECT_EQ(DrawAll(Mode, nullptr, &Answer), 0.0) << Mode;
        // A hidden image is not a failure: the draw answers true and covers nothing, while a file
        // that cannot be loaded makes it answer false.
        EXPECT_TRUE(Answer) << "nothing to draw, mode " << Mode;
        EXPECT_EQ(Screen.Canvas().Pixels(50, 50), Background);
    }
    // Mode 2 ignores the image's own switches, not the folders'.
    Folder->SetShow(true);
    I->SetShow(false);
    // The drawing scale of 0.5 lies below a first scale of 10, so switch and scale now both speak
    // against the image. Mode 0 obeys them and mode 2 draws it all the same.
    I->SetShowScale(10);
    EXPECT_EQ(DrawAll(0), 0.0);
    EXPECT_DOUBLE_EQ(DrawAll(2), 1.0);
    EXPECT_TRUE(Near(Screen.Canvas().Pixels(50, 50), AsTColor(CellColour(0, 0))));
}

TEST_F(GeoImageTest, MissingFileAsksOnceUntilAForcedDraw)
{
    const std::string Real = Write("real.cmi", StandardFixture());
    TKGeoImage* I = AddImage(Root.get(), Dir.File("gone.cmi"));
    I->SetShowAuto(true);
    int Asked = 0;
    std::string Offer; // the copy the callback offers, none at first
    // Gets the name that was not found and may put another in its place; answering true has the
    // image drawn from that one. Offer is captured by reference, so the test can change the answer
    // between draws.
    auto Callback = [&](TKGeoImage* Image, std::string& Name) {
        ++Asked;
        EXPECT_EQ(Image, I);
        EXPECT_EQ(Name, Dir.File("gone.cmi"));
        if (Offer.empty())
            return false;
        Name = Offer;
        return true;
    };
    EXPECT_EQ(DrawAll(1, Callback), 0.0);
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(I->IsMissing());
    // The first draw marked the image as missing. In mode 1 that mark is enough to pass it over,
    // and the callback is not called.
    EXPECT_EQ(DrawAll(1, Callback), 0.0);
    EXPECT_EQ(Asked, 1) << "automatic draws do not look again";
    // A forced draw asks again, and the copy it is given is drawn and kept.
    Offer = Real;
    // Mode 0 asks in spite of the mark. The name given back is stored in the image, and the mark
    // is cleared with it.
    EXPECT_DOUBLE_EQ(DrawAll(0, Callback), 1.0);
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(I->GetSourceFile(), Real);
    EXPECT_FALSE(I->IsMissing());
    // A file named anew is looked for again, also by automatic draws.
    I->SetSourceFile(Dir.File("gone.cmi"));
    // With no offer the callback refuses again, and this draw makes the third question. The count
    // is checked only at the end, which also shows that drawing the real file asked nothing.
    Offer.clear();
    EXPECT_EQ(DrawAll(1, Callback), 0.0);
    EXPECT_TRUE(I->IsMissing());
    I->SetSourceFile(Real);
    EXPECT_FALSE(I->IsMissing());
    EXPECT_DOUBLE_EQ(DrawAll(1, Callback), 1.0);
    EXPECT_EQ(Asked, 3);
}

TEST_F(GeoImageTest, ReentrantDrawAnswersFalse)
{
    TKGeoImage* I = AddImage(Root.get(), Dir.File("gone.cmi"));
    bool Inner = true;
    double InnerCovered = -1;
    // Runs while the outer draw is still under way and tries to draw the same tree. Inner and
    // InnerCovered start with values that the refused call has to change, to false and 0.
    auto Callback = [&](TKGeoImage*, std::string&) {
        Inner = Root->Draw(0, Screen.Canvas(), TRect(0, 0, 800, 400), ImageBounds, 0.5,
                           InnerCovered, nullptr, I);
        return false;
    };
    EXPECT_TRUE(Root->IsBusy() == false);
    DrawAll(0, Callback);
    EXPECT_FALSE(Inner);
    EXPECT_EQ(InnerCovered, 0.0);
    EXPECT_FALSE(Root->IsBusy());
    // An exception passing through clears the flag too.
    auto Throwing = [](TKGeoImage*, std::string&) -> bool { throw std::runtime_error("x"); };
    // Mode 0 matters here: the image is already marked as missing, and mode 1 would pass it over
    // without ever calling Throwing.
    EXPECT_THROW(DrawAll(0, Throwing), std::runtime_error);
    // If the flag stayed set, later draws of this root would be refused as if they were nested.
    EXPECT_FALSE(Root->IsBusy());
}

TEST_F(GeoImageTest, FindByFileName)
{
    TKGeoImageFolder* F = AddFolder(Root.get());
    // The blanks around this name and its mixed letter case must not keep it from being found.
    TKGeoImage* A = AddImage(F, "  /data/GeoImages/NIOPSheet1.CMI ");
    TKGeoImage* B = AddImage(Root.get(), "C:\\Images\\SIOPSheet2.cmi");
    // Shares its bare name with A. A search without folder and extension fits both and must answer
    // A, whose folder was added to the tree first.
    TKGeoImage* C = AddImage(Root.get(), "/other/niopsheet1.jpg");
    TKGeoImage* D = AddImage(Root.get(), "/maps/Taup\xC5\x8D/\xC5\x8Ctaki.cmi"); // Taupō/Ōtaki
    struct Row {
        const char* Name;
        bool Ignore;
        TKGeoImage* Want;
    };
    // With Ignore false the whole path has to match, though not its letter case. With true, folder
    // and extension are left out on both sides: "/x/SIOPSheet2.CMI" finds B, where the backslash
    // separates folders as well. Case is also ignored for letters beyond ASCII, as the rows for D
    // show, but the accent still counts, so "Otaki" finds nothing.
    for (const Row& R :
         {Row{"/data/GeoImages/NIOPSheet1.CMI", false, A},
          Row{"/DATA/geoimages/niopsheet1.cmi", false, A}, Row{"NIOPSheet1.CMI", false, nullptr},
          Row{"NIOPSheet1.CMI", true, A}, Row{"niopsheet1", true, A},
          Row{"/x/SIOPSheet2.CMI", true, B}, Row{"/other/niopsheet1.jpg", false, C},
          Row{"SIOPSheet3.CMI", true, nullptr}, Row{"\xC5\x8DTAKI", true, D},
          Row{"/MAPS/TAUP\xC5\x8C/\xC5\x8Dtaki.CMI", false, D}, Row{"Otaki", true, nullptr}})
        EXPECT_EQ(Root->FindByFileName(R.Name, R.Ignore), R.Want) << R.Name << " " << R.Ignore;
}

} // namespace
