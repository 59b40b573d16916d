#pragma once

// The shipped vector map as an item tree: a TKDMORoot holds TKDMOLayerFolders and
// TKDMOLayers; a layer names its compiled entry ("DLFN"), carries its style and label
// settings and, once bound to a compiled file, owns the top TKDMOs of that layer.
//
//     auto* root = NewItem<TKDMORoot>(nullptr, -1, "Map");
//     auto* layer = static_cast<TKDMOLayer*>(root->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
//     layer->SetFileName("roads");                 // the entry named "roads"
//     manager->AddClient(root);                    // the compiled-file manager binds it
//     root->GetCrecheControl()->LoadCellsForView(view, true, 1.0);
//
// A layer's record never includes its TKDMO content (child count 0): the content comes from
// the compiled file alone. Folders and the root write their children as usual.

#include "mapengine/objects/KMO.h"

#include <cstdint>
#include <memory>
#include <string>

class TKCCompiledFile;
class TKDMOCrecheControl;

class TKDMOLayer : public TKMO {
    KC_ITEM_CLASS(TKDMOLayer)
public:
    enum : int32_t {
        piRowCount = TKMO::PropEnd,
        piColumnCount,
        piFileName,
        piCanLoadFromDMD,
        piCategory,
        piQuickDraw,
        piGroupName,
        piLayerID,
        piPropertyFlags,
        piDefaultShowScale,
        piExtText,
        piExtTextShowScale,
        piBoldFont,
        piItalicFont,
        piPointsSize,
        piPointsType,
        piHasBuiltInIDs,
        piShowOnGeoImages,
        PropEnd
    };

    TKDMOLayer(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    uint32_t GetRecordSize(bool All, bool WithChildren, bool ForceChildren, int32_t Filter,
                           uint16_t& Count) override;
    void WriteRecord(TKWriteCursor& Cursor, bool All, bool WithChildren, int32_t Filter,
                     bool ForceChildren) override;

    // A hidden layer, or a quick-draw one while the view draws in its quick mode, hides all
    // it holds.
    bool DrawsChildren(const TKDrawContext& Context) const override;

    virtual bool RecordsIncludeChildren() const { return false; }
    // The nearest root's file name followed by the layer's own.
    virtual void GetLayerFilePath(std::string& Path) const;
    virtual bool HasVisibleData() const;

    int32_t GetPointsSize() const override { return FPointsSize; }
    uint8_t GetPointsType() const override { return FPointsType; }
    void SetPointsSize(int32_t Value) override;
    void SetPointsType(uint8_t Value) override;

    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value);
    const std::string& GetCategory() const { return FCategory; }
    void SetCategory(const std::string& Value);
    bool GetQuickDraw() const { return FQuickDraw; }
    void SetQuickDraw(bool Value);
    const std::string& GetGroupName() const { return FGroupName; }
    void SetGroupName(const std::string& Value);
    int32_t GetLayerID() const { return FLayerID; }
    void SetLayerID(int32_t Value);
    int32_t GetPropertyFlags() const { return FPropertyFlags; }
    void SetPropertyFlags(int32_t Value);
    double GetDefaultShowScale() const { return FDefaultShowScale; }
    void SetDefaultShowScale(double Value);
    const std::string& GetLabelText() const { return FLabelText; }
    void SetLabelText(const std::string& Value);
    double GetLabelShowScale() const { return FLabelShowScale; }
    void SetLabelShowScale(double Value);
    bool GetBoldFont() const { return FBold; }
    void SetBoldFont(bool Value);
    bool GetItalicFont() const { return FItalic; }
    void SetItalicFont(bool Value);
    bool GetHasBuiltInIDs() const { return FHasBuiltInIDs; }
    void SetHasBuiltInIDs(bool Value);
    bool GetShowOnGeoImages() const { return FShowOnGeoImages; }
    void SetShowOnGeoImages(bool Value);
    bool GetCanLoadFromOwnFile() const { return FCanLoadFromOwnFile; }
    void SetCanLoadFromOwnFile(bool Value);

    // The compiled file whose entry holds the layer's data (not owned), and its start.
    TKCCompiledFile* GetBoundFile() const { return FBoundFile; }
    int64_t GetEntryStart() const { return FEntryStart; }
    void Bind(TKCCompiledFile* File, int64_t EntryStart);

private:
    template <class T> void Change(T& Field, const T& Value);

    uint16_t FRowCount = 1;
    uint16_t FColumnCount = 0;
    std::string FFileName;
    std::string FCategory;
    bool FQuickDraw = false;
    std::string FGroupName;
    int32_t FLayerID = -1;
    int32_t FPropertyFlags = 0;
    double FDefaultShowScale = 0.0;
    std::string FLabelText;
    double FLabelShowScale = 0.0;
    bool FBold = false;
    bool FItalic = false;
    int16_t FPointsSize = 40;
    uint8_t FPointsType = 1;
    bool FHasBuiltInIDs = false;
    bool FShowOnGeoImages = false;
    bool FCanLoadFromOwnFile = false;
    TKCCompiledFile* FBoundFile = nullptr;
    int64_t FEntryStart = 0;
};

class TKDMOLayerFolder : public TKDMOLayer {
    KC_ITEM_CLASS(TKDMOLayerFolder)
public:
    enum : int32_t { piChildPropertyFlags = TKDMOLayer::PropEnd, PropEnd };
    using TKDMOLayer::TKDMOLayer;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool RecordsIncludeChildren() const override { return true; }

    int32_t GetChildPropertyFlags() const { return FChildPropertyFlags; }
    void SetChildPropertyFlags(int32_t Value);

private:
    int32_t FChildPropertyFlags = 0;
};

class TKDMORoot : public TKDMOLayerFolder {
    KC_ITEM_CLASS(TKDMORoot)
public:
    TKDMORoot(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKDMORoot() override;

    TKDMOCrecheControl* GetCrecheControl() const { return FCreche.get(); }

private:
    std::unique_ptr<TKDMOCrecheControl> FCreche;
};

// Whether Item is a TKDMO with used map data or has one below it.
bool HasMapDataBelow(TKCItem* Item);
