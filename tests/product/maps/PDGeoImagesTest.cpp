/*
 * Checks the product's geo-image tree classes against the engine classes they derive from. The
 * tests build small trees under a root item, adding children by class code, and then look at class
 * data and options, a write and read of the whole tree, and drawing and searching through the
 * root. The drawing test writes its own image file into a temporary folder, so it needs none of
 * the product's map sheets. A last test checks the tables of sheet file names.
 */
#include "product/maps/PDGeoImages.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCTypes.h"
#include "tests/mapengine/GeoImageFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace geoimagetest;

namespace {

// Adds a child by class code and returns it as T. AddChild answers nullptr for a class the parent
// does not take, and the cast passes that on, so T must be a class that Parent accepts before the
// result is used.
template <class T> T* AddTo(TKC* Parent)
{
    return static_cast<T*>(Parent->AddChild(T::ClassInfo.ClassCode()));
}

TEST(PDGeoImagesTest, ClassesCodesImagesAndChildren)
{
    struct {
        const TKCClassInfo* Class;
        int16_t Code;
        const char* Name;
        int32_t Image;
        int32_t Children;
    } Cases[] = {
        {&TPDGeoImages::ClassInfo, 9100, "Geo-referenced Images", 81, 2},
        {&TPDGeoImageFolder::ClassInfo, 9101, "Geo-referenced Folder", 81, 2},
        {&TPDGeoImage::ClassInfo, 9102, "Geo-referenced Image", 82, 0},
    };
    for (const auto& K : Cases) {
        EXPECT_EQ(K.Class->ClassCode(), K.Code) << K.Name;
        EXPECT_EQ(K.Class->GetClassDisplayName(), K.Name);
        EXPECT_EQ(K.Class->ClassImageIndex(), K.Image) << K.Name;
        EXPECT_EQ(K.Class->ChildClassCount(), K.Children) << K.Name;
        // The order of the child classes is checked too: image at 0, folder at 1. The image class
        // has no children, so it is not asked for any.
        if (K.Children) {
            EXPECT_EQ(K.Class->GetChildClass(0), &TPDGeoImage::ClassInfo) << K.Name;
            EXPECT_EQ(K.Class->GetChildClass(1), &TPDGeoImageFolder::ClassInfo) << K.Name;
        }
    }
    EXPECT_TRUE(TPDGeoImage::ClassInfo.InheritsFrom(&TKGeoImage::ClassInfo));
    EXPECT_TRUE(TPDGeoImageFolder::ClassInfo.InheritsFrom(&TKGeoImageFolder::ClassInfo));
    EXPECT_TRUE(TPDGeoImages::ClassInfo.InheritsFrom(&TKGeoImages::ClassInfo));

    // Only the root adds "no delete" to what it inherits.
    auto Root = NewItem<TPDGeoImages>(nullptr, -1, "Geo-referenced Images");
    auto Plain = NewItem<TKGeoImages>(nullptr, -1, "plain");
    // The expected options are taken from a live engine root, so a change to the engine's defaults
    // does not break this check.
    EXPECT_EQ(Root->GetOptions(), Plain->GetOptions() | ioNoDelete);
    auto* Folder = AddTo<TPDGeoImageFolder>(Root.get());
    ASSERT_NE(Folder, nullptr);
    EXPECT_FALSE(Folder->HasOption(ioNoDelete));
    EXPECT_FALSE(AddTo<TPDGeoImage>(Folder)->HasOption(ioNoDelete));
    // The engine's own classes are not children of the product's.
    EXPECT_EQ(Root->AddChild(TKGeoImage::ClassInfo.ClassCode()), nullptr);
}

TEST(PDGeoImagesTest, ATreeReadsBackWithTheProductsClasses)
{
    auto Root = NewItem<TPDGeoImages>(nullptr, -1, "Geo-referenced Images");
    auto* Folder = AddTo<TPDGeoImageFolder>(Root.get());
    Folder->SetName("North Island");
    Folder->SetShow(false);
    auto* Sheet = AddTo<TPDGeoImage>(Folder);
    Sheet->SetSourceFile("/data/GeoImages/NIOPSheet1.CMI");
    Sheet->SetShowAuto(true);
    // The name ends in a two-byte UTF-8 letter (C5 8D), to show that text outside ASCII comes back
    // byte for byte.
    AddTo<TPDGeoImage>(Root.get())->SetName("Taup\xC5\x8D");

    uint16_t Count = 0;
    // The buffer is sized from the finished tree, so nothing may be added to Root between this
    // call and WriteRecord.
    std::vector<uint8_t> Bytes(Root->GetRecordSize(false, true, false, 0, Count));
    TKWriteCursor W(Bytes.data(), Bytes.size());
    Root->WriteRecord(W, false, true, 0, false);

    // The copy starts without name or children, so what is found in it below came from the record.
    auto Copy = NewItem<TPDGeoImages>(nullptr, -1, "");
    TKReadCursor R(Bytes.data(), Bytes.size());
    bool Skipped = false;
    uint8_t Kind = 0;
    Copy->ReadRecord(R, false, false, true, Skipped, Kind, nullptr, false);
    ASSERT_EQ(Copy->GetCount(), 2);
    // The dynamic casts fail if the reader makes plain engine items instead of the product's
    // classes.
    auto* F = dynamic_cast<TPDGeoImageFolder*>(Copy->GetItem(0));
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->GetName(), "North Island");
    EXPECT_FALSE(F->GetShow());
    ASSERT_EQ(F->GetCount(), 1);
    auto* S = dynamic_cast<TPDGeoImage*>(F->GetItem(0));
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->GetSourceFile(), "/data/GeoImages/NIOPSheet1.CMI");
    EXPECT_TRUE(S->GetShowAuto());
    auto* T = dynamic_cast<TPDGeoImage*>(Copy->GetItem(1));
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->GetName(), "Taup\xC5\x8D");
}

// The engine walks the product's tree by inheritance: an image in a folder is drawn and found.
TEST(PDGeoImagesTest, TheEngineDrawsAndFindsTheProductsImages)
{
    TempDir Dir;
    ASSERT_EQ(WriteCMIFile(Dir.File("NIOPSheet2.CMI"), StandardFixture()), "");
    auto Root = NewItem<TPDGeoImages>(nullptr, -1, "Geo-referenced Images");
    auto* Folder = AddTo<TPDGeoImageFolder>(Root.get());
    auto* Image = AddTo<TPDGeoImage>(Folder);
    Image->SetSourceFile(Dir.File("NIOPSheet2.CMI"));
    Image->SetShow(true);
    Image->SetEndShowScale(100);

    TBitmap Screen(800, 400);
    ClearScreen(Screen);
    double Covered = 0;
    EXPECT_TRUE(Root->Draw(0, Screen.Canvas(), TRect(0, 0, 800, 400), ImageBounds, 0.5, Covered,
                           nullptr, nullptr));
    EXPECT_GT(Covered, 0.9);
    ExpectCellsWhereBoundsSay(Screen, TRect(0, 0, 800, 400), ImageBounds, 0.5, false,
                              "product tree");
    // The search gives the name in lower case, without path or extension, and must still reach the
    // very item inside the folder.
    EXPECT_EQ(Root->FindByFileName("niopsheet2", true), Image);
}

TEST(PDGeoImagesTest, OrthoPhotoSheetNames)
{
    std::set<std::string> Names;
    for (size_t I = 0; I < 6; ++I) {
        const std::string N = std::to_string(I + 1);
        EXPECT_EQ(NIOrthoPhotoSheets[I], "NIOPSheet" + N + ".CMI");
        EXPECT_EQ(SIOrthoPhotoSheets[I], "SIOPSheet" + N + ".CMI");
        Names.insert(NIOrthoPhotoSheets[I]);
        Names.insert(SIOrthoPhotoSheets[I]);
    }
    // A set drops duplicates, so 12 means that the six names of each table differ from each other
    // and from those of the other table.
    EXPECT_EQ(Names.size(), 12u);
}

} // namespace
